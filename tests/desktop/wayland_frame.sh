#!/bin/bash
# Runs TEST (the Wayland frame test) against a headless weston of its own.
# Skips (exit code 77), saying why, where weston or Qt's Wayland platform
# plugin is not installed (scripts/setup installs both).
# Usage: wayland_frame.sh TEST
set -euo pipefail
test_program=$1
. "$(dirname "$0")/common.sh"
skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null 2>&1 || skip "weston not found: install the Debian package weston"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
# Named libqwayland-generic.so up to Qt 6.9, libqwayland.so since.
[ -e "$plugins/platforms/libqwayland-generic.so" ] || [ -e "$plugins/platforms/libqwayland.so" ] \
    || skip "Qt's Wayland platform plugin not found: install the Debian package qt6-wayland"

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
weston --backend=headless-backend.so --socket=pellorin-test --idle-time=0 >"$scratch/weston.log" 2>&1 &
cleanup_steps+=("kill $!")
compositor_up() { [ -S "$XDG_RUNTIME_DIR/pellorin-test" ]; }
x_wait_until 20 compositor_up || fail "weston did not start: $(cat "$scratch/weston.log")"
WAYLAND_DISPLAY=pellorin-test QT_QPA_PLATFORM=wayland "$test_program"
