#!/bin/bash
# Builds the package a second time from another copy of the same sources,
# in a folder of another name and depth, with another umask, locale and
# time zone, and compares the .deb files with those of the first build
# (package_build: umask 022, C.UTF-8, UTC) byte for byte. Where they
# differ, diffoscope shows where if it is installed; otherwise the members
# that differ are named.
# Usage: package_reproducible.sh SOURCE_DIR FIRST_DEB_DIR
set -euo pipefail
source_dir=$1 first=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8' || fail "the ja_JP.UTF-8 locale is not generated (scripts/setup does it)"
ls "$first"/*.deb >/dev/null 2>&1 || fail "no .deb from the first build in $first"

second="$scratch/second"
(
    umask 002
    export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 TZ=Asia/Tokyo
    "$here/build_package.sh" "$source_dir" "$second" "$scratch/elsewhere/a/longer/path/Pellorin-source"
) || fail "the second build failed"

# Every member of a .deb, unpacked in a folder of its own.
unpack_deb() {
    mkdir -p "$2/control" "$2/data"
    (cd "$2" && ar x "$1")
    dpkg-deb -e "$1" "$2/control"
    dpkg-deb -x "$1" "$2/data"
}

differ=0
for deb in "$first"/*.deb; do
    name=$(basename "$deb")
    other="$second/$name"
    [ -f "$other" ] || { echo "the second build made no $name"; differ=1; continue; }
    if cmp -s "$deb" "$other"; then
        echo "identical: $name ($(stat -c %s "$deb") bytes, sha256 $(sha256sum <"$deb" | cut -c1-16)...)"
        continue
    fi
    differ=1
    echo "DIFFERENT: $name"
    if command -v diffoscope >/dev/null 2>&1; then
        diffoscope --text - "$deb" "$other" | head -n 200 || true
    else
        unpack_deb "$deb" "$scratch/1/$name"
        unpack_deb "$other" "$scratch/2/$name"
        diff -r -q "$scratch/1/$name" "$scratch/2/$name" | sed 's/^/  /' || true
        dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time >"$scratch/1.list"
        dpkg-deb --fsys-tarfile "$other" | tar -tv --full-time >"$scratch/2.list"
        diff "$scratch/1.list" "$scratch/2.list" | sed 's/^/  /' || true
    fi
done
for deb in "$second"/*.deb; do
    [ -f "$first/$(basename "$deb")" ] || { echo "only the second build made $(basename "$deb")"; differ=1; }
done
[ "$differ" = 0 ] || fail "the two builds of the same sources differ"
echo "both builds gave byte-identical packages"
