"""The file dialogs' mouse roads, taken with a real X mouse under IceWM: a
row clicked, then the dialog's button (and はい to the replace question),
uses the file or folder of the row clicked, whatever its name's bytes.
In a folder of UTF-8 and Shift-JIS names, each is a row of the same kind:
clicked as soon as the folder shows, sorted together by each column, reached
by typing, renamed (F2) and deleted (Delete); a new folder named there is
made under its name while the dialog stays; the look-in list opens by a
click and shows the whole path of a Shift-JIS folder.
Rows and buttons are found on screen through the accessibility tree: where
each sits in its window, as AT-SPI says, and where that window is, as the
X server says. The files' bytes are compared afterwards, and a load is
judged by the editor's text as AT-SPI reads it. Where AT-SPI and the X
server place a window differently, the program believes it elsewhere than
it shows: each window clicked is checked for that, and so is the file-type
drop-down, whose list must open at its box as the screen shows it.

Runs inside a D-Bus session of its own on an X server of its own (DISPLAY).
Usage: dialog_mouse.py PELLORIN TEMPLATE_BYTES SCRATCH
  TEMPLATE_BYTES: the file that ASX-1's page saves as at start.
  SCRATCH/folder, empty, is where the scenario's files go.
Environment: PELLORIN_WINDOW_TITLE.
"""
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# Run from the source tree, which the tests leave as they found it.
sys.dont_write_bytecode = True
from atspi_tree import find
from x_keys import keycode_of

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
EDITOR = "ASX-1 のテキスト（バナーつきのエントリ）"
TITLES = {"open": "開く", "save": "名前を付けて保存"}
MENU_KEYS = {"open": "1", "save": "2"}
BUTTONS = {"open": "開く", "save": "保存"}


def page_text(text):
    """A page's text as saved: code page 932, CR LF."""
    return text.replace("\n", "\r\n").encode("cp932")


# The files of the folder, each with contents of its own; the sizes differ
# too, so that a row is known on screen by its size column. The twins are
# NEC's and IBM's codes of one character ("Ⅰ").
FILES = {
    "テスト.asx".encode(): page_text('<ASX version = "3.0">\n<Title>UTF-8 の名前</Title>\n</ASX>\n'),
    "テスト.asx".encode("cp932"): page_text('<ASX version = "3.0">\n<Title>Shift-JIS の名前のファイル</Title>\n</ASX>\n'),
    b"\x87\x54.asx": page_text('<ASX version = "3.0">\n<Title>NEC の Ⅰ</Title>\n<Abstract>一</Abstract>\n</ASX>\n'),
    b"\xfa\x4a.asx": page_text('<ASX version = "3.0">\n<Title>IBM の Ⅰ</Title>\n<Abstract>二つ目の双子</Abstract>\n'
                              '</ASX>\n'),
}
# Folders, each holding one file whose name says which folder shows.
FOLDERS = {"別".encode("cp932"): "別の中.asx", b"plain": "plain-inside.asx"}

failures = []
# Each key pressed again, by why, and how many of each the run may take: a
# menu or a dialog that a key did not open within seconds, on a machine the
# test shares, is pressed for again, but a program that loses keys fails.
# A character typed again is xdotool's: it lends a key to a character that
# no key has and takes it back at once; a program busy for that moment
# reads the key after it was taken back, as another character or none.
AGAIN = {"Alt+F": 0, "menu key": 0, "whole menu road": 0, "character": 0}
AGAIN_ALLOWED = {"Alt+F": 2, "menu key": 2, "whole menu road": 1, "character": 4}


def again(what, why):
    AGAIN[what] += 1
    print(f"note: {why}: {what} again ({AGAIN[what]} so far)", flush=True)


# Each fixed wait, by why: only where time itself is what is judged.
WAITED = []


def wait_fixed(seconds, why):
    WAITED.append(seconds)
    print(f"note: waited {seconds} s: {why}", flush=True)
    time.sleep(seconds)


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(probe, seconds=30):
    """What probe finds once it finds something; None when time runs out."""
    deadline = time.monotonic() + seconds
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def text_box_focused_by(action, what):
    """Does action, then waits until a text box has the keys, as a screen
    reader hears it: a row's name box, which no walk of the tree reaches."""
    heard = []

    def listen(event):
        if event.detail1 == 1 and event.source and event.source.getRole() == pyatspi.ROLE_TEXT:
            heard.append(event.source)
    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused")
    try:
        action()
        return need(what, lambda: heard, 10)
    finally:
        pyatspi.Registry.deregisterEventListener(listen, "object:state-changed:focused")


class Failed(Exception):
    pass


def need(what, probe, seconds=30):
    found = wait_for(probe, seconds)
    if not found:
        raise Failed(what)
    return found


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def x_active():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


