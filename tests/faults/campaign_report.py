"""The fault campaign's tables: a row per system call of each operation,
what each fault there came to, and the totals."""

import os
import re


def label(line):
    """A call as the table shows it: its name and what it works on."""
    m = re.match(r'^\d+\s+(\w+)\((.*)$', line)
    name, args = m.group(1), m.group(2)
    if name == "prctl":
        return "(after the last call)"
    paths = re.findall(r'"(/[^"]*)"|\d+<([^>]*)>', args)
    shown = [os.path.basename(a or b) or os.path.basename(os.path.dirname(a or b)) + "/" for a, b in paths]
    if name.startswith("rename"):
        return f"{name} {' -> '.join(shown)}"
    if not paths and name in ("mmap", "munmap", "madvise"):
        length = int(re.match(r"[^,]*, (\d+)", args).group(1))
        return f"{name} {length >> 10} KiB"
    flags = re.search(r"O_[A-Z_|]+", args) if name == "openat" else None
    return f"{name} {shown[0] if shown else ''}{' ' + flags.group(0) if flags else ''}"


def print_tables(rows, kinds):
    """Per operation, a row per call: the outcome of each error kind and of
    the kill; then the totals."""
    print("System-call fault campaign: every call of each operation failed with "
          + ", ".join(kinds) + ", and the process killed (SIGKILL) as it enters the call.")
    print("Error columns: ok (the operation succeeded) or the failure it reported; kill column: what the "
          "file held afterwards (old, new, absent; + temp: a temporary file was left beside it).")
    totals = []
    for scenario, calls, _ in rows:
        print(f"\n{scenario}")
        width = max(len(c) for c, _ in calls) + 2
        print(f"  {'call':<{width}}" + "".join(f"{e:<10}" for e in kinds) + "kill")
        for call, outcome in calls:
            print(f"  {call:<{width}}" + "".join(f"{outcome.get(e, ''):<10}" for e in kinds) + outcome["KILL"])
        errors = [o[e] for _, o in calls for e in kinds if e in o]
        kills = [o["KILL"] for _, o in calls]
        totals.append((scenario, len(calls) - 1, errors, kills))
    width = max(len(row[0]) for row in rows)
    print(f"\n  {'operation':<{width}} {'calls':>5} {'error runs':>10} {'ok':>4} {'failed':>6} "
          f"{'kill runs':>9} {'old':>4} {'new':>4} {'absent':>6} {'temp left':>9}")
    for scenario, count, errors, kills in totals:
        ok = errors.count("ok")

        def n(state):
            return sum(1 for k in kills if k.split(" + ")[0] == state)
        print(f"  {scenario:<{width}} {count:>5} {len(errors):>10} {ok:>4} {len(errors) - ok:>6} {len(kills):>9} "
              f"{n('old') + n('unchanged'):>4} {n('new'):>4} {n('absent'):>6} {sum('temp' in k for k in kills):>9}")


def print_doubles(rows):
    """The kills at each call that followed an injected error."""
    print("\nAfter each error, killed again at each call that followed it (file afterwards):")
    for scenario, _, (count, kills, skipped) in rows:
        if not count:
            continue
        states = ", ".join(f"{state} {n}" for state, n in sorted(kills.items()))
        untried = f"; {skipped} not tried (a later call of the same name as the failed one)" if skipped else ""
        print(f"  {scenario}: {count} runs: {states}{untried}")


def print_put_back(put_back):
    """In place, each error that failed the save again, with the old bytes
    kept from going back."""
    if not put_back:
        return
    print("\nIn place, each failed save again with every later write, truncate and flush failing "
          "(outcome; Write only where the earlier bytes were whole):")
    for scenario, count, outcomes in put_back:
        print(f"  {scenario}: {count} runs: " + ", ".join(f"{o} {n}" for o, n in sorted(outcomes.items())))


def print_checks(violations, links):
    """What the fault-free traces showed of the order and the planted links."""
    broken = any("flushed" in v for v in violations)
    print("power cut: " + ("ORDER BROKEN" if broken else
                           "the temporary file is flushed before the rename, the folder after it"))
    for scenario, link_to, verdict in links:
        print(f"{scenario}: link planted at the temporary name, to {link_to}: {verdict}")
