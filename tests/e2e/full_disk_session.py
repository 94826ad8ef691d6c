"""A save that must write in place, on a disk that fills during it, as a
person makes it: ASX-1 loaded with about 17 KiB of text through the open
dialog, then saved through the save dialog over a file that has a second
name, on a full disk, the replace question answered はい. The error box
must say the write failed, and both names must still hold the old text,
byte for byte.

Runs inside a D-Bus session of its own on an X server of its own (DISPLAY)
under IceWM, with the AT-SPI bus, which it reads to find the windows and the message;
every key is a real one (xdotool). A key that may be lost while the focus
settles (Alt+F) is pressed again, at most twice more; each press is counted.
Usage: full_disk_session.py PELLORIN BIG_FILE DISK SCRATCH
Environment: PELLORIN_TITLE, PELLORIN_WINDOW_TITLE.
"""
import os
import subprocess
import sys

import pyatspi
from gi.repository import Atspi

sys.dont_write_bytecode = True  # run from the source tree, left as it was
from atspi_tree import application_of, find, need, wait_for  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
OLD = b"OLD HARDLINK CONTENT\r\n"
MENU_PRESSES_ALLOWED = 3


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def active(node):
    return node.getState().contains(pyatspi.STATE_ACTIVE)


def x_active():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


class Session:
    def __init__(self, app, frame, window):
        self.app, self.frame, self.window = app, frame, window
        self.menu_presses = 0
        menus = find(frame, pyatspi.ROLE_MENU_ITEM, "ファイル(F)")
        self.popup = need("no File menu", lambda: [c for m in menus for c in find(m, pyatspi.ROLE_POPUP_MENU)][0])

    def file_menu(self, item_key, dialog_title):
        # The X server's word: the frame's accessible state can lag behind
        # once a dialog has closed.
        need("the main window did not become active again", lambda: x_active() == self.window)
        for _ in range(MENU_PRESSES_ALLOWED):
            self.menu_presses += 1
            key("alt+f")
            if wait_for(lambda: showing(self.popup), 5):
                break
            print("the File menu did not open: Alt+F again", flush=True)
        else:
            sys.exit(f"FAIL the File menu did not open after {MENU_PRESSES_ALLOWED} presses of Alt+F")
        key(item_key)
        dialog = need(f"no dialog {dialog_title}", lambda: find(self.app, pyatspi.ROLE_DIALOG, dialog_title)[0])
        need(f"the dialog {dialog_title} did not become active", lambda: active(dialog))
        return dialog

    def alert(self):
        return need("no message box", lambda: find(self.app, pyatspi.ROLE_ALERT)[0])


def labels_of(node):
    return [n.name for n in find(node, pyatspi.ROLE_LABEL) if n.name]


def main():
    pellorin, big, disk, scratch = sys.argv[1:5]
    title = os.environ["PELLORIN_TITLE"]
    window_title = os.environ["PELLORIN_WINDOW_TITLE"]
    target, second = os.path.join(disk, "hl.asx"), os.path.join(disk, "hl2.asx")
    inode = os.stat(target).st_ino

    helpers = [subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])]
    app_process = None
    try:
        need("the accessibility bus did not start", lambda: "true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True, text=True).stdout)
        with open(os.path.join(scratch, "icewm.log"), "wb") as log:
            helpers.append(subprocess.Popen(["icewm"], stdout=log, stderr=subprocess.STDOUT))
        need("IceWM did not start", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(os.path.join(scratch, "app.log"), "wb") as log:
            app_process = subprocess.Popen([pellorin], env=env, stdout=log, stderr=log)

        app = need("the program did not register with the accessibility bus", lambda: application_of(app_process.pid))
        app.set_cache_mask(Atspi.Cache.NONE)
        frame = need("no main window", lambda: find(app, pyatspi.ROLE_FRAME, window_title)[0])
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{window_title}$"],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        need("the main window did not become active", lambda: active(frame))
        session = Session(app, frame, window)

        # ASX-1 読込: the big file into ASX-1.
        session.file_menu("1", "開く")
        type_text(big)
        key("Return")
        need("the open dialog stayed", lambda: not find(app, pyatspi.ROLE_DIALOG, "開く"), 20)

        # ASX-1 作成 over hl.asx, on the full disk.
        session.file_menu("2", "名前を付けて保存")
        type_text(target)
        key("Return")
        question = session.alert()
        yes = [b for b in find(question, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith("はい")]
        if not yes or "(Y)" not in yes[0].name:
            sys.exit(f"FAIL the replace question has no はい(Y): {[b.name for b in find(question, pyatspi.ROLE_PUSH_BUTTON)]}")
        key("alt+y")
        message = need("no error box after はい",
                       lambda: [a for a in find(app, pyatspi.ROLE_ALERT) if a.name == title][0], 20)
        said = labels_of(message)
        print(f"the error box says {said}", flush=True)
        failures = []
        if said != ["ストリームへの書き込みエラー."]:
            failures.append(f"the error box says {said}, not the write failure")
        key("Return")
        need("the error box stayed", lambda: not find(app, pyatspi.ROLE_ALERT))

        for path in (target, second):
            with open(path, "rb") as f:
                now = f.read()
            print(f"{os.path.basename(path)}: {len(now)} bytes, {'the old text' if now == OLD else 'CHANGED'}")
            if now != OLD:
                failures.append(f"{os.path.basename(path)} holds {len(now)} other bytes: {now[:60]!r}...")
        if os.stat(target).st_ino != inode or os.stat(target).st_nlink != 2:
            failures.append("hl.asx is no longer the file with two names")
        if sorted(os.listdir(disk)) != ["fill", "hl.asx", "hl2.asx"]:
            failures.append(f"the disk holds {sorted(os.listdir(disk))}")

        # 閉じる: the program ends with exit code 0.
        need("the main window did not become active again", lambda: x_active() == window)
        session.menu_presses += 1
        key("alt+f")
        need("the File menu did not open", lambda: showing(session.popup), 10)
        key("z")
        code = app_process.wait(30)
        app_process = None
        if code != 0:
            failures.append(f"exit code {code}")
        print(f"Alt+F pressed {session.menu_presses} times for 3 menus")
        for f in failures:
            print("FAIL " + f)
        print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
        if failures:
            sys.exit(1)
    finally:
        if app_process is not None:
            app_process.kill()
            app_process.wait()
        for helper in reversed(helpers):
            helper.terminate()
            helper.wait()


if __name__ == "__main__":
    try:
        main()
    except SystemExit as failed:
        log = os.path.join(sys.argv[4], "app.log")
        if failed.code and os.path.exists(log):
            with open(log, errors="replace") as said:
                print("the program said:\n" + said.read(), file=sys.stderr)
        raise