def x_window(title):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                         capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def x_geometry(window):
    """Where the X server shows a window's inside: x, y, width, height."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    value = {k: int(v) for k, v in re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)",
                                              info, re.M)}
    return value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"]


def x_window_of(top):
    """The X window that shows top, a window of the accessibility tree: the
    one of its title and size."""
    size = extents(top)[2:]
    fits = [w for w in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(top.name)}$"],
                                      capture_output=True, text=True).stdout.split() if x_geometry(w)[2:] == size]
    return fits[0] if len(fits) == 1 else None


def believed_where_shown(window, top, what):
    """Checks that AT-SPI, which asks the program, places the window top
    where the X server shows it, once the window manager's word about it has
    had time to arrive."""
    agree = wait_for(lambda: x_geometry(window)[:2] == extents(top)[:2], 5)
    check(agree is True, f"{what}: the program believes it where it shows "
                         f"(X server {x_geometry(window)[:2]}, AT-SPI {extents(top)[:2]})")


placed = set()


def screen_point(top, x, y):
    """Where the point x, y of the window top, as AT-SPI says, shows on the
    X server. The first time for each window, checks that AT-SPI places the
    window where the X server shows it."""
    window = need(f"no window {top.name} of {extents(top)[2:]} on the X server", lambda: x_window_of(top))
    if (top.getRoleName(), top.name) not in placed:
        placed.add((top.getRoleName(), top.name))
        believed_where_shown(window, top, f"{top.getRoleName()} {top.name}")
    real = x_geometry(window)
    qt = extents(top)
    return real[0] + x - qt[0], real[1] + y - qt[1]


def on_screen(top, node):
    """Where node shows, x, y, width, height."""
    x, y, w, h = extents(node)
    return (*screen_point(top, x, y), w, h)


def pointer_to(x, y):
    """Moves the pointer to x, y and waits until it is there: xdotool's own
    wait waits for a move, which never comes where it already is."""
    where = subprocess.run(["xdotool", "getmouselocation"], capture_output=True, text=True, check=True).stdout
    if re.match(rf"x:{x} y:{y} ", where) is None:
        xdotool("mousemove", "--sync", str(x), str(y))


def click(top, node):
    """Clicks the middle of node, in the window top."""
    x, y, w, h = on_screen(top, node)
    if w <= 0 or h <= 0:
        raise Failed(f"{node.name!r} shows nowhere")
    pointer_to(x + w // 2, y + h // 2)
    xdotool("click", "1")


def at(folder, *names):
    """A path in folder, the names given as bytes or text."""
    return os.path.join(folder, *(os.fsdecode(n) for n in names))


def folder_state(folder):
    """Every name and file's bytes under folder."""
    state = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs:
            state[os.path.join(top, name)] = None
        for name in files:
            with open(os.path.join(top, name), "rb") as f:
                state[os.path.join(top, name)] = f.read()
    return state


def popups(program):
    """The program's windows that the window manager leaves alone: menus,
    lists that pop up."""
    found = []
    for window in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                                 capture_output=True, text=True).stdout.split():
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "Override Redirect State: yes" in info:
            found.append(window)
    return found


