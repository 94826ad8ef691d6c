#!/bin/bash
# Japanese typed through a real input method (fcitx5 with Mozc, reached by
# Qt's fcitx5 front end) into both editors of the packaged program, saved
# through the menu: the files hold the template's bytes and what was typed
# as code page 932.
# Usage: installed_japanese_input.sh DEB_DIR PRINT_TEMPLATE
set -euo pipefail
deb_dir=$1 print_template=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
need xdotool xdotool
need fcitx5 fcitx5
need fcitx5-remote fcitx5
need dbus-run-session dbus-daemon
[ -x /usr/lib/mozc/mozc_server ] || fail "Mozc not found: install the Debian package fcitx5-mozc (scripts/setup does)"
ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so >/dev/null 2>&1 \
    || fail "Qt's fcitx5 front end not found: install the Debian package fcitx5-frontend-qt6 (scripts/setup does)"

unpack_package "$deb_dir"
start_xvfb

# The session runs in a home of its own. Mozc refuses to run as root, so
# root hands it to nobody.
work="$scratch/work"
mkdir -p "$work/home/.config/fcitx5" "$work/run"
cat >"$work/home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
# fcitx5 would set the X keyboard layout anew whenever a window takes the
# focus; keys typed meanwhile would come out as other characters.
mkdir -p "$work/home/.config/fcitx5/conf"
printf '%s\n' AlwaysSetToGroupLayout=False >"$work/home/.config/fcitx5/conf/xcb.conf"
run_typing_session "$work" "$here/japanese_input_session.sh"

# ASX-1: "タイトル名" typed at the start; ASX-2: "どうが〜" typed after the end,
# then "にほんご" left composing when Alt+F came.
# Code page 932: タ 835E, イ 8343, ト 8367, ル 838B, 名 96BC; ど 82C7, う 82A4,
# が 82AA, and the wave dash 〜 (U+301C) 8160; に 82C9, ほ 82D9, ん 82F1, ご 82B2.
{ printf '\x83\x5e\x83\x43\x83\x67\x83\x8b\x96\xbc'; "$print_template" banner; } >"$scratch/expected1"
{ "$print_template" nobanner; printf '\x82\xc7\x82\xa4\x82\xaa\x81\x60\x82\xc9\x82\xd9\x82\xf1\x82\xb2'; } >"$scratch/expected2"
cmp "$scratch/expected1" "$work/typed1.asx" || fail "ASX-1 saved $(od -An -tx1 -N16 "$work/typed1.asx")"
cmp "$scratch/expected2" "$work/typed2.asx" || fail "ASX-2 saved ...$(tail -c 20 "$work/typed2.asx" | od -An -tx1)"
echo "both editors saved the Japanese typed through fcitx5 and Mozc as code page 932"
