#!/bin/sh
# Makes the Debian package of this build afresh in OUT_DIR, as a person
# would with `cpack -G DEB` in the build directory.
# Usage: build_package.sh CPACK BUILD_DIR OUT_DIR
set -eu
cpack=$1 build_dir=$2 out_dir=$3
for tool in dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool not found: install dpkg-dev and file (scripts/setup does)" >&2; exit 1; }
done
rm -rf "$out_dir"
mkdir -p "$out_dir"
"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out_dir"
ls "$out_dir"/pellorin_*.deb
