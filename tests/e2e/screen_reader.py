"""What a screen reader finds in the program, read over a real AT-SPI bus
with pyatspi, as Orca reads it: names, roles, the guide labels' relation to
their editor, the editors' text and caret, the menu, the error box as an
alert, and the close item's action, after which the program ends with exit
code 0. Prints the tree as a screen reader meets it. What Orca itself says
is orca_speech.py's.

Runs inside a D-Bus session of its own on an X server of its own (DISPLAY):
starts at-spi2-core's bus launcher and the program, and presses keys with
xdotool where a person would.
Usage: screen_reader.py PELLORIN BANNER_TEXT NO_BANNER_TEXT SCRATCH
Environment: PELLORIN_TITLE, PELLORIN_WINDOW_TITLE, PELLORIN_QT_VERSION.
"""
import ctypes
import os
import subprocess
import sys

import pyatspi
from gi.repository import Atspi

# Run from the source tree, which the tests leave as they found it.
sys.dont_write_bytecode = True
from atspi_tree import application_of, find, need, wait_for, walk

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

GUIDES = {
    "ASX-1 のテキスト（バナーつきのエントリ）": [
        "タイトル名を入力", "制作権表示", "著作者表示", "ビデオファイルの場所", "（拡張子は .asf .wmv等）",
        "バナーの保存場所", "バナーのリンク先", "バナー画像メッセージ"],
    "ASX-2 のテキスト（バナーなしのエントリ）": [
        "タイトル名を入力", "制作権表示", "著作者表示", "ビデオファイルの場所", "（拡張子は .asf .wmv等）"],
}
HEADINGS = ["Baner On", "Baner Off", "- 説明 -"]
MENU = [
    (pyatspi.ROLE_MENU_ITEM, "ASX-1 読込(1)"), (pyatspi.ROLE_MENU_ITEM, "ASX-1 作成(2)"),
    (pyatspi.ROLE_SEPARATOR, ""),
    (pyatspi.ROLE_MENU_ITEM, "ASX-2 読込(3)"), (pyatspi.ROLE_MENU_ITEM, "ASX-2 作成(4)"),
    (pyatspi.ROLE_SEPARATOR, ""),
    (pyatspi.ROLE_MENU_ITEM, "閉じる(Z)"),
]
# The first line of ASX-1's text: End there puts the caret after it.
FIRST_LINE = '<ASX version = "3.0">'
# What a guide label is to its editor: label-for on Qt 6.4, for its Orca
# 43; description-for from Qt 6.8 on (Orca 51 leaves label-for objects
# out of flat review).
QT_VERSION = tuple(map(int, os.environ["PELLORIN_QT_VERSION"].split(".")[:2]))
GUIDE_RELATION = pyatspi.RELATION_LABEL_FOR if QT_VERSION < (6, 8) else pyatspi.RELATION_DESCRIPTION_FOR

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def related(node, relation):
    return [r.getTarget(i) for r in node.getRelationSet() if r.getRelationType() == relation
            for i in range(r.getNTargets())]


