# Shared by the desktop tests: failing with a reason, a scratch folder that
# goes away, the package unpacked as dpkg would place it, an X server.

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
    need Xvfb xvfb
    : >"$scratch/display"
    exec 3<>"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    local xvfb_pid=$!
    cleanup_steps+=("kill $xvfb_pid")
    local _
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    export DISPLAY=":$(head -n1 "$scratch/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Waits for a visible window with exactly this title; prints its id.
wait_for_window() {
    local id="" _
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window titled '$1'"
    echo "$id"
}
