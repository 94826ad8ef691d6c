#!/bin/bash
# The typing session of installed_japanese_input_ibus.sh, inside its own
# D-Bus session: ibus with Mozc, the program, and keys as a person presses
# them.
# Environment: PELLORIN (the program), WORK (where files are saved), DISPLAY,
# PELLORIN_TITLE and PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
cd "$WORK"
. "$WORK/typing_session.sh"

ibus-daemon --panel=disable --emoji-extension=disable --replace >"$WORK/ibus.log" 2>&1 &
ibus_pid=$!
app_pid=
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; kill "$ibus_pid" 2>/dev/null' EXIT
x_wait_until 20 ibus address || fail "ibus did not start: $(cat "$WORK/ibus.log")"

# ibus has one engine for every window; it is Mozc while typing Japanese,
# plain keys while typing a file name.
engine() {
    local _
    for _ in $(seq 50); do
        ibus engine "$1" >/dev/null 2>&1 || true
        [ "$(ibus engine 2>/dev/null)" = "$1" ] && { sleep 0.3; return 0; }
        sleep 0.2
    done
    fail "ibus did not switch to $1 ($(ibus engine 2>&1)): $(tail -5 "$WORK/ibus.log")"
}
engine mozc-jp

QT_IM_MODULE=ibus "$PELLORIN" >"$WORK/app.log" 2>&1 &
app_pid=$!


# Alt, then F a moment later, as a person presses them, while a word is
# being composed: the menu opens at once.
alt_f_while_composing() {
    xdotool keydown alt sleep 0.2 key f keyup alt
    x_wait_until 4 x_menu_shown "$app_pid" || fail "Alt+F opened no menu while a word was being composed"
}

# With the File menu open: the item for ASX-1's save; the name typed as
# plain keys.
save_as() {
    local name=$1
    key 2
    window "名前を付けて保存" >/dev/null
    engine xkb:us::eng
    # Each key goes through the input method and back: typed at 15 ms a
    # key on a loaded machine, the path once came out wrong (an error box
    # instead of the file).
    xdotool type --delay 60 "$WORK/$name"
    key Return
    wait_for_saved "$name"
}

main=$(window "$PELLORIN_WINDOW_TITLE")

# ASX-1 is in front; Tab puts the focus at the start of its editor. Mozc
# turns "nihongo" into にほんご, Space into 日本語, Return commits it.
key Tab
xdotool type --delay 80 nihongo
sleep 0.3
key space
key Return
x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
save_as typed1

# にほんご is being composed when Alt+F comes: it goes into the text as
# shown, and the menu opens.
xdotool windowfocus --sync "$main"
engine mozc-jp
xdotool type --delay 80 nihongo
sleep 0.5
alt_f_while_composing
save_as typed2

# Alt+F, Z: closes at once with exit code 0.
xdotool windowfocus --sync "$main"
x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
key z
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 0 ] || fail "exit code $code: $(cat "$WORK/app.log")"
