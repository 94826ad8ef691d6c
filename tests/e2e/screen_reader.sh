#!/bin/bash
# Runs screen_reader.py on an X server and in a D-Bus session of its own.
# Usage: screen_reader.sh PELLORIN PRINT_TEMPLATE PYTHON3
# Environment: PELLORIN_TITLE, PELLORIN_WINDOW_TITLE and PELLORIN_QT_VERSION (from CMake).
set -euo pipefail
: "${PELLORIN_TITLE:?}" "${PELLORIN_WINDOW_TITLE:?}" "${PELLORIN_QT_VERSION:?}"
pellorin=$1 print_template=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
need xdotool xdotool
need xprop x11-utils
need dbus-run-session dbus-daemon
need dbus-send dbus-bin
[ -x /usr/libexec/at-spi-bus-launcher ] && [ -x /usr/libexec/at-spi2-registryd ] \
    || fail "the AT-SPI bus launcher and registry not found: install the Debian package at-spi2-core (scripts/setup does)"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: install the Debian package python3-pyatspi (scripts/setup does)"

"$print_template" banner >"$scratch/banner.txt"
"$print_template" nobanner >"$scratch/nobanner.txt"
start_xvfb
# The X server starts anew, refusing clients meanwhile, whenever its last
# client leaves, which happens early in the session; a client that stays
# keeps it up.
xprop -root -spy >/dev/null 2>&1 &
cleanup_steps+=("kill $!")
timeout 150 dbus-run-session -- "$python" "$here/screen_reader.py" \
    "$pellorin" "$scratch/banner.txt" "$scratch/nobanner.txt" "$scratch"