def keyboard_free():
    """Whether another X client could take the keyboard now. Qt grabs it
    for an open menu, where a screen reader's own keys would then choose
    the item; the program drops that grab (KeyboardAccess)."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    try:
        grab_mode_async, current_time, grab_success = 1, 0, 0
        taken = x.XGrabKeyboard(display, x.XDefaultRootWindow(display), 0, grab_mode_async, grab_mode_async,
                                current_time) == grab_success
        if taken:
            x.XUngrabKeyboard(display, current_time)
        return taken
    finally:
        x.XCloseDisplay(display)


def has_state(node, state):
    return node.getState().contains(state)


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def caret_of(node):
    return node.queryText().caretOffset


# Qt's editor shows a line break as "\n"; the templates are code page 932
# with CR LF.
def shown(path):
    with open(path, "rb") as f:
        return f.read().decode("cp932").replace("\r\n", "\n")


def dump(node, depth=0, out=None):
    """The tree as a screen reader meets it, less the nameless fillers and
    the scroll bars' parts."""
    out = [] if out is None else out
    role = node.getRole()
    shows = not (role in (pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR) and not node.name)
    if shows:
        line = "  " * depth + f"[{node.getRoleName()}] {node.name!r}"
        if node.description:
            line += f" description={node.description!r}"
        for r in node.getRelationSet():
            targets = [r.getTarget(i).name for i in range(r.getNTargets())]
            line += f" {r.getRelationType().value_nick}={targets}"
        if role == pyatspi.ROLE_TEXT:
            line += f" text={text_of(node).split(chr(10))[0]!r}... caret={caret_of(node)}"
        if role in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PUSH_BUTTON):
            actions = node.queryAction()
            line += f" actions={[actions.getName(i) for i in range(actions.nActions)]}"
        out.append(line)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1 if shows else depth, out)
    return out


