#!/bin/bash
# Debian's own checker on the package and its debug symbols, at its most
# demanding: no tag at all may remain. Info and pedantic tags that are
# right for this package are overridden in debian/pellorin.lintian-overrides,
# each with the reason on the line above it; an override that no longer
# matches shows as unused-override and fails too.
# Usage: package_lintian.sh DEB_DIR OVERRIDES
set -euo pipefail
deb_dir=$1 overrides=$2
. "$(dirname "$0")/common.sh"
need lintian lintian

unreasoned=$(awk '!/^#/ && NF && prev !~ /^#/ {print} {prev = $0}' "$overrides")
[ -z "$unreasoned" ] || fail "overrides without a reason on the line above: $unreasoned"

debs=("$deb_dir"/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in $deb_dir"
status=0
lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental "${debs[@]}" \
    >"$scratch/lintian.txt" 2>"$scratch/lintian.err" || status=$?
cat "$scratch/lintian.txt"
grep -v 'running with root privileges' "$scratch/lintian.err" >&2 || true
[ -s "$scratch/lintian.txt" ] && fail "lintian reports the tags above"
[ "$status" = 0 ] || fail "lintian failed ($status)"
echo "lintian --pedantic -I -E: nothing to report on $(cd "$deb_dir" && echo *.deb)"
