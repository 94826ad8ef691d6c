#!/bin/bash
# The built program under a real window manager (IceWM or Openbox on a
# 1280 x 1024 screen): its fixed frame holds against every request to make
# it larger (IceWM's Alt+F11 and Alt+F10, EWMH fullscreen and maximize
# requests as a pager sends them, a double-click on the title bar), it
# minimizes and comes back at (206, 148), task bars read its icon text, and
# its file dialogs' frames stand centred across and a third of the way down
# the screen, the window manager's frame counting. Openbox gives a resizable
# dialog a frame of another height than the fixed main window (a grip bar
# below), so there only the window manager's answer places the dialog right.
# Usage: window_frame.sh PELLORIN [icewm|openbox]
# Environment: PELLORIN_WINDOW_TITLE, PELLORIN_TITLE (from CMake).
set -euo pipefail
shopt -s inherit_errexit
: "${PELLORIN_WINDOW_TITLE:?}" "${PELLORIN_TITLE:?}"
pellorin=$(realpath "$1")
wm=${2:-icewm}
. "$(dirname "$0")/common.sh"
case $wm in
icewm) need icewm icewm ;;
openbox) need openbox openbox ;;
*) fail "unknown window manager $wm" ;;
esac
need xdotool xdotool
need wmctrl wmctrl
need xprop x11-utils
need xwininfo x11-utils

screen_w=1280 screen_h=1024
x_start "$scratch/xvfb.log" "${screen_w}x${screen_h}" || fail "no X server"
cleanup_steps+=(x_stop)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
"$wm" >"$scratch/wm.log" 2>&1 &
cleanup_steps+=("kill $!")
x_wait_window_manager || fail "$wm did not start: $(cat "$scratch/wm.log")"

(cd "$scratch" && exec "$pellorin") >"$scratch/app.log" 2>&1 &
app_pid=$!
cleanup_steps+=("kill $app_pid 2>/dev/null")
passed=0
cleanup_steps+=('[ "$passed" = 1 ] || { echo "the program said:"; cat "$scratch/app.log"; } >&2')
id=$(wait_for_window "$PELLORIN_WINDOW_TITLE")
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q =; }
x_wait_until 10 framed "$id" || fail "$wm put no frame round the window"

# A window's frame as "x,y WxH": its outer edges, the window manager's
# frame (_NET_FRAME_EXTENTS) included.
frame_of() {
    local left right top bottom
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/^[^=]*= //; s/,//g')
    xwininfo -id "$1" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
        END {print x-l "," y-t " " w+l+r "x" h+t+b}'
}
states() { xprop -id "$id" _NET_WM_STATE | sed 's/^[^=]*= *//'; }
# The window is as it was, in no larger state, once the window manager and
# the program are done (a second at most).
unchanged() { [ "$(frame_of "$id")" = "$start" ] && ! states | grep -Eq 'FULLSCREEN|MAXIMIZED'; }
holds() {
    sleep 0.5
    x_wait_until 3 unchanged || fail "after $1 the window is $(frame_of "$id"), $(states); it was $start"
    echo "after $1: $(frame_of "$id")"
}

start=$(frame_of "$id")
echo "at start: $start"
[ "${start%% *}" = "206,148" ] || fail "the window's frame starts at ${start%% *}, not 206,148"
# Older task bars read only WM_ICON_NAME, which Qt leaves unset.
icon_names=$(xprop -id "$id" WM_ICON_NAME _NET_WM_ICON_NAME)
[ "$(grep -c " = \"$PELLORIN_TITLE\"\$" <<<"$icon_names")" = 2 ] || fail "icon texts: $icon_names"

xdotool windowactivate --sync "$id"
if [ "$wm" = icewm ]; then
    xdotool key --clearmodifiers alt+F11
    holds "IceWM's fullscreen key Alt+F11"
    xdotool key --clearmodifiers alt+F10
    holds "IceWM's maximize key Alt+F10"
fi
wmctrl -i -r "$id" -b add,fullscreen
holds "an EWMH fullscreen request"
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
holds "an EWMH maximize request"
read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/^[^=]*= //; s/,//g')
xdotool mousemove $((206 + 300)) $((148 + top / 2)) click --repeat 2 --delay 80 1
holds "a double-click on the title bar"

# Minimized, then restored as from the taskbar: back at its place.
xdotool windowminimize --sync "$id"
hidden() { states | grep -q HIDDEN; }
x_wait_until 5 hidden || fail "the window did not minimize: $(states)"
wmctrl -i -a "$id"
x_wait_until 5 unchanged || fail "restored, the window is $(frame_of "$id"), $(states); it was $start"
echo "minimized and restored: $(frame_of "$id")"

# Each dialog's frame: left at (screen - width) / 2, top at (screen - height) / 3.
dialog_of() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [ "$w" != "$id" ] && xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -q "\"$1\"" && framed "$w" && { echo "$w"; return 0; }
    done
    return 1
}
for item in "2 名前を付けて保存" "1 開く"; do
    key=${item%% *} title=${item#* }
    xdotool windowactivate --sync "$id"
    x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
    xdotool key "$key"
    x_wait_until 20 dialog_of "$title" || fail "no dialog titled $title showed"
    dialog=$(dialog_of "$title")
    frame=$(frame_of "$dialog")
    read -r w h < <(tr 'x' ' ' <<<"${frame#* }")
    wanted="$(( (screen_w - w) / 2 )),$(( (screen_h - h) / 3 ))"
    [ "${frame%% *}" = "$wanted" ] || fail "the dialog $title's frame $frame starts at ${frame%% *}, not $wanted"
    echo "dialog $title: frame $frame, as the rule places it"
    xdotool key Escape
    gone() { ! dialog_of "$title"; }
    x_wait_until 10 gone || fail "the dialog $title stayed"
done
passed=1
echo "1 passed, 0 failed"
