#!/bin/bash
# Japanese typed through ibus with Mozc (reached by Qt's own ibus front end)
# into the packaged program, saved through the menu: the files hold what was
# typed as code page 932 and the template's bytes, also when a word is still
# being composed as Alt+F opens the menu.
# Usage: installed_japanese_input_ibus.sh DEB_DIR PRINT_TEMPLATE
set -euo pipefail
deb_dir=$1 print_template=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
need xdotool xdotool
need ibus-daemon ibus
need dbus-run-session dbus-daemon
[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ] || fail "Mozc for ibus not found: install the Debian package ibus-mozc (scripts/setup does)"
ls /usr/lib/*/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so >/dev/null 2>&1 \
    || fail "Qt's ibus front end not found: install the Debian package libqt6gui6"

unpack_package "$deb_dir"
start_xvfb

# The session runs in a home of its own, where Mozc starts in hiragana.
# Mozc refuses to run as root, so root hands it to nobody.
work="$scratch/work"
mkdir -p "$work/home/.config/mozc" "$work/run"
cat >"$work/home/.config/mozc/ibus_config.textproto" <<'CONFIG'
engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: True
CONFIG
run_typing_session "$work" "$here/japanese_input_ibus_session.sh"

# ASX-1: "日本語" typed at the start, then "にほんご" left composing when
# Alt+F came. Code page 932: 日 93FA, 本 967B, 語 8CEA; に 82C9, ほ 82D9,
# ん 82F1, ご 82B2.
{ printf '\x93\xfa\x96\x7b\x8c\xea'; "$print_template" banner; } >"$scratch/expected1"
{ printf '\x93\xfa\x96\x7b\x8c\xea\x82\xc9\x82\xd9\x82\xf1\x82\xb2'; "$print_template" banner; } >"$scratch/expected2"
cmp "$scratch/expected1" "$work/typed1.asx" || fail "typed1 saved $(od -An -tx1 -N16 "$work/typed1.asx")"
cmp "$scratch/expected2" "$work/typed2.asx" || fail "typed2 saved $(od -An -tx1 -N24 "$work/typed2.asx")"
echo "Japanese typed through ibus and Mozc saved as code page 932, the word in composition at Alt+F included"
