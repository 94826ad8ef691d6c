"""Keys pressed on the test's X server by the key that gives them."""
import re
import subprocess
import sys


def keycode_of(keysym):
    """The key whose first symbol is `keysym`. xdotool presses a keysym at
    the first level of the keymap that has it, and Debian testing's keymap
    has the function keys first at a level reached with Alt: `xdotool key
    F2` would press Alt+F2 there."""
    table = subprocess.run(["xmodmap", "-pke"], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^keycode\s+(\d+) = " + re.escape(keysym) + r"\b", table, re.M)
    if not found:
        sys.exit(f"FAIL no key gives {keysym}")
    return int(found.group(1))
