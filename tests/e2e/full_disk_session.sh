#!/bin/bash
# A save over a hard-linked file on a disk that fills during it, through the
# menu and the save dialog with real keys: full_disk_session.py on an X
# server, D-Bus session and AT-SPI bus of its own, under IceWM. The disk is a 16 KiB
# tmpfs of the test's own in a private mount namespace (root only; skipped
# otherwise), holding the file, its second name and a file that fills it.
# Usage: full_disk_session.sh PELLORIN PYTHON3
# Environment: PELLORIN_TITLE and PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
: "${PELLORIN_TITLE:?}" "${PELLORIN_WINDOW_TITLE:?}"
# Run again in a mount namespace of its own, told so by an argument that no
# caller gives rather than by the environment, which a caller could pass on.
if [ "${1:-}" != --in-own-mount-namespace ]; then
    if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: a tmpfs of the test's own needs root and a mount namespace of its own"
        exit 77
    fi
    exec unshare --mount --propagation private "$0" --in-own-mount-namespace "$@"
fi
shift
pellorin=$(realpath "$1") python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
need icewm icewm
need xdotool xdotool
need xprop x11-utils
need dbus-run-session dbus-daemon
need dbus-send dbus-bin
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi-bus-launcher not found: install the Debian package at-spi2-core (scripts/setup does)"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: install the Debian package python3-pyatspi (scripts/setup does)"

disk="$scratch/disk"
mkdir -p "$disk" "$scratch/home" "$scratch/run" "$scratch/tmp"
chmod 700 "$scratch/run"
mount -t tmpfs -o size=16k,mode=755 pellorin-full "$disk"
cleanup_steps+=('umount "$disk"')
[ "$(stat -f -c %T "$disk")" = tmpfs ] || fail "$disk is no tmpfs"
printf 'OLD HARDLINK CONTENT\r\n' >"$disk/hl.asx"
ln "$disk/hl.asx" "$disk/hl2.asx"
# The rest of the disk, taken.
cat /dev/zero >"$disk/fill" 2>/dev/null || true
[ "$(stat -f -c %a "$disk")" = 0 ] || fail "the disk still has room: $(df -k "$disk" | tail -n 1)"
echo "the disk: $(df -k "$disk" | tail -n 1)"

# About 17 KiB of Shift-JIS lines to load into ASX-1 and save over hl.asx.
for i in $(seq 1 400); do printf '<ref href = "mms://example/%03d.wmv"/>\r\n' "$i"; done >"$scratch/big.asx"

x_start "$scratch/xvfb.log" 1280x800 || fail "no X server"
cleanup_steps+=(x_stop)
xprop -root -spy >/dev/null 2>&1 &
cleanup_steps+=("kill $!")
timeout 150 env -i PELLORIN_PLATFORM_CHECKED="${PELLORIN_PLATFORM_CHECKED:-0}" PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CACHE_HOME="$scratch/home/.cache" LANG=ja_JP.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    PELLORIN_TITLE="$PELLORIN_TITLE" PELLORIN_WINDOW_TITLE="$PELLORIN_WINDOW_TITLE" \
    dbus-run-session -- "$python" "$here/full_disk_session.py" "$pellorin" "$scratch/big.asx" "$disk" "$scratch"