def main():
    pellorin, banner_text, no_banner_text, scratch = sys.argv[1:5]
    title = os.environ["PELLORIN_TITLE"]
    window_title = os.environ["PELLORIN_WINDOW_TITLE"]

    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])
    app_process = None
    try:
        # The accessibility bus is there once the launcher owns its name. Asking
        # the bus for it before would start a second launcher.
        need("the accessibility bus did not start", lambda: "true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True, text=True).stdout)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(os.path.join(scratch, "app.log"), "wb") as log:
            app_process = subprocess.Popen([pellorin], env=env, stdout=log, stderr=log)

        app = wait_for(lambda: application_of(app_process.pid))
        if not app:
            desktop = pyatspi.Registry.getDesktop(0)
            known = [(a.name, a.get_process_id()) for a in desktop if a is not None]
            sys.exit(f"FAIL the program (process {app_process.pid}, exit code {app_process.poll()}) did not "
                     f"register with the accessibility bus; registered: {known}")
        # Read what the program says now, not what an earlier answer left.
        app.set_cache_mask(Atspi.Cache.NONE)
        frame = need("no frame", lambda: find(app, pyatspi.ROLE_FRAME, window_title)[0])
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{window_title}$"],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        need("the window did not become active", lambda: has_state(frame, pyatspi.STATE_ACTIVE))

        print("\n".join(dump(app)), flush=True)

        # Pages and editors, with their guide labels.
        pages = find(frame, pyatspi.ROLE_PAGE_TAB)
        check(["ASX-1 ページ（バナーあり）", "ASX-2 ページ（バナーなし）"] == [p.name for p in pages if p.childCount],
              "the two pages are page tabs with their names")
        templates = {"ASX-1 のテキスト（バナーつきのエントリ）": shown(banner_text),
                     "ASX-2 のテキスト（バナーなしのエントリ）": shown(no_banner_text)}
        editors = {}
        for name, guides in GUIDES.items():
            found = find(frame, pyatspi.ROLE_TEXT, name)
            check(len(found) == 1, f"one editor named {name}")
            if not found:
                continue
            editor = editors[name] = found[0]
            check(has_state(editor, pyatspi.STATE_EDITABLE) and has_state(editor, pyatspi.STATE_MULTI_LINE),
                  f"{name}: editable, multi-line")
            # Its description is the guide of the caret's line; line 1 has none.
            check(editor.description == "", f"{name}: no guide on line 1")
            check(text_of(editor) == templates[name], f"{name}: holds its template")
            check(caret_of(editor) == 0, f"{name}: caret at the start")
            # Label-for the editor (Qt 6.4) or description-for it (from
            # Qt 6.8 on, which Orca 51's flat review keeps), and not
            # labelled-by in turn: a screen reader reads an object's labels
            # in place of its name.
            page = editor.parent
            labels = [l for l in find(page, pyatspi.ROLE_LABEL)
                      if [e.name for e in related(l, GUIDE_RELATION)] == [name]]
            check(sorted(l.name for l in labels) == sorted(guides), f"{name}: its guide labels are {GUIDE_RELATION.value_nick} it")
            check(all(l.description.endswith(" 行目の説明") for l in labels),
                  f"{name}: each guide label says which line it explains")
            check(not editor.getRelationSet(), f"{name}: keeps its own name, labelled by nothing")
        for heading in HEADINGS:
            check(all(not n.getRelationSet() for n in find(frame, pyatspi.ROLE_LABEL, heading)),
                  f"heading {heading!r} labels nothing")

        # The menu: items with their actions, separators without a name.
        menus = find(frame, pyatspi.ROLE_MENU_ITEM, "ファイル(F)")
        popup = [c for m in menus for c in walk(m) if c.getRole() == pyatspi.ROLE_POPUP_MENU]
        items = [popup[0].getChildAtIndex(i) for i in range(popup[0].childCount)] if popup else []
        check([(i.getRole(), i.name) for i in items] == MENU, "the File menu's items and separators")
        check(all(i.queryAction().getName(0) == "Press" for i in items if i.getRole() == pyatspi.ROLE_MENU_ITEM),
              "every item can be pressed")

        # The caret follows the keys: Tab puts the focus at the start of
        # ASX-1's editor, End moves the caret behind its first line.
        memo1 = editors["ASX-1 のテキスト（バナーつきのエントリ）"]
        key("Tab")
        need("ASX-1's editor did not take the focus", lambda: has_state(memo1, pyatspi.STATE_FOCUSED))
        key("End")
        check(wait_for(lambda: caret_of(memo1) == len(FIRST_LINE), 10), "the caret follows the End key")

        # A line measured alone is one line tall, where a screen reader's
        # flat review places it (Qt's bridge measures one character past
        # the range, into the next line: TextRangeExtents answers instead).
        text = memo1.queryText()
        first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        line = text.getRangeExtents(0, len(FIRST_LINE) + 1, pyatspi.DESKTOP_COORDS)
        check(first[3] > 0 and (line[1], line[3]) == (first[1], first[3]),
              f"the first line, break and all, measures one line tall: {tuple(line)} (its first character {tuple(first)})")

        # The other page brought to the front by keys: a screen reader hears
        # the new tab selected, and no "selection changed" of the tab bar,
        # which Orca 48 takes for the user moving onto it (QuietedEvents).
        heard = []
        kinds = ("object:selection-changed", "object:state-changed:selected", "object:state-changed:focused",
                 "object:state-changed:visible")

        def listen(event):
            heard.append((event.type, event.source.getRole() if event.source else None, event.detail1,
                          event.source.name if event.source else None))
        pyatspi.Registry.registerEventListener(listen, *kinds)

        def switched(since):
            # The tab said selected, then the page's editor focused: the
            # last that a switch tells.
            events = heard[since:]
            return (any(t.startswith("object:state-changed:selected") and r == pyatspi.ROLE_PAGE_TAB
                        for t, r, _, _ in events)
                    and any(t.startswith("object:state-changed:focused") and d == 1 and n == memo_name
                            for t, _, d, n in events))
        key("ctrl+Next")
        tab_selected = wait_for(lambda: any(t.startswith("object:state-changed:selected") and r == pyatspi.ROLE_PAGE_TAB
                                            for t, r, _, _ in heard), 10)
        since = len(heard)
        memo_name = memo1.name
        key("ctrl+Prior")
        switched_back = wait_for(lambda: switched(since), 10)
        pyatspi.Registry.deregisterEventListener(listen, *kinds)
        check(tab_selected, f"Ctrl+PageDown: the new page tab is said selected (heard {heard})")
        check(switched_back, f"Ctrl+PageUp: the first tab said selected and its editor focused (heard {heard[since:]})")
        check(not any(t == "object:selection-changed" and r == pyatspi.ROLE_PAGE_TAB_LIST for t, r, _, _ in heard),
              f"Ctrl+PageDown and Ctrl+PageUp: no selection change of the tab bar (heard {heard})")
        # A page that comes to the front says it is visible, which Qt's
        # bridge does not (AtSpiEvents): a screen reader's flat review
        # skips a page it met hidden.
        check(any(t.startswith("object:state-changed:visible") and r == pyatspi.ROLE_PAGE_TAB and d == 1
                  and n.startswith("ASX-2") for t, r, d, n in heard),
              f"Ctrl+PageDown: the ASX-2 page is said visible (heard {heard})")
        # Qt 6.4 tells a focus of the tab bar too, which its Orca 43 passes
        # over; from Qt 6.8 on nothing tells it (QuietedEvents).
        if QT_VERSION >= (6, 8):
            check(not any(t.startswith("object:state-changed:focused") and r == pyatspi.ROLE_PAGE_TAB_LIST and d == 1
                          for t, r, d, _ in heard),
                  f"Ctrl+PageDown and Ctrl+PageUp: the tab bar is not said focused (heard {heard})")
        need("ASX-1's editor did not take the focus back", lambda: has_state(memo1, pyatspi.STATE_FOCUSED))

        # A missing file loaded through the open dialog: the error box is an
        # alert whose description is its message.
        missing = os.path.join(scratch, "missing.asx")
        # A key pressed while the focus is still settling can be lost: Alt+F
        # is pressed again, at most twice, and each time counted.
        for press in range(3):
            if press:
                print(f"no menu yet: Alt+F again ({press} of at most 2)", flush=True)
            key("alt+f")
            if wait_for(lambda: has_state(popup[0], pyatspi.STATE_SHOWING), 4):
                break
        else:
            sys.exit("FAIL the File menu did not open after Alt+F pressed 3 times")
        check(wait_for(keyboard_free, 5) is True, "the open File menu leaves the X keyboard to others (a screen reader's keys)")
        key("1")
        dialog = need("no open dialog", lambda: find(app, pyatspi.ROLE_DIALOG, "開く")[0])
        need("the open dialog did not become active", lambda: has_state(dialog, pyatspi.STATE_ACTIVE))
        subprocess.run(["xdotool", "type", "--delay", "15", missing], check=True)
        key("Return")
        alert = need("no alert", lambda: find(app, pyatspi.ROLE_ALERT)[0])
        message = [l.name for l in walk(alert) if l.getRole() == pyatspi.ROLE_LABEL and missing in l.name]
        print("\n".join(dump(alert)), flush=True)
        check(alert.name == title, f"the alert is named {title}")
        # A screen reader reads an alert's labels and then its description:
        # the message is in the label alone, so that it is heard once.
        check(len(message) == 1 and not alert.description, "the alert shows its message once, in its label")
        check(message[:1] and message[0].endswith("は開けません."), "the message says the file cannot be opened")
        key("Return")
        need("the alert stayed", lambda: not find(app, pyatspi.ROLE_ALERT))

        # The close item's action ends the program with exit code 0.
        close = [i for i in items if i.name == "閉じる(Z)"][0]
        try:
            close.queryAction().doAction(0)
        except Exception:  # the program may end before it answers
            pass
        try:
            code = app_process.wait(30)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, f"pressing 閉じる(Z) ended the program with exit code 0 (exit code {code})")
        app_process = None
    finally:
        if app_process is not None:
            app_process.kill()
            app_process.wait()
        launcher.terminate()
        launcher.wait()
    if failures:
        sys.exit(f"{len(failures)} checks failed")


if __name__ == "__main__":
    try:
        main()
    except SystemExit as failed:
        log = os.path.join(sys.argv[4], "app.log")
        if failed.code and os.path.exists(log):
            with open(log, errors="replace") as said:
                print("the program said:\n" + said.read(), file=sys.stderr)
        raise
