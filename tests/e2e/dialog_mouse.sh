#!/bin/bash
# Runs dialog_mouse.py under IceWM on an X server of its own, in a D-Bus
# session of its own, with a home of its own and the Japanese locale.
# With "tmpfs", the roads that list a folder run again with the folder on a
# tmpfs of the test's own, mounted in a private mount namespace (root only;
# skipped otherwise): a tmpfs gives its names newest first, where ext4 gives
# them in another order (Qt 6.8's own listing stopped there at the first
# name that is no UTF-8).
# Usage: dialog_mouse.sh PELLORIN PRINT_TEMPLATE PYTHON3 [tmpfs]
# Environment: PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
: "${PELLORIN_WINDOW_TITLE:?}"
pellorin=$(realpath "$1") print_template=$2 python=$3 filesystem=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
need icewm icewm
need xdotool xdotool
need xwininfo x11-utils
need xprop x11-utils
need dbus-run-session dbus-daemon
need dbus-send dbus-bin
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi-bus-launcher not found: install the Debian package at-spi2-core (scripts/setup does)"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: install the Debian package python3-pyatspi (scripts/setup does)"
locale -a | grep -qi '^ja_JP\.utf-\?8$' || fail "no ja_JP.UTF-8 locale: install the Debian package locales and generate it (scripts/setup does)"

# A mount namespace of its own needs root, and / a mount point (not so in a
# plain chroot).
in_folder_fs=()
if [ "$filesystem" = tmpfs ]; then
    if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: the folder on a tmpfs of its own needs root and a mount namespace of its own"
        exit 77
    fi
    in_folder_fs=(unshare --mount --propagation private sh -c
        'mount -t tmpfs -o size=16m,mode=755 pellorin-test "$0" && [ "$(stat -f -c %T "$0")" = tmpfs ] &&
         echo "the folder is a tmpfs of its own" && exec "$@"'
        "$scratch/folder")
elif [ -n "$filesystem" ]; then
    fail "unknown folder kind $filesystem"
fi

"$print_template" banner >"$scratch/banner.asx"
x_start "$scratch/xvfb.log" 1280x1024 || fail "no X server"
cleanup_steps+=(x_stop)
# The X server starts anew, refusing clients meanwhile, whenever its last
# client leaves; a client that stays keeps it up.
xprop -root -spy >/dev/null 2>&1 &
cleanup_steps+=("kill $!")
mkdir -p "$scratch/home" "$scratch/run" "$scratch/tmp" "$scratch/folder"
chmod 700 "$scratch/run"
status=0
timeout 300 "${in_folder_fs[@]}" env -i PELLORIN_PLATFORM_CHECKED="${PELLORIN_PLATFORM_CHECKED:-0}" PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CACHE_HOME="$scratch/home/.cache" LANG=ja_JP.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    PELLORIN_WINDOW_TITLE="$PELLORIN_WINDOW_TITLE" \
    dbus-run-session -- "$python" -u "$here/dialog_mouse.py" "$pellorin" "$scratch/banner.asx" "$scratch" ${filesystem:+"$filesystem"} || status=$?
[ "$status" = 0 ] || { echo "the program said:"; cat "$scratch/app.log"; } >&2
exit "$status"
