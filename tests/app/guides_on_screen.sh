#!/bin/bash
# Runs the on-screen test of the guide labels in an X server of its own,
# at the scale that a desktop sets with Xft.dpi; further NAME=VALUE
# arguments (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) go to the test.
# Usage: guides_on_screen.sh TEST DPI [NAME=VALUE...]
set -euo pipefail
test_program=$1
dpi=$2
shift 2
. "$(dirname "$0")/../support/xserver.sh"
x_need Xvfb xrdb
work=$(mktemp -d)
trap 'x_stop; rm -rf "$work"' EXIT
# Room for the window at 206, 148 at two and a quarter times its size.
x_start "$work/xvfb.log" 1920x1200
echo "Xft.dpi: $dpi" | xrdb -merge
cd "$work"
env QT_QPA_PLATFORM=xcb "$@" "$test_program"
