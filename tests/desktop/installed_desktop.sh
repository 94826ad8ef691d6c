#!/bin/bash
# Starts the packaged program, unpacked in a scratch root, by its menu
# entry's Exec line under a real window manager (IceWM, with its taskbar)
# and checks what the desktop sees: WM_CLASS matching StartupWMClass, the
# title, the icon text and icon, a fixed frame that neither the window
# manager's resize nor its maximize changes, and a close by the window
# manager that ends the program with exit code 0.
# Usage: installed_desktop.sh DEB_DIR APP_ID
# Environment: PELLORIN_TITLE and PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
: "${PELLORIN_TITLE:?}" "${PELLORIN_WINDOW_TITLE:?}"
deb_dir=$1 app_id=$2
. "$(dirname "$0")/common.sh"
need xdotool xdotool
need xprop x11-utils
need icewm icewm
need xwininfo x11-utils

unpack_package "$deb_dir"
entry="$root/usr/share/applications/$app_id.desktop"
exec_line=$(desktop_key "$entry" Exec)
wm_class=$(desktop_key "$entry" StartupWMClass)
[ -n "$wm_class" ] || fail "the menu entry has no StartupWMClass"

start_xvfb
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
icewm >"$scratch/icewm.log" 2>&1 &
wm_pid=$!
cleanup_steps+=("kill $wm_pid")
x_wait_window_manager || fail "IceWM did not start: $(cat "$scratch/icewm.log")"

# As the menu would: the Exec line, the package's bin folder on PATH.
cd "$scratch"
PATH="$root/usr/bin:$PATH" $exec_line >"$scratch/app.log" 2>&1 &
app_pid=$!
cleanup_steps+=("kill $app_pid 2>/dev/null")
id=$(wait_for_window "$PELLORIN_WINDOW_TITLE")
# The window manager takes the window over asynchronously.
managed() { xprop -id "$id" _NET_WM_ALLOWED_ACTIONS | grep -q ACTION; }
x_wait_until 5 managed || fail "IceWM did not take the window over"

prop() { xprop -id "$id" "$1" | sed 's/^[^=]*= //'; }
echo "WM_CLASS: $(prop WM_CLASS)"
# Its second part, the class, is what desktops match StartupWMClass with.
[ "$(prop WM_CLASS | sed 's/^"[^"]*", "\(.*\)"$/\1/')" = "$wm_class" ] \
    || fail "WM_CLASS $(prop WM_CLASS) does not have the class $wm_class of StartupWMClass"
[ "$(prop _NET_WM_NAME)" = "\"$PELLORIN_WINDOW_TITLE\"" ] || fail "title $(prop _NET_WM_NAME)"
[ "$(prop WM_NAME)" = "\"$PELLORIN_WINDOW_TITLE\"" ] || fail "WM_NAME $(prop WM_NAME)"
[ "$(prop _NET_WM_ICON_NAME)" = "\"$PELLORIN_TITLE\"" ] || fail "icon text $(prop _NET_WM_ICON_NAME)"
[ "$(prop WM_ICON_NAME)" = "\"$PELLORIN_TITLE\"" ] || fail "WM_ICON_NAME $(prop WM_ICON_NAME)"

# The icon: 32 x 32, as width, height and then ARGB pixels; opaque blue at
# the corner.
read -r width height first < <(xprop -id "$id" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/,//g' | awk '{print $1, $2, $3}')
[ "$width x $height" = "32 x 32" ] || fail "window icon is $width x $height"
[ "$first" = $((0xFF0000DC)) ] || fail "window icon's corner is $(printf '%08X' "$first"), not opaque blue"

# A fixed frame: the size hints allow one size, the window manager offers
# minimizing and closing but no maximizing, and neither its resize request
# nor its maximize key (Alt+F10) changes the size.
hints=$(xprop -id "$id" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$min" ] && [ "$min" = "$max" ] || fail "size hints allow resizing: $hints"
actions=$(prop _NET_WM_ALLOWED_ACTIONS)
echo "allowed actions: $actions"
for refused in _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT; do
    ! grep -q "$refused" <<<"$actions" || fail "the window manager offers $refused"
done
for offered in _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE; do
    grep -q "$offered" <<<"$actions" || fail "the window manager does not offer $offered"
done
xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '=' || fail "the window manager put no frame round the window"
size() { xwininfo -id "$id" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}'; }
before=$(size)
[ "$before" = "${min/ by /x}" ] || fail "window is $before, its hints say $min"
xdotool windowactivate --sync "$id"
# A drag of the frame's bottom right corner, as with the mouse.
read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
read -r _ right _ bottom < <(prop _NET_FRAME_EXTENTS | tr -d ,)
corner_x=$((x + ${before%x*} + right - 2)) corner_y=$((y + ${before#*x} + bottom - 2))
xdotool mousemove "$corner_x" "$corner_y"
sleep 0.3
xdotool mousedown 1
sleep 0.2
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative 20 15; sleep 0.1; done
xdotool mouseup 1
sleep 0.5
[ "$(size)" = "$before" ] || fail "dragging the frame's corner made the window $(size)"
xdotool key --clearmodifiers alt+F10
sleep 1
[ "$(size)" = "$before" ] || fail "Alt+F10 made the window $(size)"
! xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED || fail "the window is maximized: $(prop _NET_WM_STATE)"

# Closing from the window manager (its Alt+F4) ends the program at once.
xdotool key --clearmodifiers alt+F4
code=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after Alt+F4"
wait "$app_pid" || code=$?
[ "$code" = 0 ] || fail "exit code $code after Alt+F4: $(cat "$scratch/app.log")"
echo "closed by the window manager with exit code 0"
