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
