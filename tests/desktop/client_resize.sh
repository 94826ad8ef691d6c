#!/bin/bash
# The built program's fixed size against other programs' resize requests,
# under IceWM and with no window manager at all: `xdotool windowsize` (a
# configure request on the window itself) and, where a window manager
# answers it, `wmctrl -e` (an EWMH move-and-resize) leave the window its
# size, measured on the X server; a move stays where it was put.
# Usage: client_resize.sh PELLORIN icewm|none
# Environment: PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
shopt -s inherit_errexit
: "${PELLORIN_WINDOW_TITLE:?}"
pellorin=$(realpath "$1")
manager=$2
. "$(dirname "$0")/common.sh"
need xdotool xdotool
need xwininfo x11-utils

x_start "$scratch/xvfb.log" 1280x1024 || fail "no X server"
cleanup_steps+=(x_stop)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
case $manager in
icewm)
    need icewm icewm
    need wmctrl wmctrl
    icewm >"$scratch/icewm.log" 2>&1 &
    cleanup_steps+=("kill $!")
    x_wait_window_manager || fail "IceWM did not start: $(cat "$scratch/icewm.log")" ;;
none) ;;
*) fail "no such window manager case: $manager" ;;
esac

(cd "$scratch" && exec "$pellorin") >"$scratch/app.log" 2>&1 &
app_pid=$!
cleanup_steps+=("kill $app_pid 2>/dev/null")
passed=0
cleanup_steps+=('[ "$passed" = 1 ] || { echo "the program said:"; cat "$scratch/app.log"; } >&2')
id=$(wait_for_window "$PELLORIN_WINDOW_TITLE")

# The window as the X server has it: "x,y WxH", its own edges.
geometry() {
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x "," y " " w "x" h}'
}
size() { local g; g=$(geometry); echo "${g#* }"; }
sleep 1 # the window manager's placing done
start=$(geometry)
fixed=${start#* }
echo "at start: $start"
[ "$fixed" != "900x700" ] || fail "the window starts as large as the requests below"

# After a request: the fixed size again, once the program has answered (a
# second at most), and still a moment later.
keeps_size() { [ "$(size)" = "$fixed" ]; }
holds() {
    sleep 0.5
    x_wait_until 3 keeps_size || fail "after $1 the window is $(geometry); it was $fixed"
    sleep 0.5
    keeps_size || fail "after $1 the window became $(geometry); it was $fixed"
    echo "after $1: $(geometry)"
}

xdotool windowsize "$id" 900 700
holds "xdotool windowsize $id 900 700"
xdotool windowsize "$id" 300 200
holds "xdotool windowsize $id 300 200"

# A move is no resize: the window goes where it is sent and keeps its size.
before=$(geometry)
xdotool windowmove "$id" 300 250
moved() { [ "$(geometry)" != "$before" ]; }
x_wait_until 3 moved || fail "xdotool windowmove did not move the window: $(geometry)"
holds "xdotool windowmove $id 300 250"

if [ "$manager" = icewm ]; then
    before=$(geometry)
    wmctrl -i -r "$id" -e 0,100,100,900,700
    x_wait_until 3 moved || fail "wmctrl -e did not move the window: $(geometry)"
    holds "wmctrl -e 0,100,100,900,700"
    [ "$(geometry)" != "$before" ] || fail "the move of wmctrl -e was undone"
fi
kill -0 "$app_pid" || fail "the program ended"
passed=1
echo "1 passed, 0 failed"
