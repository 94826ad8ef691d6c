#!/usr/bin/env python3
"""System-call fault campaign for the core's save and load.

Each operation (a save over a file, a save to a new file, a load, a load of
8 MiB) is first traced once under strace; then it is run again once for
every system call it made, that call failed with EIO, ENOSPC and EINTR in
turn, and once more killed (SIGKILL) as it enters that call, and once
killed after its last call. After a failed call the save either succeeded
with the whole new file or reported the core's failure with the earlier
file byte-identical, and no temporary file is left; a load either loaded
what the fault-free run did or reported the failure, and never touched the
file. After a kill the file holds the whole old or the whole new bytes (a
new file may also be absent), never a mix and never nothing; a temporary
file left beside it is counted. For the saves, each error run is repeated
with a kill at each call that followed the error, which reaches the paths
that only an error opens.

The saves that must write the file in place (a second hard link, a file
bound over the name, a file system that reserves no room) run the same
way: after any error every name of the file holds the earlier bytes; after
a kill, the old or the new bytes, or the one mix that each such road
declares (the README says which). Each of their error runs is repeated with
every later write, truncate and flush failing too, so that putting the old
bytes back fails: the save must then say that the file is damaged, never
report a plain write failure over a file it did not put back.

The fault-free trace also shows the order that survives a power cut (the
temporary file flushed before the rename, the folder after it; in place,
nothing cut off before the whole text is written, and the file flushed
after), and a symbolic link planted at the temporary file's name (fixed in
the driver by FixedRandom.cpp) must not be followed.

Exit status 0 when every run held, 1 when one did not, 77 (skipped) when
the system does not let strace trace or the driver is built with
AddressSanitizer.
"""

import argparse
import concurrent.futures
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from campaign_report import label, print_checks, print_doubles, print_put_back, print_tables  # noqa: E402

ERRORS = ("EIO", "ENOSPC", "EINTR")
TARGET = "target.asx"
OTHER = "other.asx"  # the target's second name
PUT_BACK_CALLS = ("pwrite64", "ftruncate", "fsync")  # what putting the old bytes back needs
MOUNTED = os.path.join("elsewhere", "mounted.asx")  # the file bound over the target
# Shift-JIS text with CR LF lines, as the editor holds it: what was there,
# and what the save puts in its place.
OLD = b'<ASX version = "3.0">\r\n<Entry>\r\n<title>\x83^\x83C\x83g\x83\x8b</title>\r\n</Entry>\r\n</ASX>\r\n'
NEW = (b'<ASX version = "3.0">\r\n<Entry>\r\n<title>\x90V\x82\xb5\x82\xa2</title>\r\n'
       b'<ref href ="mms://example/a.wmv"/>\r\n</Entry>\r\n</ASX>\r\n')
SHORTER = b'<ASX version = "3.0">\r\n</ASX>\r\n'
# A file to load, with LF, CR and CR LF line breaks and two-byte
# characters, and what the editor holds after loading it.
LOADED = b'<ASX version = "3.0">\n<Entry>\r<title>\x83^\x83C\x83g\x83\x8b</title>\r\n</Entry>\n</ASX>'
LOADED_AS = (b'<ASX version = "3.0">\r\n<Entry>\r\n<title>\x83^\x83C\x83g\x83\x8b</title>\r\n'
             b'</Entry>\r\n</ASX>')
# Large enough (8 MiB) that the load maps memory for the text during the
# operation. (A save takes the editor's bytes as they are: no such call.)
BIG = 8 << 20
VICTIM = b"a file that a planted link points at\n"


