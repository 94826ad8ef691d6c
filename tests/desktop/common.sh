# Shared by the desktop tests: failing with a reason, a scratch folder that
# goes away, the package unpacked as dpkg would place it, an X server.

. "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

need() {
    command -v "$1" >/dev/null 2>&1 || fail "$1 not found: install the Debian package $2 (scripts/setup does)"
}

scratch=$(mktemp -d)
cleanup_steps=()
cleanup() {
    local i
    for (( i=${#cleanup_steps[@]}-1; i>=0; i-- )); do eval "${cleanup_steps[i]}" || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# The one package that the build's package test made, unpacked under $root.
unpack_package() {
    local deb_dir=$1 debs
    debs=("$deb_dir"/pellorin_*.deb)
    [ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one pellorin_*.deb in $deb_dir, found: ${debs[*]}"
    deb=${debs[0]}
    root="$scratch/root"
    dpkg -x "$deb" "$root" || fail "dpkg -x $deb"
    chmod 755 "$scratch"
}

# Value of a key in the [Desktop Entry] group of a .desktop file.
desktop_key() {
    awk -v key="$2" -F= '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# An X server of its own on a free display; sets DISPLAY.
start_xvfb() {
    x_start "$scratch/xvfb.log" 1280x800 || fail "no X server"
    cleanup_steps+=(x_stop)
}

# Waits for a visible window with exactly this title; prints its id.
wait_for_window() {
    x_wait_window "$1" || fail "no window titled '$1'"
}

# run_typing_session WORK SESSION_SCRIPT: runs the session script, copied
# into WORK beside the X helper and typing_session.sh, on a D-Bus session bus of its own with
# WORK/home as its home and the packaged program as PELLORIN. Mozc refuses
# to run as root, so root hands the session to nobody; the Mozc server it
# leaves behind is stopped on leaving.
run_typing_session() {
    local work=$1 session=$2 status=0
    cp "$session" "$work/session.sh"
    cp "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh" "$(dirname "${BASH_SOURCE[0]}")/typing_session.sh" "$work/"
    local as_user=()
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody: "$work"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    chmod 700 "$work/run"
    mozc_lock="$work/home/.config/mozc/.server.lock"
    cleanup_steps+=(stop_mozc)
    timeout 120 "${as_user[@]}" env -i PELLORIN_PLATFORM_CHECKED="${PELLORIN_PLATFORM_CHECKED:-0}" PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        LANG=C.UTF-8 PELLORIN="$root/usr/bin/pellorin" WORK="$work" \
        PELLORIN_TITLE="$PELLORIN_TITLE" PELLORIN_WINDOW_TITLE="$PELLORIN_WINDOW_TITLE" \
        dbus-run-session -- bash "$work/session.sh" || status=$?
    [ "$status" = 0 ] || fail "the typing session failed ($status)"
}

# Mozc's server outlives the session; it holds its lock file open, which
# names it among all processes.
stop_mozc() {
    local fd pid
    for fd in /proc/[0-9]*/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$mozc_lock" ] || continue
        pid=${fd#/proc/}; pid=${pid%%/*}
        kill "$pid" 2>/dev/null || true
    done
}
