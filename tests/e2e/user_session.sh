#!/bin/bash
# Runs the built program in a real X server and uses it as a person would,
# with key events only: save ASX-1 under a name typed without extension,
# load a file with LF line breaks into the hidden page ASX-2, and check
# what reached the disk.
# Usage: user_session.sh PELLORIN PRINT_TEMPLATE
# Environment: PELLORIN_TITLE and PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
# A failure inside $(...) ends the script too, not only that subshell.
shopt -s inherit_errexit
: "${PELLORIN_TITLE:?}" "${PELLORIN_WINDOW_TITLE:?}"
pellorin=$1
print_template=$2

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
work=$scratch
need xdotool xdotool
need xwininfo x11-utils
need xprop x11-utils
start_xvfb
app_pid=
cleanup_steps+=('[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null')
passed=0
cleanup_steps+=('[ "$passed" = 1 ] || { echo "the program said:"; cat "$work/app.log"; } >&2')

step() { printf '%s %s\n' "$(date +%s.%N | cut -c1-14)" "$*"; }
# X delivers keys in order, so a key needs no wait of its own; only a window
# that the keys open or close is waited for.
key() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 15 "$1"; }

# Waits until a window with this exact title shows, and gives it the focus.
focus_window() {
    local id
    id=$(wait_for_window "$1")
    xdotool windowfocus --sync "$id"
    echo "$id"
}

# Alt+F, then the item's key once the menu shows.
file_menu() {
    x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
    key "$1"
}

file_written() { [ -s "$1" ]; }
wait_for_file() { x_wait_until 20 file_written "$1" || fail "$1 was not written"; }

cd "$work"
started=$(date +%s%N)
step "start"
"$pellorin" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(focus_window "$PELLORIN_WINDOW_TITLE")
step "window shown after $(( ($(date +%s%N) - started) / 1000000 )) ms"

geometry=$(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}')
[ "$geometry" = "206,148" ] || fail "window at $geometry, not 206,148"
[ "$(xprop -id "$main" WM_ICON_NAME _NET_WM_ICON_NAME | grep -c "$PELLORIN_TITLE")" -ge 1 ] || fail "icon text"

# Alt+F, 2: save ASX-1 under a name typed without extension.
file_menu 2
focus_window "名前を付けて保存" >/dev/null
type_text "$work/banner"
key Return
wait_for_file "$work/banner.asx"
"$print_template" banner >"$work/expected-banner"
cmp "$work/banner.asx" "$work/expected-banner" || fail "saved banner differs"
[ "$(stat -c %s "$work/banner.asx")" = 421 ] || fail "saved banner is not 421 bytes"
step "ASX-1 saved: 421 bytes, identical"

# Alt+F, 3: load a file with LF line breaks into ASX-2, which stays hidden.
printf '<ASX version = "3.0">\n<Entry>\n</Entry>\n</ASX>\n' >"$work/lf.asx"
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
file_menu 3
focus_window "開く" >/dev/null
type_text "$work/lf.asx"
key Return
x_wait_gone "開く" || fail "the open dialog stayed"
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null

# The page in front is still ASX-1: Tab puts the focus in its editor, and
# what is typed there goes into ASX-1's file.
key Tab
type_text "X"
file_menu 2
focus_window "名前を付けて保存" >/dev/null
type_text "$work/front"
key Return
wait_for_file "$work/front.asx"
{ printf 'X'; cat "$work/expected-banner"; } | cmp - "$work/front.asx" || fail "ASX-1 was not in front"

# A load into ASX-1 is one step of its editor's undo: Ctrl+Z brings back
# what was typed, byte for byte, and Ctrl+Y the loaded text.
save_asx1() {
    focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
    file_menu 2
    focus_window "名前を付けて保存" >/dev/null
    type_text "$work/$1"
    key Return
    wait_for_file "$work/$1.asx"
}
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
file_menu 1
focus_window "開く" >/dev/null
type_text "$work/lf.asx"
key Return
x_wait_gone "開く" || fail "the open dialog stayed"
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
key ctrl+z
save_asx1 undone
cmp "$work/front.asx" "$work/undone.asx" || fail "Ctrl+Z did not bring back the text before the load"
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
key ctrl+y
save_asx1 redone
printf '<ASX version = "3.0">\r\n<Entry>\r\n</Entry>\r\n</ASX>\r\n' | cmp - "$work/redone.asx" || fail "Ctrl+Y did not load again"
step "a load into ASX-1 undone by Ctrl+Z and redone by Ctrl+Y"

# And ASX-2 holds the loaded text with CR LF breaks.
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
file_menu 4
focus_window "名前を付けて保存" >/dev/null
type_text "$work/loaded"
key Return
wait_for_file "$work/loaded.asx"
printf '<ASX version = "3.0">\r\n<Entry>\r\n</Entry>\r\n</ASX>\r\n' | cmp - "$work/loaded.asx" || fail "ASX-2 did not get the loaded text"
step "LF file loaded into hidden ASX-2 with CR LF breaks; ASX-1 stayed in front"

# Alt+F, Z closes at once with exit code 0, unsaved text and all.
focus_window "$PELLORIN_WINDOW_TITLE" >/dev/null
file_menu z
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 0 ] || fail "exit code $code"
step "closed with exit code 0 after $(( ($(date +%s%N) - started) / 1000000 )) ms"
passed=1
echo "1 passed, 0 failed"
