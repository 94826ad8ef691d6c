"""What Orca says as a blind user works the program with real keys.

Runs inside a D-Bus session of its own on an X server of its own (DISPLAY),
as a user of its own with HOME, XDG_* and LANG=ja_JP.UTF-8 set: starts
at-spi2-core's bus launcher, speech-dispatcher with espeak-ng into ALSA's
null device, IceWM, Orca with a debug file, and the program; then presses
each step's keys with xdotool and reads what Orca spoke from the debug
file ("SPEECH OUTPUT" lines), which a one-line orca-customizations.py makes
line-buffered. Each step waits for its speech, never for a set time.
Usage: orca_speech.py PELLORIN SCRATCH
Environment: PELLORIN_WINDOW_TITLE.
"""
import json
import os
import re
import subprocess
import sys
import time

from x_keys import keycode_of

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# What Orca speaks: the text, then the voice (a dict, or a list of them).
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?[\[{]", re.S)
# A line of the log that goes on: the debug file's indentation.
CONTINUED = re.compile(r"\n {10,}")

# How long a step may take to be spoken on a loaded machine.
STEP_SECONDS = float(os.environ.get("ORCA_SPEECH_STEP_SECONDS", "20"))

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(probe, seconds=60):
    """What probe finds once it finds something; None when time runs out."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    return None


def need(what, probe, seconds=60):
    found = wait_for(probe, seconds)
    if not found:
        sys.exit(f"FAIL {what}")
    return found


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class OrcaLog:
    """Orca's debug file, read as it grows. Orca logs every event it
    handles, so a log that stopped growing is an Orca that has done."""

    def __init__(self, path):
        self.path = path

    def text(self, since=0):
        try:
            with open(self.path, "rb") as f:
                f.seek(since)
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def size(self):
        try:
            return os.path.getsize(self.path)
        except FileNotFoundError:
            return 0

    def spoken(self, since=0, until=None):
        if not os.path.exists(self.path):
            return []
        with open(self.path, "rb") as f:
            f.seek(since)
            chunk = f.read(None if until is None else until - since).decode("utf-8", "replace")
        return [CONTINUED.sub("\n", said).strip() for said in SPEECH.findall(chunk)]

    def settle(self, quiet=1.0, seconds=60):
        """Waits until nothing was logged for `quiet` seconds."""
        deadline = time.monotonic() + seconds
        last, since = self.size(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.size()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return True
        return False


def contains(said, expected):
    """Whether `expected` comes in `said` in a row."""
    n = len(expected)
    return any(said[i:i + n] == expected for i in range(len(said) - n + 1))


# Orca 43 (Debian 12) and 48 (Debian 13) say some steps in their own words;
# a newer Orca is held to the words of the newest one named before it.
def by_orca(version, **said):
    named = sorted((int(k[4:]), v) for k, v in said.items() if k.startswith("orca") and int(k[4:]) <= version)
    return named[-1][1] if named else said.get("both")


# The folder the dialogs open in, and when its files were written (as the
# list shows it).
NAMES_TIME = (time.mktime((2026, 12, 12, 17, 49, 0, 0, 0, -1)), "2026/12/12 17:49")


def steps(scratch, orca):
    """Keys, and what Orca says to them: every utterance, in order."""
    missing = os.path.join(scratch, "missing.asx")
    message = f'ファイル "{missing}". そのようなファイルやディレクトリはありません は開けません.'
    # Orca 48 ends a page tab's, a dialog's and the frame's name without a full
    # stop.
    stop = "." if orca < 48 else ""
    # Orca 51 ends none with a full stop, and names the frame without its
    # role.
    stop51 = "." if orca < 51 else ""
    frame = "Pellorin v1201" + (" フレーム" + stop if orca < 51 else "")
    page1 = "ASX-1 ページ（バナーあり） ページタブ" + stop
    editor1 = "ASX-1 のテキスト（バナーつきのエントリ） テキスト" + stop51
    # The page stack by its name; Orca 48 says none of it, as of any
    # container that only lays out.
    stack = ["ページ"] if orca < 48 else []
    back_in_the_editor_at_line_3 = stack + [page1, editor1, "<title>タイトル名</title>", "タイトル名を入力" + stop51]
    # Orca 51 says the menu as it opens, and an item's or a field's access
    # key after it.
    menu_bar = by_orca(orca, both=["ファイル(F)"], orca51=["ファイル(F) メニュー", "Alt+F"])
    menu_opened = by_orca(orca, both=["ASX-1 読込(1)"], orca51=["ファイル(F) メニュー", "ASX-1 読込(1)", "1"])
    name_field = ["ファイル名(N): テキスト" + stop51] + (["Alt+N"] if orca >= 51 else [])
    return [
        {"name": "start-up", "keys": [],
         "speech": [frame, by_orca(orca, orca43="ASX-1 ページタブのリスト.", orca48="ASX-1 ページタブ.",
                                   orca51="ASX-1 ページタブ")]},
        # The page stack has a name; the editor's description, the guide of
        # the caret's line, is empty on line 1.
        {"name": "Tab into the editor", "keys": ["Tab"], "speech": stack + [page1, editor1, '<ASX version = "3.0">']},
        {"name": "Down", "keys": ["Down"], "speech": ["<Entry>"]},
        # The guide beside line 3 after the line itself.
        {"name": "Down onto a guided line", "keys": ["Down"],
         "speech": ["<title>タイトル名</title>", "タイトル名を入力"]},
        # The current line alone, its guide beside it.
        {"name": "say current line", "keys": ["KP_Up"],
         "speech": ["タイトル名を入力 <title>タイトル名</title>"]},
        {"name": "flat review: next line", "keys": ["KP_Page_Up"],
         "speech": ["制作権表示 <author>制作権表示</author>"]},
        {"name": "flat review: previous line", "keys": ["KP_Home"],
         "speech": ["タイトル名を入力 <title>タイトル名</title>"],
         "open51": "Orca 51 goes back a line from the caret's, not from the line reviewed"},
        {"name": "Alt+F", "keys": ["alt+f"], "speech": menu_opened},
        {"name": "Down to the next item", "keys": ["Down"],
         "speech": by_orca(orca, both=["ASX-1 作成(2)"], orca51=["ASX-1 作成(2)", "2"])},
        # The access key as it works in the open menu: 2, not Alt+2. Orca 51
        # gives the position only when asked twice.
        {"name": "where am I", "keys": ["KP_Enter"],
         "speech": by_orca(orca, orca43=["ASX-1 作成(2)", "2 of 5.", "2"], orca48=["ASX-1 作成(2)", "2.", "2 of 5"],
                           orca51=["ファイル(F) メニュー", "ASX-1 作成(2)", "2"])},
        {"name": "Escape to the menu bar", "keys": ["Escape"], "speech": menu_bar},
        # Back in the editor: its name and its line's guide, not every
        # line's guide.
        {"name": "Escape to the editor", "keys": ["Escape"], "speech": back_in_the_editor_at_line_3},
        {"name": "F10", "keys": ["F10"], "speech": menu_opened},
        {"name": "Escape to the menu bar", "keys": ["Escape"], "speech": menu_bar},
        {"name": "Escape to the editor", "keys": ["Escape"], "speech": back_in_the_editor_at_line_3},
        # The new page, not the tab bar's tab: the keyboard stays in the
        # pages.
        {"name": "Ctrl+PageDown", "keys": ["ctrl+Next"],
         "speech": ["ASX-2 ページ（バナーなし） ページタブ" + stop, "ASX-2 のテキスト（バナーなしのエントリ） テキスト" + stop51,
                    '<ASX version = "3.0">']},
        # Flat review finds the page that came to the front: its heading
        # above the editor's first line.
        {"name": "flat review after the switch", "keys": ["KP_Up"], "speech": ['<ASX version = "3.0">']},
        {"name": "flat review: previous line", "keys": ["KP_Home"], "speech": ["Baner Off"]},
        {"name": "Ctrl+PageUp", "keys": ["ctrl+Prior"],
         "speech": by_orca(orca, orca43=back_in_the_editor_at_line_3[1:], orca48=back_in_the_editor_at_line_3)},
        # The access key of an item other than the current one: its
        # dialog, once, and nothing of the item left behind.
        {"name": "Alt+F", "keys": ["alt+f"], "speech": menu_opened},
        {"name": "2", "keys": ["2"], "speech": ["名前を付けて保存 ダイアログ" + stop] + name_field,
         "open51": "Orca 51 says the editor again before the dialog"},
        {"name": "Escape from the dialog", "keys": ["Escape"], "speech": [frame] + back_in_the_editor_at_line_3,
         "or": by_orca(orca, orca43=None, orca48=["Pellorin v1201"] + back_in_the_editor_at_line_3)},
        {"name": "Alt+F", "keys": ["alt+f"], "speech": menu_opened},
        # The dialog once.
        {"name": "1", "keys": ["1"], "speech": ["開く ダイアログ" + stop] + name_field},
        # Into the list, and down onto its second row, a Shift-JIS name: as
        # the row shows it, and what kind of name it is. Orca 48 says the
        # list's name again after its role.
        {"name": "Shift+Tab into the list", "keys": ["shift+Tab"],
         "speech": by_orca(orca, orca43=["ファイル ツリー."], orca48=["ファイル ツリー.", "ファイル"],
                           orca51=["ファイル ツリー"])},
        {"name": "Down onto the italic row", "keys": ["Down"],
         "speech": ["テスト.asx（Shift-JIS の名前のファイル）", "7 バイト" + stop51, "Microsoft ASX プレイリスト" + stop51,
                    NAMES_TIME[1] + stop51]},
        {"name": "Escape from the dialog", "keys": ["Escape"], "speech": [frame] + back_in_the_editor_at_line_3,
         "or": by_orca(orca, orca43=None, orca48=["Pellorin v1201"] + back_in_the_editor_at_line_3)},
        {"name": "Alt+F", "keys": ["alt+f"], "speech": menu_opened},
        {"name": "1", "keys": ["1"], "speech": ["開く ダイアログ" + stop] + name_field,
         "open51": "Orca 51 says the editor again before the dialog"},
        # The message once. Orca 48 takes a name change of the button late,
        # after the focus, and on a loaded machine then says the button
        # twice: it is not told of one.
        {"name": "a missing file", "keys": ["type:" + missing, "Return"],
         "speech": by_orca(orca, both=["警告 Pellorin_v1201.", message, "OK プッシュボタン." if orca < 48 else "OK button."],
                           orca51=["Pellorin_v1201", message, "OK button", "Enter"]),
         "untold48": [r"object:property-change:accessible-name for \[[^\]]*'OK'\]"]},
        # Orca 48 names the frame it comes back to with its role or, when
        # the focus comes before the window's activation, without.
        {"name": "OK", "keys": ["Return"], "speech": [frame] + back_in_the_editor_at_line_3,
         "or": by_orca(orca, orca43=None, orca48=["Pellorin v1201"] + back_in_the_editor_at_line_3)},
        {"name": "Alt+F", "keys": ["alt+f"], "speech": menu_opened},
        {"name": "Z", "keys": ["z"], "speech": []},
    ]


# Never said: a menu item's access key with Alt, which types into the
# editor; the list of every line's guide; the page stack without a name,
# or as an empty container.
NEVER = [re.compile(r"Alt\+[1-4Z]"), re.compile(r"\d+ 行目: "), re.compile(r"^階層ペイン$"), re.compile(r"\b0 items\b")]


def start(scratch):
    config = os.path.join(scratch, "speechd")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "w") as f:
        f.write('LogLevel 3\nLogDir "%s"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                'DefaultLanguage "ja"\n' % config)
    orca_dir = os.path.join(os.environ["XDG_DATA_HOME"], "orca")
    os.makedirs(orca_dir, exist_ok=True)
    # Keys are not echoed: what they say is the key, not the program. Orca
    # up to 48 reads its settings file, Orca 51 GSettings (a key file of
    # the test's own: GSETTINGS_BACKEND=keyfile where Orca starts).
    settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "glib-2.0", "settings")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write("[org/gnome/orca/default/typing-echo]\nkey-echo=false\n")
    with open(os.path.join(orca_dir, "user-settings.conf"), "w") as f:
        json.dump({"general": {"enableKeyEcho": False, "startingProfile": ["Default", "default"]},
                   "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": False}},
                   "pronunciations": {}, "keybindings": {}}, f)
    with open(os.path.join(orca_dir, "orca-customizations.py"), "w") as f:
        f.write("import orca.debug; orca.debug.debugFile and orca.debug.debugFile.reconfigure(line_buffering=True)\n")
    return config


def main():
    pellorin, scratch = sys.argv[1:3]
    window_title = os.environ["PELLORIN_WINDOW_TITLE"]
    speechd_config = start(scratch)
    processes = []

    def spawn(name, argv, **kw):
        log = open(os.path.join(scratch, name + ".log"), "wb")
        p = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **kw)
        processes.append(p)
        return p

    try:
        spawn("bus", [BUS_LAUNCHER, "--launch-immediately"])
        need("the accessibility bus did not start", lambda: "true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True, text=True).stdout)
        spawn("speechd", ["speech-dispatcher", "-s", "-t", "0", "-C", speechd_config])
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        need("speech-dispatcher did not start", lambda: os.path.exists(socket))
        spawn("icewm", ["icewm"])
        need("IceWM did not start", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        orca_log = OrcaLog(os.path.join(scratch, "orca.log"))
        spawn("orca-out", ["orca", "--debug-file=" + orca_log.path], env=dict(os.environ, GSETTINGS_BACKEND="keyfile"))
        need("Orca did not speak", lambda: orca_log.spoken(), 60)
        started = orca_log.size()
        # The dialogs open in the program's folder: one that holds a
        # Shift-JIS name.
        names = os.path.join(scratch, "names")
        os.makedirs(names, exist_ok=True)
        for name in [b"a.asx", "テスト.asx".encode("cp932")]:
            with open(os.path.join(names.encode(), name), "wb") as f:
                f.write(b"<ASX>\r\n")
            os.utime(os.path.join(names.encode(), name), (NAMES_TIME[0], NAMES_TIME[0]))
        app = spawn("app", [pellorin], cwd=names, env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        need("no window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{window_title}$"],
            capture_output=True, text=True).stdout.strip())
        results = []
        orca = int(re.search(r"(\d+)", subprocess.run(["orca", "--version"], capture_output=True,
                                                         text=True).stdout).group(1))
        for step in steps(scratch, orca):
            name, keys = step["name"], step["keys"]
            # Steps an Orca does not yet get right (open48: 48 and later; open51):
            # run and shown, not judged.
            still_open = (orca >= 51 and step.get("open51")) or (orca >= 48 and step.get("open48")) or None
            mark = started if name == "start-up" else orca_log.size()
            for k in keys:
                if k.startswith("type:"):
                    xdotool("type", "--delay", "20", k[5:])
                elif k.startswith("alt+"):
                    # As a person does: Alt down, and the letter once the
                    # program has Alt. Qt holds each key until Orca has seen
                    # it, but not a menu's access key; a letter at once
                    # would reach the menu bar before Alt, and Alt's
                    # release would then close the menu again.
                    held = orca_log.size()
                    xdotool("keydown", "Alt_L")
                    # Orca 51 logs the key without the space.
                    need(f"{name}: Orca did not see Alt go down",
                         lambda: re.search(r"\^\^\^\^\^ PROCESS ATSPI_KEY_PRESSED_EVENT: ?'Alt_L'", orca_log.text(held)), 20)
                    xdotool("key", k[4:])
                    xdotool("keyup", "Alt_L")
                elif re.fullmatch(r"F\d+", k):
                    xdotool("key", str(keycode_of(k)))
                else:
                    xdotool("key", k)
            expected = step.get("speech")
            # What Orca may say instead, as right as the other.
            accepted = [expected] + ([step["or"]] if step.get("or") else [])
            if expected and still_open:
                wait_for(lambda: orca_log.spoken(mark), STEP_SECONDS)
            elif expected:
                wait_for(lambda: any(contains(orca_log.spoken(mark), a) for a in accepted), STEP_SECONDS)
            orca_log.settle()
            said = orca_log.spoken(mark)
            results.append((step, said))
            shown = " ".join(k.split(":")[0] for k in keys)
            if still_open:
                print(f"OPEN on Orca {orca}: {name} ({shown or 'no key'}): Orca says {said} ({still_open})", flush=True)
                continue
            check(said in accepted, f"{name} ({shown or 'no key'}): Orca says {said}")
            if said not in accepted:
                print(f"     expected {' or '.join(map(str, accepted))}", flush=True)
            for event in step.get("untold48", []) if orca >= 48 else []:
                check(not re.search(event, orca_log.text(mark)), f"{name}: Orca is not told {event}")
        try:
            code = app.wait(60)
        except subprocess.TimeoutExpired:
            code = None
        everything = [line for _, said in results for line in said]
        for never in NEVER:
            check(not [line for line in everything if never.search(line)], f"never said: {never.pattern}")
        check(code == 0, f"Alt+F Z ended the program with exit code 0 (exit code {code})")
    finally:
        for p in reversed(processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
    if failures:
        sys.exit(f"{len(failures)} checks failed")


if __name__ == "__main__":
    main()
