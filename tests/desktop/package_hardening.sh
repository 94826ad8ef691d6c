#!/bin/bash
# The packaged program as hardening-check (devscripts) sees it: a position
# independent executable with the strong stack protector, _FORTIFY_SOURCE's
# checked functions, full RELRO and immediate binding.
# Two of its checks cannot say yes on Debian 12 and 13 for reasons outside
# the program, and are proved from the package build instead:
# - stack clash protection shows only in functions whose frames need
#   probing; where there is none it says "unknown", and then every compile
#   of the build must have had -fstack-clash-protection;
# - control-flow protection is marked on a program only if every object it
#   is linked from is marked, and the C library's start files (Scrt1.o,
#   crti.o, crtn.o) are not; then the linker's report must name
#   no input other than those files of libc6-dev.
# Usage: package_hardening.sh DEB_DIR
set -euo pipefail
deb_dir=$1
. "$(dirname "$0")/common.sh"
need hardening-check devscripts
log="$deb_dir/build.log"
[ -f "$log" ] || fail "no build log $log"

unpack_package "$deb_dir"
bin="$root/usr/bin/pellorin"
report=$(hardening-check "$bin" || true)
echo "$report"
answer() { sed -n "s/^ $1: //p" <<<"$report"; }
for check in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
             'Read-only relocations' 'Immediate binding'; do
    case $(answer "$check") in yes*) ;; *) fail "$check: $(answer "$check")" ;; esac
done

# The compiler as debhelper names it: /usr/bin/c++ on Debian 12 and 13, the
# target's own x86_64-linux-gnu-g++ on testing.
compiles=$(grep -E '^\[[0-9]+/[0-9]+\] [^ ]*(c\+\+|g\+\+)[^ ]* .* -c ' "$log" || true)
[ -n "$compiles" ] || fail "no compile command in $log"
case $(answer 'Stack clash protection') in
yes) ;;
'unknown, no -fstack-clash-protection instructions found')
    unprotected=$(grep -v -- '-fstack-clash-protection' <<<"$compiles" || true)
    [ -z "$unprotected" ] || fail "compiled without -fstack-clash-protection: $unprotected"
    echo "ok: no frame needs stack clash probes; all $(wc -l <<<"$compiles") compiles had -fstack-clash-protection"
    ;;
*) fail "Stack clash protection: $(answer 'Stack clash protection')" ;;
esac

case $(answer 'Control flow integrity') in
yes) ;;
'no, not found!')
    unprotected=$(grep -v -- '-fcf-protection' <<<"$compiles" || true)
    [ -z "$unprotected" ] || fail "compiled without -fcf-protection: $unprotected"
    grep -q -- '-z,cet-report=warning' "$log" || fail "the link did not report its unmarked inputs"
    # The linker by its name: /usr/bin/ld on Debian 12 and 13,
    # /usr/bin/x86_64-linux-gnu-ld.bfd on testing.
    unmarked=$(sed -n 's/^\/usr\/bin\/[^ :\/]*ld[^ :\/]*: \(.*\): warning: missing IBT and SHSTK properties$/\1/p' "$log" | sort -u)
    [ -n "$unmarked" ] || fail "hardening-check finds no control-flow marks, yet the linker named no unmarked input"
    for input in $unmarked; do
        owner=$(dpkg -S "$(readlink -f "$input")" 2>/dev/null | sed 's/:.*//') || true
        [ "$owner" = libc6-dev ] || fail "$input lacks the control-flow protection marks (package: ${owner:-none})"
    done
    echo "ok: every object is marked for control-flow protection but the C library's start files:" $unmarked
    ;;
*) fail "Control flow integrity: $(answer 'Control flow integrity')" ;;
esac