class Scenario:
    """One operation: `op` save or load; `earlier` the file there before
    (None: none); `given` the bytes saved, or the file loaded; `expected`
    what the file, or the editor, holds after it. `then_kill`: after each
    error, also kill at each call that followed it, which reaches the paths
    that only an error opens (a load never writes, and the large one takes
    the small one's path, so those leave it out).

    `in_place`: why the save must write the file in place: "hard link" (a
    second name beside it) or "bind mount" (a file bound over the name, in
    a mount namespace of the run's own; root only). `always`: strace
    injections for every call of the run (a file system without fallocate).
    `mix`: (what it is, its bytes), the one state other than old and new
    that a kill may leave on that road; `put_back_mix`, the one a kill may
    leave while the old bytes go back after an error."""

    def __init__(self, name, op, earlier, given, expected, then_kill=False, in_place=None, always=(), mix=None,
                 put_back_mix=None):
        self.name, self.op, self.earlier, self.given, self.expected = name, op, earlier, given, expected
        self.then_kill, self.in_place, self.always, self.mix = then_kill, in_place, always, mix
        self.put_back_mix = put_back_mix


NO_FALLOCATE = ("fallocate:error=EOPNOTSUPP",)
# The old bytes written back over a longer new text, which is cut to the
# old length only after that write.
OLD_NEW_TAIL = ("old + new tail", OLD + NEW[len(OLD):])
SCENARIOS = (
    Scenario("save over a file", "save", OLD, NEW, NEW, then_kill=True),
    Scenario("save to a new file", "save", None, NEW, NEW, then_kill=True),
    Scenario("save over a hard-linked file", "save", OLD, NEW, NEW, then_kill=True, in_place="hard link",
             put_back_mix=OLD_NEW_TAIL),
    # Cut to the new length only once the whole text is written.
    Scenario("save a shorter text over a hard-linked file", "save", OLD, SHORTER, SHORTER, then_kill=True,
             in_place="hard link", mix=("new + old tail", SHORTER + OLD[len(SHORTER):])),
    # No room can be reserved: the part past the old end goes first.
    Scenario("save over a hard-linked file, no fallocate", "save", OLD, NEW, NEW, then_kill=True,
             in_place="hard link", always=NO_FALLOCATE, mix=OLD_NEW_TAIL, put_back_mix=OLD_NEW_TAIL),
    Scenario("save over a bind-mounted file", "save", OLD, NEW, NEW, then_kill=True, in_place="bind mount",
             put_back_mix=OLD_NEW_TAIL),
    Scenario("load", "load", LOADED, LOADED, LOADED_AS),
    Scenario("load 8 MiB", "load", LOADED * (BIG // len(LOADED)), LOADED * (BIG // len(LOADED)),
             LOADED_AS * (BIG // len(LOADED))),
)

TEMP_NAME = re.compile(r"^\." + re.escape(TARGET) + r"\.[A-Za-z0-9]{6}$")
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(.*)$")


class Campaign:
    def __init__(self, driver, work):
        self.driver = driver
        self.work = work
        self.numbers = itertools.count(1)
        self.violations = []
        self.temp_name = None
        self.put_back = []  # (scenario, runs, {outcome: count})

    # --- one run -------------------------------------------------------
    def fresh(self, scenario):
        """A folder for one run: src (the bytes to save), out (what a load
        gave) and d/, the folder that holds the target and nothing else."""
        run = os.path.join(self.work, f"run{next(self.numbers)}")
        os.makedirs(os.path.join(run, "d"))
        if scenario.op == "save":
            with open(os.path.join(run, "src"), "wb") as f:
                f.write(scenario.given)
        if scenario.earlier is not None:
            with open(os.path.join(run, "d", TARGET), "wb") as f:
                f.write(scenario.earlier)
        if scenario.in_place == "hard link":
            os.link(os.path.join(run, "d", TARGET), os.path.join(run, "d", OTHER))
        elif scenario.in_place == "bind mount":
            os.makedirs(os.path.join(run, "elsewhere"))
            with open(os.path.join(run, MOUNTED), "wb") as f:
                f.write(scenario.earlier)
        return run

    def command(self, scenario, run):
        target = os.path.join(run, "d", TARGET)
        if scenario.op == "load":
            return [self.driver, "load", target, os.path.join(run, "out")]
        save = [self.driver, "save", os.path.join(run, "src"), target]
        if scenario.in_place == "bind mount":
            # unshare and sh each exec the next: strace follows the driver's own process.
            return ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" "$1" && shift && exec "$@"', os.path.join(run, MOUNTED), target] + save
        return save

    def strace(self, scenario, run, injects=()):
        """Runs the operation with strace attached once the driver has
        started: strace counts each call's ordinal (its `when=`) from where
        it attaches, so the dynamic loader's opens, which vary with its
        cache (rewritten whenever a package is installed), never shift the
        count. The driver, started, waits, polling a pipe, until the trace
        shows that strace follows it."""
        trace = os.path.join(run, "trace")
        go_read, go_write = os.pipe()
        driver = subprocess.Popen(self.command(scenario, run), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  pass_fds=(go_read,), env=dict(os.environ, FAULT_GO_FD=str(go_read)))
        os.close(go_read)
        if driver.stdout.readline() != b"ready\n":
            driver.kill()
            raise RuntimeError(f"the driver did not start: {driver.communicate()}")
        argv = ["strace", "-f", "-qq", "-y", "-o", trace] + ["--inject=" + i for i in injects]
        tracer = subprocess.Popen(argv + ["-p", str(driver.pid)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 60
            while not self.polled(trace):
                if time.monotonic() > deadline or tracer.poll() is not None:
                    tracer.kill()
                    _, why = tracer.communicate()
                    raise RuntimeError(f"strace did not follow the driver (status {tracer.returncode}, "
                                       f"driver {driver.poll()}): {why!r}, {open(trace).read()[-500:] if os.path.exists(trace) else ''}")
                time.sleep(0.005)
            os.write(go_write, b"g")
            out, err = driver.communicate(timeout=60)
            tracer.wait(timeout=60)
        finally:
            os.close(go_write)
            if driver.poll() is None:
                driver.kill()
                driver.wait()
            if tracer.poll() is None:
                tracer.kill()
                tracer.wait()
        with open(trace, errors="replace") as f:
            lines = f.read().splitlines()
        return subprocess.CompletedProcess(driver.args, driver.returncode, out, err), lines

    @staticmethod
    def polled(trace):
        try:
            with open(trace, errors="replace") as f:
                return re.search(r"^\d+\s+p?poll\(", f.read(), re.MULTILINE) is not None
        except FileNotFoundError:
            return False

    # --- the fault-free run ------------------------------------------------
    @staticmethod
    def operation_calls(lines):
        """The calls between the two marks, each as (name, ordinal among the
        process's calls of that name, line)."""
        seen = {}
        calls = []
        inside = False
        for line in lines:
            m = CALL.match(line)
            if not m:
                continue
            name = m.group(1)
            seen[name] = seen.get(name, 0) + 1
            if name == "prctl" and '"fault-begin"' in line:
                inside = True
            elif name == "prctl" and '"fault-end"' in line:
                return calls, (name, seen[name], line)
            elif inside:
                calls.append((name, seen[name], line))
        raise RuntimeError("the driver's marks are missing from its trace")

    # --- judging -------------------------------------------------------------
    def listing(self, run):
        return sorted(os.listdir(os.path.join(run, "d")))

    @staticmethod
    def saved_names(scenario, saved=True):
        """The folder's names after a save that left nothing beside them;
        `saved` false: one that failed."""
        if scenario.earlier is None and not saved:
            return []
        return sorted([TARGET, OTHER]) if scenario.in_place == "hard link" else [TARGET]

    @staticmethod
    def written(scenario, run):
        """Where the save's bytes land: the target, or the file bound over it."""
        return os.path.join(run, MOUNTED if scenario.in_place == "bind mount" else os.path.join("d", TARGET))

    def others_changed(self, scenario, run):
        """What is wrong with the names that must hold what the target holds,
        or the file a bound one covers, which no save may touch."""
        now = self.content(self.written(scenario, run))
        if scenario.in_place == "hard link" and self.content(os.path.join(run, "d", OTHER)) != now:
            return "the second name holds other bytes than the first"
        if scenario.in_place == "bind mount" and self.content(os.path.join(run, "d", TARGET)) != scenario.earlier:
            return "the file under the bound one changed"
        return None

    def content(self, path):
        if os.path.islink(path) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def judge_error(self, scenario, run, outcome, damage_allowed=False):
        now = self.content(self.written(scenario, run))
        names = self.listing(run)
        if not (outcome == "ok" or outcome.startswith("failed ")):
            return f"the {scenario.op} ended with '{outcome}' (no failure of the core's, no success)"
        if scenario.op == "load":
            if outcome == "ok" and self.content(os.path.join(run, "out")) != scenario.expected:
                return "the load said ok but gave other bytes"
            if now != scenario.earlier or names != [TARGET]:
                return f"the load changed the folder: {names}"
            return None
        if names != self.saved_names(scenario, outcome == "ok"):
            return f"the save {'said ok' if outcome == 'ok' else 'failed'} and left {names}"
        if self.others_changed(scenario, run):
            return self.others_changed(scenario, run)
        if outcome == "ok":
            if now != scenario.expected:
                return f"the save said ok, but the target holds {self.state(scenario, now)}"
            return None
        if outcome.startswith("failed WriteLeftDamaged "):
            return None if damage_allowed else "the save said the file is damaged, though only one call failed"
        if now != scenario.earlier:
            return f"the save failed and the earlier file is not byte-identical: {self.state(scenario, now)}"
        return None

    @staticmethod
    def state(scenario, now):
        if now is None:
            return "absent"
        if now == scenario.earlier:
            return "old" if scenario.op == "save" else "unchanged"
        if now == scenario.expected:
            return "new"
        for mix in (scenario.mix, scenario.put_back_mix):
            if mix and now == mix[1]:
                return mix[0]
        return f"a mix of {len(now)} bytes"

    def judge_kill(self, scenario, run, after_error=False):
        now = self.content(self.written(scenario, run))
        names = self.listing(run)
        others = [n for n in names if n not in self.saved_names(scenario)]
        temps = [n for n in others if TEMP_NAME.match(n)]
        if len(temps) != len(others):
            return None, f"unexpected files left: {others}"
        if scenario.op == "save" and self.others_changed(scenario, run):
            return None, self.others_changed(scenario, run)
        state = self.state(scenario, now)
        if scenario.op == "load":
            allowed = ("unchanged",)
        else:
            allowed = ("old", "new") if scenario.earlier is not None else ("absent", "new")
        mixes = [scenario.mix] + ([scenario.put_back_mix] if after_error else [])
        if state not in allowed + tuple(mix[0] for mix in mixes if mix):
            return None, f"the file holds neither the whole old nor the whole new bytes: {state}"
        return state + (" + temp" if temps else ""), None

    @staticmethod
    def same_call(expected, line):
        """Whether a line of the injected run's trace is the call that was
        meant: the same name and first argument (the second too where the
        first is the current folder), the run's own folder and addresses
        aside."""
        def key(text):
            # strace 7.2 writes a call killed on entry without the comma
            # after its first argument: statfs("..." <unfinished ...>).
            text = re.sub(r"\s*<unfinished \.\.\.>.*$", ")", text)
            m = re.match(r'^\d+\s+(\w+)\(([^,)]*)(?:,\s*("[^"]*"))?', text)
            if not m:
                return None
            first = m.group(2) + (m.group(3) or "" if m.group(2).startswith("AT_FDCWD") else "")
            return m.group(1), re.sub(r"0x[0-9a-f]+", "ADDRESS", re.sub(r"/run\d+/", "/run/", first))
        return key(expected) is not None and key(expected) == key(line)

    @staticmethod
    def rules(scenario, injects):
        """strace keeps one rule per system call: a run's own replaces the
        scenario's standing one for that call."""
        by_call = {rule.split(":")[0]: rule for rule in scenario.always}
        by_call.update((rule.split(":")[0], rule) for rule in injects)
        standing = {name for name, rule in by_call.items() if rule in scenario.always}
        return list(by_call.values()), standing

    def run_point(self, scenario, point, fault, then_kill=None, then_fail=None):
        """One run with one fault (and, after an error, a kill at a later
        call, or every later call of the names in `then_fail` failed);
        returns (what it came to, violation, the calls that followed the
        error)."""
        name, ordinal, expected = point
        run = self.fresh(scenario)
        injects = [f"{name}:{'signal=KILL' if fault == 'KILL' else 'error=' + fault}:when={ordinal}"]
        if then_kill:
            injects.append(f"{then_kill[0]}:signal=KILL:when={then_kill[1]}")
        for later, first in then_fail or ():
            # The same call's later ones fail as it did.
            injects.append(f"{name}:error={fault}:when={ordinal}+" if later == name
                           else f"{later}:error=EIO:when={first}+")
        rules, standing = self.rules(scenario, injects)
        done, lines = self.strace(scenario, run, rules)
        where = f"{scenario.name}: {fault} at {name} #{ordinal}"
        if then_kill:
            where += f", then KILL at {then_kill[0]} #{then_kill[1]}"
        if then_fail:
            where += ", then every later " + ", ".join(n for n, _ in then_fail) + " failed"
        killed = [l for l, nxt in zip(lines, lines[1:]) if "killed by SIGKILL" in nxt]
        errored = [l for l in lines if "(INJECTED)" in l and (m := CALL.match(l)) and m.group(1) not in standing]
        if then_fail:
            errored = errored[:1]
        meant_kill = expected if fault == "KILL" else then_kill[2] if then_kill else None
        for hits, meant in ((errored, None if fault == "KILL" else expected), (killed, meant_kill)):
            if meant is not None and (len(hits) != 1 or not self.same_call(meant, hits[0])):
                return None, f"{where}: a fault did not meet the call meant ({meant.strip()}); it met {hits}", []
        followed = []
        if fault == "KILL" or then_kill:
            state, problem = self.judge_kill(scenario, run, after_error=bool(then_kill))
        else:
            outcome = done.stdout.decode(errors="replace").strip()
            state = outcome.split()[1] if outcome.startswith("failed ") else outcome
            if not state.isascii():
                state = "failed"
            problem = self.judge_error(scenario, run, outcome, damage_allowed=bool(then_fail))
            if not problem and not then_fail:
                calls, end = self.operation_calls(lines)
                after = next(i for i, c in enumerate(calls) if c[:2] == (name, ordinal))
                followed = calls[after + 1:] + [end]
        shutil.rmtree(run)
        return state, (f"{where}: {problem}" if problem else None), followed

    # --- the whole campaign -------------------------------------------------
    def scenario(self, scenario, pool):
        """The operation without a fault, then once for each fault at each
        of its calls: a row per call, what each fault came to."""
        run = self.fresh(scenario)
        done, lines = self.strace(scenario, run, self.rules(scenario, [])[0])
        if done.stdout.decode().strip() != "ok" or self.judge_error(scenario, run, "ok"):
            raise RuntimeError(f"{scenario.name}: the fault-free run failed: {done.stdout} {done.stderr}")
        calls, end = self.operation_calls(lines)
        if scenario.in_place:
            self.check_in_place_order(scenario, calls)
        elif scenario.op == "save":
            self.check_order(scenario, calls)
        shutil.rmtree(run)

        points = [(call, fault) for call in calls for fault in ERRORS + ("KILL",)] + [(end, "KILL")]
        results = list(pool.map(lambda p: self.run_point(scenario, p[0], p[1]), points))
        table = {}
        doubles = []
        for (call, fault), (state, problem, followed) in zip(points, results):
            if problem:
                self.violations.append(problem)
            table.setdefault(call, {})[fault] = state or "?"
            # strace keeps one rule per system call: a kill at a later call
            # of the same name as the failed one cannot be asked for.
            if scenario.then_kill:
                doubles += [(call, fault, later) for later in followed if later[0] != call[0]]
        skipped = sum(1 for (call, fault), (_, _, followed) in zip(points, results)
                      for later in followed if later[0] == call[0]) if scenario.then_kill else 0
        kills = {}
        for state, problem, _ in pool.map(lambda d: self.run_point(scenario, d[0], d[1], d[2]), doubles):
            if problem:
                self.violations.append(problem)
            kills[state or "?"] = kills.get(state or "?", 0) + 1
        if scenario.in_place:
            self.put_back_refused(scenario, pool, points, results)
        return [(label(call[2]), table[call]) for call in calls + [end]], (len(doubles), kills, skipped)

    def put_back_refused(self, scenario, pool, points, results):
        """Each error that failed the save, again with every later write,
        truncate and flush failing, so that the old bytes cannot go back."""
        tries = []
        for (call, fault), (state, problem, followed) in zip(points, results):
            if fault == "KILL" or problem or state == "ok":
                continue
            firsts = {}
            for later in followed:
                if later[0] in PUT_BACK_CALLS:
                    firsts.setdefault(later[0], later[1])
            if firsts:
                tries.append((call, fault, sorted(firsts.items())))
        outcomes = {}
        for state, problem, _ in pool.map(lambda t: self.run_point(scenario, t[0], t[1], then_fail=t[2]), tries):
            if problem:
                self.violations.append(problem)
            outcomes[state or "?"] = outcomes.get(state or "?", 0) + 1
        self.put_back.append((scenario.name, len(tries), outcomes))

    def check_in_place_order(self, scenario, calls):
        """In place: room reserved before the first write where the file
        system can, nothing cut off before the last write, and the file
        flushed after the last change."""
        changes = [i for i, (name, _, line) in enumerate(calls)
                   if name in ("pwrite64", "ftruncate") and " = -1 " not in line]
        writes = [i for i in changes if calls[i][0] == "pwrite64"]
        cuts = [i for i in changes if calls[i][0] == "ftruncate"]
        if not writes:
            self.violations.append(f"{scenario.name}: the file is not written in place (no pwrite64)")
            return
        if cuts and min(cuts) < max(writes):
            self.violations.append(f"{scenario.name}: the file is cut before the whole text is written")
        if not any(name == "fsync" and " = 0" in line for name, _, line in calls[max(changes):]):
            self.violations.append(f"{scenario.name}: the file is not flushed (fsync) after the last change")
        reserved = any(name == "fallocate" and " = 0" in line for name, _, line in calls[:min(writes)])
        if not scenario.always and not reserved:
            self.violations.append(f"{scenario.name}: no room is reserved (fallocate) before the first write")

    def check_order(self, scenario, calls):
        """The temporary file is created exclusively without following a
        link, flushed before the rename, and the folder flushed after it."""
        lines = [line for _, _, line in calls]
        temp = None
        for i, line in enumerate(lines):
            m = re.match(r'^\d+\s+openat\([^,]+, "([^"]+)", ([^,)]+)', line)
            if m and TEMP_NAME.match(os.path.basename(m.group(1))):
                temp = (i, m.group(1), set(m.group(2).split("|")))
                break
        if temp is None:
            self.violations.append(f"{scenario.name}: no temporary file was created beside the target")
            return
        index, path, flags = temp
        for flag in ("O_CREAT", "O_EXCL", "O_NOFOLLOW"):
            if flag not in flags:
                self.violations.append(f"{scenario.name}: the temporary file is opened without {flag}")
        rename = next((i for i, l in enumerate(lines) if re.match(rf'^\d+\s+rename(at2?)?\(.*"{re.escape(path)}"', l)), None)
        if rename is None:
            self.violations.append(f"{scenario.name}: the temporary file is never renamed over the target")
            return
        flushed = any(re.match(rf"^\d+\s+f(data)?sync\(\d+<{re.escape(path)}>\) += 0", l) for l in lines[index:rename])
        if not flushed:
            self.violations.append(f"{scenario.name}: the temporary file is not flushed (fsync) before the rename")
        directory = os.path.dirname(path)
        folder_flushed = any(re.match(rf"^\d+\s+f(data)?sync\(\d+<{re.escape(directory)}>\) += 0", l)
                             for l in lines[rename:])
        if not folder_flushed:
            self.violations.append(f"{scenario.name}: the folder is not flushed (fsync) after the rename")
        self.temp_name = os.path.basename(path)

    def planted_links(self):
        """A link at the temporary file's name, to a file and to nowhere: the
        save goes on under another name and neither is followed."""
        results = []
        for scenario, link_to in ((SCENARIOS[0], "victim"), (SCENARIOS[1], "nowhere")):
            run = self.fresh(scenario)
            victim = os.path.join(run, link_to)
            if link_to == "victim":
                with open(victim, "wb") as f:
                    f.write(VICTIM)
            link = os.path.join(run, "d", self.temp_name)
            os.symlink(victim, link)
            done, lines = self.strace(scenario, run)
            outcome = done.stdout.decode(errors="replace").strip()
            first = next((l for l in lines if f'"{link}"' in l and "openat" in l), "")
            problems = []
            if "EEXIST" not in first:
                problems.append(f"creating the file at the planted link's name did not fail ({first.strip()})")
            if link_to == "victim" and self.content(victim) != VICTIM:
                problems.append("the file behind the link changed")
            if link_to == "nowhere" and os.path.lexists(victim):
                problems.append("a file was created where the link points")
            if not os.path.islink(link) or os.readlink(link) != victim:
                problems.append("the planted link was changed")
            if outcome != "ok" or self.content(os.path.join(run, "d", TARGET)) != scenario.expected:
                problems.append(f"the save did not go on under another name ({outcome})")
            for p in problems:
                self.violations.append(f"{scenario.name}, link at the temporary name to {link_to}: {p}")
            results.append((scenario.name, link_to, "not followed" if not problems else "FOLLOWED OR BROKEN"))
            shutil.rmtree(run)
        return results


def strace_works():
    try:
        done = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], capture_output=True, timeout=30)
    except FileNotFoundError:
        print("strace not found: install the Debian package strace (scripts/setup does)", file=sys.stderr)
        sys.exit(1)
    return done.returncode == 0, done.stderr.decode(errors="replace").strip()


def private_mounts():
    if os.geteuid() != 0:
        return False
    done = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True)
    return done.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("driver", help="the fault_driver program")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    sanitized = subprocess.run([args.driver, "sanitized"], capture_output=True, check=True).stdout.strip()
    if sanitized == b"yes":
        print("skipped: AddressSanitizer build: its runtime makes system calls of its own among the "
              "operation's (mmap, pipe2) and ends the process when they fail; the plain build runs the campaign")
        return 77
    works, why = strace_works()
    if not works:
        print(f"skipped: strace cannot trace here: {why}")
        return 77

    scenarios = SCENARIOS
    if not private_mounts():
        print("the bind-mounted save is left out: it needs root and a mount namespace of its own")
        scenarios = tuple(sc for sc in SCENARIOS if sc.in_place != "bind mount")

    parent = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(prefix="pellorin-faults-", dir=parent) as work:
        campaign = Campaign(os.path.abspath(args.driver), work)
        rows = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for scenario in scenarios:
                rows.append((scenario.name,) + campaign.scenario(scenario, pool))
        links = campaign.planted_links()

    print_tables(rows, ERRORS)
    print_doubles(rows)
    print_put_back(campaign.put_back)
    print_checks(campaign.violations, links)
    if campaign.violations:
        print(f"\n{len(campaign.violations)} violations:")
        for v in campaign.violations:
            print("  " + v)
        return 1
    print("nothing lost")
    return 0


if __name__ == "__main__":
    sys.exit(main())
