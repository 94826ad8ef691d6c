#!/bin/bash
# Builds the Debian package as its README says, with dpkg-buildpackage in a
# copy of the source tree (the files git tracks or would track, as they
# are now), and leaves the .deb files, the .buildinfo and the build's log
# in OUT_DIR. The tree itself stays as it is: dpkg-buildpackage writes into
# the tree and puts its packages in the tree's parent folder.
# Usage: build_package.sh SOURCE_DIR OUT_DIR [FOLDER]
#   FOLDER: where the copy is built, in a folder of its own that must not
#   exist yet and goes afterwards (default OUT_DIR/tree/pellorin)
# The caller's umask, locale and time zone are the build's.
set -euo pipefail
source_dir=$1 out_dir=$2
folder=${3:-$out_dir/tree/pellorin}
. "$(dirname "$0")/common.sh"
need dpkg-buildpackage dpkg-dev
need dh debhelper
need git git

parent=$(dirname "$folder")
rm -rf "$out_dir"
[ ! -e "$parent" ] || fail "$parent exists already"
mkdir -p "$out_dir" "$folder"
files() { git -C "$source_dir" ls-files -z --cached --others --exclude-standard; }
# A file deleted in the tree but not yet in git's index is left out.
files | (cd "$source_dir" && while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) \
    | tar -C "$source_dir" --null -T - -cf - | tar -C "$folder" -xf -

start=$(date +%s)
status=0
(cd "$folder" && dpkg-buildpackage -us -uc -b) >"$out_dir/build.log" 2>&1 || status=$?
[ "$status" = 0 ] || { tail -n 40 "$out_dir/build.log" >&2; fail "dpkg-buildpackage failed ($status); log in $out_dir/build.log"; }
echo "dpkg-buildpackage took $(( $(date +%s) - start )) s"
mv "$parent"/*.deb "$parent"/*.buildinfo "$parent"/*.changes "$out_dir"/
rm -rf "$parent"
ls -l "$out_dir"
