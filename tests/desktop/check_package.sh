#!/bin/bash
# Unpacks the Debian package into a scratch root (dpkg -x) and checks that
# it holds the program, its menu entry, icons, AppStream data, the derived
# face with its license, the manual pages, and that its Depends and
# Recommends name the packages that own what the program loads at run time.
# Usage: check_package.sh DEB_DIR SOURCE_DIR BUILD_DIR METAINFO APP_ID VERSION
set -euo pipefail
deb_dir=$1 source_dir=$2 build_dir=$3 metainfo=$4 app_id=$5 version=$6
. "$(dirname "$0")/common.sh"
need dpkg-deb dpkg
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need readelf binutils

unpack_package "$deb_dir"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "pellorin_${version}_${arch}.deb" ] || fail "package file is $(basename "$deb")"
[ -f "$deb_dir/pellorin-dbgsym_${version}_${arch}.deb" ] || fail "no pellorin-dbgsym_${version}_${arch}.deb beside it"
[ "$(dpkg-deb -f "$deb" Package)" = pellorin ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field: $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture field"

# pellorin(1) in English and Japanese, as man shows it: without a warning.
for page in usr/share/man/man1/pellorin.1.gz usr/share/man/ja/man1/pellorin.1.gz; do
    [ -f "$root/$page" ] || fail "no manual page $page"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$root/$page" 2>&1 >/dev/null) \
        || fail "man cannot render $page: $warnings"
    [ -z "$warnings" ] || fail "$page: $warnings"
    zcat "$root/$page" | grep -q '^\.SH' || fail "$page has no sections"
done

# Everything lies under /usr.
outside=$(dpkg -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

bin="$root/usr/bin/pellorin"
[ -x "$bin" ] || fail "usr/bin/pellorin is missing or not executable"
[ "$(head -c4 "$bin" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "usr/bin/pellorin is no ELF file"

entry="$root/usr/share/applications/$app_id.desktop"
cmp "$entry" "$source_dir/resources/desktop/$app_id.desktop" || fail "menu entry differs from the source"
desktop-file-validate "$entry" || fail "desktop-file-validate on the installed entry"
exec_line=$(desktop_key "$entry" Exec)
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not a program of the package"
cmp "$root/usr/share/metainfo/$app_id.metainfo.xml" "$metainfo" || fail "metainfo differs from the build's"

icon=$(desktop_key "$entry" Icon)
for size in 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "icon $png missing"
    # PNG header: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "scalable icon missing"

fonts="$root/usr/share/pellorin/fonts"
cmp "$fonts/PellorinGothic.ttf" "$build_dir/share/pellorin/fonts/PellorinGothic.ttf" || fail "derived face"
cmp "$fonts/IPA_Font_License_Agreement_v1.0.txt" "$source_dir/resources/fonts/IPA_Font_License_Agreement_v1.0.txt" \
    || fail "IPA Font License text"

# The AppStream data together with the menu entry and the icons beside it.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# Relations: package names only, without versions and alternatives.
names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -v '^$' || true; }
depends=$(names Depends)
recommends=$(names Recommends)
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
echo "Suggests: $(dpkg-deb -f "$deb" Suggests)"

# The one installed package that holds a file; a library found by the
# loader under /lib is known to dpkg under /usr/lib, or by its real name.
owner() {
    local candidate owners
    for candidate in "$1" "/usr$1" "$(readlink -f "$1")"; do
        owners=$(dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion' | sed 's/: .*//; s/:[a-z0-9]*//g' \
                 | tr ',' '\n' | tr -d ' ' | sort -u) || continue
        [ -n "$owners" ] || continue
        [ "$(echo "$owners" | wc -l)" = 1 ] || fail "$1 is owned by several packages: $owners"
        echo "$owners"
        return 0
    done
    fail "no installed package holds $1"
}
expect_in() {
    local list=$1 package=$2 why=$3
    grep -qx "$package" <<<"${!list}" || fail "$list lacks $package ($why)"
    echo "ok: $list has $package ($why)"
}

# Every library the program links, by the package that ships it here.
for soname in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$bin" | awk -v so="$soname" '$1 == so {print $3; exit}')
    [ -f "$path" ] || fail "cannot find $soname"
    expect_in depends "$(owner "$path")" "$soname"
done
# What Qt loads without linking it, and the system's Japanese texts.
expect_in depends "$(owner '*/qt6/plugins/platforms/libqxcb.so')" "Qt's xcb platform plugin"
expect_in depends "$(owner '*/qt6/translations/qtbase_ja.qm')" "Japanese wording of Qt's dialogs"
expect_in depends "$(owner /usr/share/locale/ja/LC_MESSAGES/libc.mo)" "glibc's Japanese error texts"
expect_in depends "$(owner /usr/sbin/locale-gen)" "generating the ja_JP.UTF-8 locale"
expect_in depends "$(owner '*/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so')" "ibus front end"
expect_in recommends "$(owner '*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so')" "fcitx5 front end"

# Every related package exists in Debian as apt sees it, and apt can
# install the package with them.
related=$(names Depends; names Recommends; names Suggests)
if ! apt-cache show --no-all-versions $related >/dev/null 2>&1; then
    for package in $related; do
        apt-cache show --no-all-versions "$package" >/dev/null 2>&1 || fail "apt knows no package $package"
    done
fi
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || fail "apt-get cannot install it: $(cat "$scratch/apt.log")"
