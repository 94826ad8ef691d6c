# Shared by the typing sessions of the input-method tests, which run as
# another user from a copy in $WORK: the X helper, failing with what the
# screen shows, waiting for a window, and keys as a person presses them.
. "$WORK/xserver.sh"

fail() {
    echo "FAIL: $*" >&2
    echo "windows shown:" >&2
    local w
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w" >&2 || true; done
    echo "(a window titled $PELLORIN_TITLE is an error box)" >&2
    echo "the program said: $(cat "$WORK/app.log" 2>/dev/null)" >&2
    exit 1
}

# Waits for a visible window with exactly this title, focuses it and
# prints its id.
window() {
    local id
    id=$(x_wait_window "$1") || fail "no window titled '$1'"
    xdotool windowfocus --sync "$id"
    echo "$id"
}

key() { xdotool key --delay 60 "$@"; sleep 0.3; }

# Waits until the save that was just confirmed has written $WORK/NAME.asx.
wait_for_saved() {
    local _
    for _ in $(seq 100); do [ -s "$WORK/$1.asx" ] && return 0; sleep 0.1; done
    fail "$1.asx was not written"
}
