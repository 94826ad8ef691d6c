"""The accessibility tree as the e2e scripts walk it with pyatspi, and the
waits of the scripts that read it as a screen reader's main loop does."""
import sys
import time

import pyatspi
from gi.repository import GLib


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    return [n for n in walk(root) if n.getRole() == role and (name is None or n.name == name)]


def wait_for(probe, seconds=30):
    """What probe finds once it finds something; None when time runs out."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        # What the bus said meanwhile, as a screen reader's main loop takes
        # it: the desktop learns of a program that registers so.
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def need(what, probe, seconds=30):
    found = wait_for(probe, seconds)
    if not found:
        sys.exit(f"FAIL {what}")
    return found


def application_of(pid):
    """The program of this process as the accessibility registry knows it,
    once it has registered; else None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        candidate = desktop.getChildAtIndex(i)
        if candidate is not None and candidate.get_process_id() == pid:
            return candidate
    return None