class Program:
    def __init__(self, pellorin, folder, scratch):
        with open(os.path.join(scratch, "app.log"), "ab") as log:
            self.process = subprocess.Popen([pellorin], cwd=folder, stdout=log, stderr=log,
                                            env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

        def registered():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(i)
                if candidate is not None and candidate.get_process_id() == self.process.pid:
                    return candidate
        self.app = need(f"the program (process {self.process.pid}) did not register with the accessibility bus",
                        registered, 60)
        # What the program says now, not what an earlier answer left.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        title = os.environ["PELLORIN_WINDOW_TITLE"]
        self.frame = need("no main window", lambda: find(self.app, pyatspi.ROLE_FRAME, title)[0], 60)
        window = self.window = need("no main window on the X server", lambda: x_window(title), 60)
        believed_where_shown(window, self.frame, "the main window")
        xdotool("windowfocus", "--sync", window)
        need("the main window did not become active", lambda: self.frame.getState().contains(pyatspi.STATE_ACTIVE))

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            code = "none within 20 s"
        check(code == 0, f"SIGTERM ended the program with exit code {code}")

    def editor_text(self):
        editor = find(self.frame, pyatspi.ROLE_TEXT, EDITOR)[0]
        return editor.queryText().getText(0, -1)

    def alerts(self):
        return [a for a in find(self.app, pyatspi.ROLE_ALERT) if showing(a)]

    def dialog(self, kind):
        found = [d for d in find(self.app, pyatspi.ROLE_DIALOG, TITLES[kind]) if showing(d)]
        return found[0] if found else None

    def menu_open(self):
        try:
            return showing(find(self.frame, pyatspi.ROLE_POPUP_MENU)[0])
        except Exception:
            return False

    def open_dialog(self, kind):
        """Alt+F, then the item's key once the menu shows. On a loaded
        machine the key can come before the menu takes it; while the menu
        stays open without it, the key is pressed again. An Alt+F pressed
        again because the menu was slow to show can close it again: where
        neither menu nor dialog shows then, and the page is as it was, the
        whole road is taken again."""
        menu = find(self.frame, pyatspi.ROLE_POPUP_MENU)[0]
        text = self.editor_text()
        # Keys go where the X server has the focus: a dialog just closed
        # hands it back to the main window a moment later.
        need("the main window did not become active", lambda: x_active() == self.window)
        for road in range(AGAIN_ALLOWED["whole menu road"] + 1):
            if road:
                again("whole menu road", f"neither the menu nor a dialog shows after {MENU_KEYS[kind]}")
            for press in range(AGAIN_ALLOWED["Alt+F"] + 1):
                if press:
                    again("Alt+F", "the File menu did not show")
                xdotool("key", "alt+f")
                if wait_for(lambda: showing(menu), 4):
                    break
            else:
                raise Failed("the File menu did not open")
            for press in range(AGAIN_ALLOWED["menu key"] + 1):
                if press:
                    again("menu key", f"the menu stayed open after {MENU_KEYS[kind]}")
                xdotool("key", MENU_KEYS[kind])
                if wait_for(lambda: self.dialog(kind) or not showing(menu), 10):
                    break
            if wait_for(lambda: self.dialog(kind) or x_window(TITLES[kind]), 15) or self.editor_text() != text:
                break
        return Dialog(self, kind)


DIALOG_SIZES = {}


class Dialog:
    def __init__(self, program, kind):
        self.program, self.kind = program, kind
        self.tree = None
        # A loaded machine's accessibility bus can hold a question for
        # most of D-Bus's 25 s.
        self.node = wait_for(lambda: program.dialog(kind), 60)
        if not self.node:
            raise Failed(f"no dialog {TITLES[kind]} (the File menu {'open' if program.menu_open() else 'closed'}, "
                         f"{'a' if x_window(TITLES[kind]) else 'no'} window {TITLES[kind]} on the X server)")
        # Each opens at the size the first one had: now and then one opened
        # half as wide again.
        first = DIALOG_SIZES.setdefault(kind, tuple(extents(self.node)[2:]))
        if wait_for(lambda: tuple(extents(self.node)[2:]) == first, 5) is not True:
            check(False, f"dialog {TITLES[kind]} opens at {tuple(extents(self.node)[2:])}, the first one at {first}")

    def click(self, node):
        click(self.node, node)

    def table(self):
        # A walk through the dialog's whole tree costs seconds: the list
        # found once is asked again while it shows.
        if not (self.tree and showing(self.tree)):
            self.tree = [t for t in find(self.node, pyatspi.ROLE_TREE) if showing(t)][0]
        return self.tree, self.tree.queryTable()

    def column(self, table, name):
        found = [c for c in range(table.nColumns) if table.getColumnHeader(c).name == name]
        if len(found) != 1:
            raise Failed(f"no column {name} among {[table.getColumnHeader(c).name for c in range(table.nColumns)]}")
        return found[0]

    def files(self):
        """The list's rows top to bottom: each name cell with the size shown
        on its line. The table's own rows: asking each cell where it shows
        costs a question on the bus for every cell."""
        _, table = self.table()
        name, size = self.column(table, "名前"), self.column(table, "サイズ")
        return [(table.getAccessibleAt(r, name), table.getAccessibleAt(r, size).name) for r in range(table.nRows)]

    def click_header(self, name, across=0.5):
        """Clicks a column's header, above its first row, across its width
        at that fraction. Qt 6.8 gives a header cell no place on the bus;
        the first row's cell has one. Two clicks at the same place in quick
        succession would make a double-click, which sorts once."""
        tree, table = self.table()
        x, _, w, _ = extents(table.getAccessibleAt(0, self.column(table, name)))
        top, first = extents(tree)[1], extents(table.getAccessibleAt(0, 0))[1]
        if first - top < 4:
            raise Failed(f"no room for the header above the first row ({top}, {first})")
        real_x, real_y = screen_point(self.node, x + int(w * across), (top + first) // 2)
        pointer_to(real_x, real_y)
        xdotool("click", "1")

    def row_of_size(self, size):
        found = [c for c, shown in self.files() if re.match(rf"{size}\D", shown)]
        return found[0] if len(found) == 1 else None

    def row_named(self, shown):
        # A name cell reads the name, and what kind of name it is after it.
        found = [c for c, _ in self.files() if c.name == shown or c.name.startswith(shown + "（")]
        return found[0] if len(found) == 1 else None

    def selected(self):
        return [c for c, _ in self.files() if c.getState().contains(pyatspi.STATE_SELECTED)]

    def button(self, label):
        found = [b for b in find(self.node, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith(label) and showing(b)]
        return found[0] if len(found) == 1 else None

    def steady(self, locate, what):
        """The row that locate finds, once it stays in its place: the list
        still moves while Qt and the dialog read the folder."""
        seen = []

        def probe():
            row = locate()
            seen.append((row.name, extents(row)) if row else None)
            return row if len(seen) >= 3 and seen[-1] and seen[-3:].count(seen[-1]) == 3 else None
        return need(what, probe, 60)

    def click_row(self, row, what):
        """Clicks row, and waits until it is the one row selected."""
        self.click(row)
        if not wait_for(lambda: [c.name for c in self.selected()] == [row.name], 10):
            raise Failed(f"{what}: {row.name!r} clicked, but {[c.name for c in self.selected()]} selected")

    def choose(self, row, what):
        """Clicks the row, then the dialog's button once it takes it."""
        self.click_row(row, what)
        button = need(f"{what}: no button {BUTTONS[self.kind]}", lambda: self.button(BUTTONS[self.kind]))
        need(f"{what}: the button {BUTTONS[self.kind]} stayed disabled",
             lambda: button.getState().contains(pyatspi.STATE_ENABLED), 10)
        self.click(button)

    def type_name(self, text, what):
        """Clicks the name field and types text in place of its own."""
        field = need(f"{what}: no name field", lambda: [t for t in find(self.node, pyatspi.ROLE_TEXT) if showing(t)][0])
        self.click(field)
        need(f"{what}: the name field took no focus", lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
        def shown():
            return field.queryText().getText(0, -1)
        # Over the name the dialog proposes.
        xdotool("key", "ctrl+a", "BackSpace")
        need(f"{what}: the name field was not emptied", lambda: shown() == "", 10)
        # xdotool types a character that no key has by lending it a key for
        # as long as its delay, and a program reads the keyboard map that
        # lent it only when it comes to the key: the key is lent for 300 ms,
        # which a loaded machine's program needs. Where the program read the
        # key after it was given back all the same, what came out wrong is
        # taken back, as a person does, and typed again.
        for i, character in enumerate(text):
            lent = [] if character.isascii() else ["--delay", "300"]
            for attempt in range(AGAIN_ALLOWED["character"] + 1):
                if attempt:
                    again("character", f"{what}: {character!r} came out as {shown()[i:]!r}")
                xdotool("type", *lent, character)
                wait_for(lambda: shown() != text[:i], 3)
                if shown() == text[:i + 1]:
                    break
                for _ in range(len(shown()) - i):
                    xdotool("key", "BackSpace")
                need(f"{what}: the name field shows {shown()!r}, not {text[:i]!r}", lambda: shown() == text[:i], 10)
            else:
                raise Failed(f"{what}: the name field shows {shown()!r}, not {text[:i + 1]!r}")

    def gone(self):
        return not self.program.dialog(self.kind) and not x_window(TITLES[self.kind])

    def rows(self):
        """The name cells top to bottom, each with the size on its line."""
        return [(c.name, size) for c, size in self.files()]

    def look_in(self):
        found = [c for c in find(self.node, pyatspi.ROLE_COMBO_BOX) if showing(c) and not c.name.endswith("(*.asx)")]
        return found[0] if len(found) == 1 else None

    def name_field(self):
        found = [t for t in find(self.node, pyatspi.ROLE_TEXT) if showing(t) and t.getState().contains(pyatspi.STATE_EDITABLE)]
        return found[-1] if found else None


def shown(name):
    try:
        return name.decode()
    except UnicodeDecodeError:
        return name.decode("cp932")


def hex_of(name):
    return " ".join(f"{b:02X}" for b in name)


def file_cases(folder, program, template):
    # Saves, by the rows that read alike. The second one runs while the
    # dialog proposes the first one's file, as after any save.
    proposed = None
    for name, what in [("テスト.asx".encode("cp932"), "the Shift-JIS テスト.asx"),
                       ("テスト.asx".encode(), "the UTF-8 テスト.asx")]:
        for other, contents in FILES.items():
            with open(at(folder, other), "wb") as f:
                f.write(contents)
        before = folder_state(folder)
        target = os.path.join(folder, os.fsdecode(name))
        case = f"save: {what}'s row clicked, then 保存"
        dialog = program.open_dialog("save")
        row = dialog.steady(lambda: dialog.row_of_size(len(FILES[name])), f"{case}: no row of size {len(FILES[name])}")
        if proposed:
            # The row shown selected is the file proposed, not its twin.
            check(wait_for(lambda: [c.name for c in dialog.selected()] == [dialog.row_of_size(len(FILES[proposed])).name],
                           10) is True,
                  f"{case}: the proposed file's row was the one selected")
        dialog.choose(row, case)
        alert = need(f"{case}: no replace question", lambda: program.alerts()[0], 20)
        question = " ".join(label.name for label in find(alert, pyatspi.ROLE_LABEL))
        # Where two names read alike, the question names the file by its bytes.
        check(hex_of(name) in question, f"{case}: the question names its bytes ({question!r})")
        yes = need(f"{case}: no はい in the question", lambda: [b for b in find(alert, pyatspi.ROLE_PUSH_BUTTON)
                                                               if b.name.startswith("はい")][0])
        click(alert, yes)
        need(f"{case}: the dialog stayed", dialog.gone)
        wait_for(lambda: folder_state(folder)[target] == template, 20)
        after = folder_state(folder)
        check(after[target] == template, f"{case}: the page's bytes went to that file")
        changed = sorted(p for p in set(before) | set(after) if p != target and before.get(p) != after.get(p))
        check(not changed, f"{case}: no other file changed {changed}")
        proposed = name

    # Loads, by each row of a file: the twins and the names that read alike.
    for name, contents in FILES.items():
        with open(at(folder, name), "wb") as f:
            f.write(contents)
    # Each row clicked; and once after typing the name that two rows read
    # as, which selects the UTF-8 one already: the click still chooses it.
    for name, typed in [*((name, None) for name in FILES), ("テスト.asx".encode(), "テスト.asx")]:
        contents = FILES[name]
        case = f"open: the row of {shown(name)} ({hex_of(name)}) clicked, then 開く"
        dialog = program.open_dialog("open")
        row = dialog.steady(lambda: dialog.row_of_size(len(contents)), f"{case}: no row of size {len(contents)}")
        if typed:
            case = f"open: {typed} typed, " + case[len("open: "):]
            dialog.type_name(typed, case)
            # The names that fit show in a popup; the first click on the row
            # only closes it. The next one, not so soon as to make a
            # double-click, is the one that counts.
            need(f"{case}: no list of the names that fit", lambda: popups(program), 10)
            dialog.click(row)
            need(f"{case}: the list of the names that fit stayed", lambda: not popups(program), 10)
            wait_fixed(1, "past the double-click time, so that the next click is one of its own")
        dialog.choose(row, case)
        need(f"{case}: the dialog stayed", dialog.gone)
        expected = contents.decode("cp932").replace("\r\n", "\n")
        check(wait_for(lambda: program.editor_text() == expected, 20) is True, f"{case}: the page shows that file")
        check(not program.alerts(), f"{case}: no message")


# The list's folder: a name of each kind, each file of its own size, and a
# Shift-JIS folder with a file in it.
LIST_FILES = {"内部.asx".encode("cp932"): 70, "テスト.asx".encode("cp932"): 74, b"a.asx": 73, "あ.asx".encode(): 76,
              b"b.asx": 71}
LIST_FOLDER = "別".encode("cp932")


def settled(dialog, before, what):
    """The rows once a click has sorted them anew: read the same twice, and
    other than before, or, where the new order happens to be the old one,
    the same for 3 s."""
    seen = []
    start = time.monotonic()

    def probe():
        rows = dialog.rows()
        seen.append(rows)
        if not rows or len(seen) < 2 or seen[-2] != rows:
            return None
        return rows if rows != before or time.monotonic() - start > 3 else None
    return need(what, probe, 30)


def sizes_of(rows):
    return [int(re.match(r"\d+", size).group()) for _, size in rows if re.match(r"\d+", size)]


def italic(cell_name):
    return "（Shift-JIS の名前の" in cell_name


def list_cases(folder, program):
    lists = os.path.join(folder, "list")
    os.mkdir(lists)
    for name, size in LIST_FILES.items():
        with open(at(lists, name), "wb") as f:
            f.write(b"x" * size)
    os.mkdir(at(lists, LIST_FOLDER))
    with open(at(lists, LIST_FOLDER, b"inside.asx"), "wb") as f:
        f.write(b"inside")
    dialog = program.open_dialog("save")
    dialog.type_name(lists + "/", "list: its path typed")
    xdotool("key", "Return")

    case = "list: an italic row clicked as soon as the folder shows"
    row = need(f"{case}: no row of size 70", lambda: dialog.row_of_size(70), 20)
    dialog.click_row(row, case)
    check(True, case)

    case = "list: sorted by each column, both ways, the italic rows among the others"
    for header in ["名前", "サイズ", "タイプ", "更新日"]:
        before = dialog.rows()
        dialog.click_header(header, 1 / 3)
        first = settled(dialog, before, f"{case}: no rows after {header}")
        dialog.click_header(header, 2 / 3)
        second = settled(dialog, first, f"{case}: no rows after {header} again")
        check([n for n, _ in second] == [n for n, _ in reversed(first)],
              f"{case}: {header} again is the order reversed ({[n for n, _ in first]} / {[n for n, _ in second]})")
        if header == "サイズ":
            sizes = sizes_of(first)
            check(sizes == sorted(sizes) or sizes == sorted(sizes, reverse=True),
                  f"{case}: by size, every file in order of its size ({sizes})")
            kinds = "".join("i" if italic(n) else "p" for n, size in first if size)
            check("ip" in kinds and "pi" in kinds, f"{case}: italic and plain rows among each other ({kinds})")
            folders = [i for i, (_, size) in enumerate(first) if not size]
            check(folders in ([0], [len(first) - 1]), f"{case}: the folder first or last ({first})")
    # Back to names ascending, as the dialog opened: the folder first.
    before = dialog.rows()
    dialog.click_header("名前")
    if settled(dialog, before, f"{case}: no rows by name")[0][1]:
        before = dialog.rows()
        dialog.click_header("名前", 2 / 3)
        settled(dialog, before, f"{case}: no rows by name again")

    case = "list: 内 typed in the list reaches the italic 内部.asx"
    dialog.click_row(need(f"{case}: no row a.asx", lambda: dialog.row_named("a.asx")), case)
    xdotool("type", "--delay", "300", "内")
    check(wait_for(lambda: [c.name for c in dialog.selected()] and dialog.selected()[0].name.startswith("内部.asx"), 10)
          is True, f"{case} ({[c.name for c in dialog.selected()]})")

    case = "list: the italic テスト.asx renamed by F2"
    dialog.click_row(need(f"{case}: no row of size 74", lambda: dialog.row_of_size(74)), case)
    text_box_focused_by(lambda: xdotool("key", str(keycode_of("F2"))), f"{case}: no box to edit the name in")
    xdotool("key", "ctrl+a")
    xdotool("type", "renamed.asx")
    xdotool("key", "Return")
    renamed = at(lists, b"renamed.asx")
    check(wait_for(lambda: os.path.exists(renamed) and os.path.getsize(renamed) == 74, 10) is True
          and not os.path.exists(at(lists, "テスト.asx".encode("cp932"))), f"{case}: renamed on disk, its bytes kept")
    check(wait_for(lambda: dialog.row_named("renamed.asx"), 10) is not None and not dialog.gone(),
          f"{case}: its row reads the new name, the dialog stays")
    field = need(f"{case}: no name field", dialog.name_field)
    check(wait_for(lambda: field.queryText().getText(0, -1) == "renamed.asx", 10) is True,
          f"{case}: the name field follows ({field.queryText().getText(0, -1)!r})")

    case = "list: the italic 内部.asx deleted by Delete, はい"
    dialog.click_row(need(f"{case}: no row of size 70", lambda: dialog.row_of_size(70)), case)
    xdotool("key", "Delete")
    alert = need(f"{case}: no question", lambda: program.alerts()[0], 20)
    click(alert, need(f"{case}: no はい", lambda: [b for b in find(alert, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith("はい")][0]))
    check(wait_for(lambda: not os.path.exists(at(lists, "内部.asx".encode("cp932"))), 10) is True, f"{case}: gone from disk")
    check(wait_for(lambda: dialog.row_of_size(70) is None, 10) is True and not dialog.gone(), f"{case}: its row gone, the dialog stays")
    check(wait_for(lambda: field.queryText().getText(0, -1) == "", 10) is True,
          f"{case}: the name field no longer names it ({field.queryText().getText(0, -1)!r})")

    case = "list: a new folder named sub3"
    new = need(f"{case}: no new folder button", lambda: [b for b in find(dialog.node, pyatspi.ROLE_PUSH_BUTTON)
                                                        if "新しいフォルダ" in b.name and showing(b)][0])
    text_box_focused_by(lambda: dialog.click(new), f"{case}: the new folder's name not opened for editing")
    need(f"{case}: no new folder made", lambda: [n for n in os.listdir(lists) if n.startswith("新しいフォルダ")], 10)
    xdotool("type", "sub3")
    xdotool("key", "Return")
    check(wait_for(lambda: os.path.isdir(os.path.join(lists, "sub3")), 10) is True
          and not [n for n in os.listdir(lists) if n.startswith("新しいフォルダ")], f"{case}: made under its name ({os.listdir(lists)})")
    check(wait_for(lambda: dialog.row_of_size(73), 10) is not None, f"{case}: the dialog still shows the folder it was in")
    dialog.type_name("x.asx", case)
    xdotool("key", "Return")
    need(f"{case}: the dialog stayed after x.asx and Return", dialog.gone, 20)
    check(wait_for(lambda: os.path.exists(os.path.join(lists, "x.asx")), 10) is True and not program.alerts(),
          f"{case}: x.asx saved in the folder shown, nothing said")

    case = "list: the look-in list clicked"
    dialog = program.open_dialog("open")
    look_in = need(f"{case}: no look-in list", dialog.look_in)
    check(look_in.name == lists, f"{case}: it shows the whole path ({look_in.name!r})")
    dialog.click(look_in)
    opened = wait_for(lambda: popups(program), 5)
    wait_fixed(1, "the look-in list, open, is not closed again soon after")
    check(bool(opened) and bool(popups(program)), f"{case}: its list opened and stayed open")
    xdotool("key", "Escape")
    need(f"{case}: the list stayed after Escape", lambda: not popups(program), 10)
    case = "list: the Shift-JIS folder 別 entered"
    row = dialog.steady(lambda: dialog.row_named("別"), f"{case}: no row 別")
    x, y, w, h = on_screen(dialog.node, row)
    pointer_to(x + w // 2, y + h // 2)
    xdotool("click", "--repeat", "2", "--delay", "80", "1")
    need(f"{case}: not entered", lambda: dialog.row_named("inside.asx"), 20)
    check(wait_for(lambda: dialog.look_in() and dialog.look_in().name == lists + "/別", 10) is True,
          f"{case}: the look-in list shows its whole path ({dialog.look_in().name if dialog.look_in() else None!r})")
    dialog.click(need(f"{case}: no キャンセル", lambda: dialog.button("キャンセル")))
    need(f"{case}: the dialog stayed after キャンセル", dialog.gone)


def drag(start, end):
    """Presses the first button at start, moves as a hand does, past the
    drag distance, and lets go at end."""
    pointer_to(*start)
    xdotool("mousedown", "1")
    for step in range(1, 5):
        xdotool("mousemove", str(start[0] + 5 * step), str(start[1]))
    for step in range(1, 9):
        xdotool("mousemove", str(start[0] + (end[0] - start[0]) * step // 8),
                str(start[1] + (end[1] - start[1]) * step // 8))
    pointer_to(*end)
    xdotool("mouseup", "1")


def places_case(folder, program):
    """The Shift-JIS folder's row dragged onto the sidebar, the new place
    clicked, then taken away by its menu."""
    case = "places: the row of 別 dragged onto the sidebar"
    lists = os.path.join(folder, "list")
    dialog = program.open_dialog("open")
    dialog.type_name(lists + "/", f"{case}: its folder's path typed")
    xdotool("key", "Return")
    row = dialog.steady(lambda: dialog.row_named("別"), f"{case}: no row 別")
    sidebar = need(f"{case}: no sidebar", lambda: [s for s in find(dialog.node, pyatspi.ROLE_LIST) if showing(s)][0])

    def places():
        return [p for p in find(sidebar, pyatspi.ROLE_LIST_ITEM) if showing(p)]
    before = [p.name for p in places()]
    x, y, w, h = on_screen(dialog.node, row)
    sx, sy, sw, sh = on_screen(dialog.node, sidebar)
    drag((x + min(w // 4, 30), y + h // 2), (sx + sw // 2, sy + sh - 10))
    place = need(f"{case}: no new place (the sidebar holds {before})",
                 lambda: [p for p in places() if p.name == "別" and "別" not in before][0], 10)
    check(True, f"{case}: the sidebar gained 別 after {before}")

    case = "places: the new place 別 clicked"
    dialog.click(place)
    check(wait_for(lambda: dialog.row_named("inside.asx"), 20) is not None
          and wait_for(lambda: dialog.look_in() and dialog.look_in().name == lists + "/別", 10) is True,
          f"{case}: its folder shown ({dialog.look_in().name if dialog.look_in() else None!r})")

    case = "places: 別 taken away by its menu's 削除"
    x, y, w, h = on_screen(dialog.node, place)
    pointer_to(x + w // 2, y + h // 2)
    xdotool("click", "3")
    # The menu holds 削除 alone. No walk of the accessibility tree reaches
    # a menu that pops up (Qt leaves popups out of the program's windows):
    # its one item is the middle of the X window that shows it.
    window = need(f"{case}: no menu", lambda: popups(program)[0], 10)
    mx, my, mw, mh = x_geometry(window)
    pointer_to(mx + mw // 2, my + mh // 2)
    xdotool("click", "1")
    check(wait_for(lambda: "別" not in [p.name for p in places()], 10) is True,
          f"{case}: gone from the sidebar ({[p.name for p in places()]})")
    dialog.click(need(f"{case}: no キャンセル", lambda: dialog.button("キャンセル")))
    need(f"{case}: the dialog stayed after キャンセル", dialog.gone)


def drop_down_case(program, kind):
    """The file-type drop-down clicked: its list opens right below its box,
    or right above it, where the screen shows the box."""
    case = f"{kind}: the file-type drop-down clicked"
    dialog = program.open_dialog(kind)
    box = need(f"{case}: no file-type drop-down", lambda: [c for c in find(dialog.node, pyatspi.ROLE_COMBO_BOX)
                                                          if showing(c) and c.name.endswith("(*.asx)")][0])
    dialog.click(box)
    lists = need(f"{case}: no list opened", lambda: popups(program), 10)
    x, y, w, h = on_screen(dialog.node, box)
    shown = x_geometry(lists[0])
    # Qt lets the list overlap the box's edge by a pixel.
    below = y + h - 1 <= shown[1] <= y + h
    above = y - 1 <= shown[1] + shown[3] <= y
    check(len(lists) == 1 and shown[0] == x and (below or above),
          f"{case}: the list shows at {shown}, at the box's edge (the box shows at {(x, y, w, h)})")
    xdotool("key", "Escape")
    need(f"{case}: the list stayed after Escape", lambda: not popups(program), 10)
    dialog.click(need(f"{case}: no キャンセル", lambda: dialog.button("キャンセル")))
    need(f"{case}: the dialog stayed after キャンセル", dialog.gone)


def folder_case(folder, program, kind, name):
    """A folder's row clicked, then the button, while the name field holds a
    file's name: the dialog enters the folder, and makes nothing."""
    inside = FOLDERS[name]
    case = f"{kind}: the folder {name.decode('cp932')} ({hex_of(name)}) clicked, then {BUTTONS[kind]}"
    before = folder_state(folder)
    dialog = program.open_dialog(kind)
    dialog.type_name("plain1.asx", case)
    row = dialog.steady(lambda: dialog.row_named(name.decode("cp932")), f"{case}: no row {name.decode('cp932')}")
    dialog.click_row(row, case)
    # Qt's save dialog offers 開く for a folder.
    button = need(f"{case}: no button", lambda: dialog.button(BUTTONS[kind]) or dialog.button("開く"))
    need(f"{case}: the button stayed disabled", lambda: button.getState().contains(pyatspi.STATE_ENABLED), 10)
    dialog.click(button)
    entered = wait_for(lambda: dialog.row_named(inside), 20)
    check(entered is not None, f"{case}: the dialog shows what the folder holds ({inside})")
    check(not program.alerts(), f"{case}: no message")
    check(folder_state(folder) == before, f"{case}: no file made")
    cancel = need(f"{case}: no キャンセル", lambda: dialog.button("キャンセル"))
    dialog.click(cancel)
    need(f"{case}: the dialog stayed after キャンセル", dialog.gone)
    check(not program.alerts() and folder_state(folder) == before, f"{case}: still nothing made or said after キャンセル")


def main():
    pellorin, template_path, scratch = sys.argv[1:4]
    # On a tmpfs only the roads that list a folder: the rest does not read
    # the file system's order.
    listing_only = sys.argv[4:] == ["tmpfs"]
    with open(template_path, "rb") as f:
        template = f.read()
    folder = os.path.join(scratch, "folder")
    for name, contents in FILES.items():
        with open(at(folder, name), "wb") as f:
            f.write(contents)
    for name, inside in FOLDERS.items():
        os.mkdir(at(folder, name))
        with open(at(folder, name, inside), "wb") as f:
            f.write(page_text("<ASX version = \"3.0\">\n</ASX>\n"))

    helpers = []
    program = None

    def spawn(name, argv):
        log = open(os.path.join(scratch, name + ".log"), "wb")
        helpers.append(subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT))

    try:
        spawn("bus", [BUS_LAUNCHER, "--launch-immediately"])
        # Asking the bus for its name before the launcher owns it would start
        # a second launcher.
        need("the accessibility bus did not start", lambda: "true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True, text=True).stdout)
        spawn("icewm", ["icewm"])
        need("IceWM did not start", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)

        program = Program(pellorin, folder, scratch)
        for kind in [] if listing_only else ["open", "save"]:
            drop_down_case(program, kind)
        file_cases(folder, program, template)
        program.end()
        # Each from a fresh start: a dialog opens where the last one was.
        for kind in ["save", "open"]:
            for name in FOLDERS:
                program = Program(pellorin, folder, scratch)
                folder_case(folder, program, kind, name)
                program.end()
        if not listing_only:
            program = Program(pellorin, folder, scratch)
            list_cases(folder, program)
            places_case(folder, program)
            program.end()
        program = None
    except Failed as failure:
        check(False, str(failure))
    finally:
        if program is not None and program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        for helper in reversed(helpers):
            helper.terminate()
            helper.wait()
    print("pressed or typed again: " + ", ".join(f"{what} {n} (at most {AGAIN_ALLOWED[what]})"
                                              for what, n in AGAIN.items()), flush=True)
    print(f"fixed waits: {len(WAITED)}, {sum(WAITED)} s in all", flush=True)
    for what, n in AGAIN.items():
        check(n <= AGAIN_ALLOWED[what], f"{what} pressed again {n} times, at most {AGAIN_ALLOWED[what]}")
    if failures:
        sys.exit(f"{len(failures)} failed")
    print("passed", flush=True)


if __name__ == "__main__":
    main()
