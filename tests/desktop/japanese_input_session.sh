#!/bin/bash
# The typing session of installed_japanese_input.sh, inside its own D-Bus
# session: fcitx5 with Mozc, the program, and keys as a person presses them.
# Environment: PELLORIN (the program), WORK (where files are saved), DISPLAY,
# PELLORIN_TITLE and PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
cd "$WORK"
. "$WORK/typing_session.sh"

fcitx5 --disable=wayland,waylandim >"$WORK/fcitx5.log" 2>&1 &
fcitx_pid=$!
app_pid=
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; [ -n "$fcitx_pid" ] && kill "$fcitx_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.fcitx.Fcitx5 2>/dev/null | grep -q true && break
    sleep 0.1
done

QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx "$PELLORIN" >"$WORK/app.log" 2>&1 &
app_pid=$!


# Switches Mozc on for the editor with the focus; fcitx5 answers 2 when on.
input_method_on() {
    local _
    for _ in $(seq 50); do
        fcitx5-remote -o 2>/dev/null || true
        [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && [ "$(fcitx5-remote -n 2>/dev/null)" = mozc ] && return 0
        sleep 0.2
    done
    fail "fcitx5 did not switch Mozc on ($(fcitx5-remote 2>&1) $(fcitx5-remote -n 2>&1)): $(tail -5 "$WORK/fcitx5.log")"
}
# Switches it off for the window with the focus, and waits until it is.
input_method_off() {
    local _
    sleep 0.3
    for _ in $(seq 50); do
        fcitx5-remote -c 2>/dev/null || true
        [ "$(fcitx5-remote 2>/dev/null)" = 1 ] && { sleep 0.3; [ "$(fcitx5-remote 2>/dev/null)" = 1 ] && return 0; }
        sleep 0.2
    done
    fail "fcitx5 did not switch the input method off ($(fcitx5-remote 2>&1))"
}

save_as() {
    local id=$1 item=$2 name=$3
    xdotool windowfocus --sync "$id"
    x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
    key "$item"
    window "名前を付けて保存" >/dev/null
    # Each key goes through the input method and back: typed at 15 ms a
    # key on a loaded machine, the path once came out wrong (an error box
    # instead of the file).
    xdotool type --delay 60 "$WORK/$name"
    key Return
    wait_for_saved "$name"
}

main=$(window "$PELLORIN_WINDOW_TITLE")

# ASX-1 is in front; Tab puts the focus at the start of its editor. Mozc
# turns "taitorumei" into "タイトル名" on Space; Return commits it.
key Tab
input_method_on
xdotool type --delay 80 taitorumei
sleep 0.3
key space
key Return
input_method_off

# ASX-2: Ctrl+Tab brings the page, a click below the text puts the caret
# at its end. Mozc's hiragana, with "~" as the wave dash, committed as is.
key ctrl+Tab
xdotool mousemove --window "$main" 500 300 click 1
sleep 0.3
input_method_on
xdotool type --delay 80 'douga~'
sleep 0.3
key Return
# "nihongo" is still being composed when Alt+F comes (F a moment after Alt,
# as a person presses them): it goes into the text as shown, and the menu
# opens.
xdotool type --delay 80 nihongo
sleep 0.3
xdotool keydown alt sleep 0.2 key f keyup alt
x_wait_until 4 x_menu_shown "$app_pid" || fail "Alt+F opened no menu while a word was being composed"
key Escape
input_method_off

# The typing is done; fcitx5 ends, so that the file names below reach the
# dialogs as plain keys, whatever state it would give their windows.
kill "$fcitx_pid"
wait "$fcitx_pid" 2>/dev/null || true
fcitx_pid=
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.fcitx.Fcitx5 2>/dev/null | grep -q false && break
    sleep 0.1
done
sleep 0.5

save_as "$main" 2 typed1
save_as "$main" 4 typed2

# Alt+F, Z: closes at once with exit code 0.
xdotool windowfocus --sync "$main"
x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
key z
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 0 ] || fail "exit code $code: $(cat "$WORK/app.log")"
