#!/bin/bash
# A new root of this machine's Debian release for the clean install test.
#   create: debootstrap's minimal system of the release named in
#     /etc/os-release (the release that the package was built for). It
#     needs no package yet, so it runs while the package builds. Where
#     PELLORIN_FRESH_ROOT names a tar of that very system, made by
#     scripts/test-releases right after its own debootstrap of this
#     release, that tar is unpacked instead: the same fresh system, without
#     fetching and unpacking it a second time in one run.
#   install: apt-get install ./pellorin_*.deb into it as a person would,
#     with what it recommends.
#   The .deb files that apt already holds here, and those fetched by
#   earlier runs (in CACHE_DIR, or PELLORIN_DEB_CACHE where set), are
#   offered to debootstrap and apt, which use one only where it matches
#   the checksum that the mirror's index gives.
#   remove: takes the root away.
# The root lives in a file system in memory (tmpfs) of its own: dpkg's
# many writes and syncs, and the removal, then cost next to nothing.
# Root only (debootstrap, chroot); skipped otherwise.
# Usage: debian_root.sh create ROOT_DIR CACHE_DIR
#        debian_root.sh install ROOT_DIR CACHE_DIR DEB_DIR
#        debian_root.sh remove ROOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/../support/debian_root.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: a Debian root needs root"; exit 77; }
command=$1 root=$2

remove_root() {
    [ -d "$root" ] || return 0
    if mountpoint -q "$root"; then
        umount "$root"
    fi
    # The mounts inside are made in mount namespaces of their own and went
    # with them; --one-file-system guards against any that did not.
    rm -rf --one-file-system "$root"
}

case $command in
remove)
    remove_root
    exit 0
    ;;
create | install) cache=$3 ;;
*) fail "unknown command $command" ;;
esac
need debootstrap debootstrap
need unshare util-linux
codename=$(debian_codename)
[ -n "$codename" ] || fail "/etc/os-release names no release"
cache="${PELLORIN_DEB_CACHE:-$cache}/$codename"

if [ "$command" = create ]; then
    remove_root
    mkdir -p "$root"
    mount -t tmpfs -o mode=755,size=4G "pellorin-$codename" "$root"
    debian_offer_debs /var/cache/apt/archives "$cache"
    start=$(date +%s)
    fresh=${PELLORIN_FRESH_ROOT:-}
    if [ -n "$fresh" ] && [ "$(basename "$fresh" .tar)" = "$codename" ] && [ -f "$fresh" ]; then
        tar -C "$root" --numeric-owner -xpf "$fresh" || fail "cannot unpack $fresh"
        echo "fresh $codename root from $fresh: $(( $(date +%s) - start )) s"
    else
        debian_bootstrap "$root" "$codename" "$cache" "$scratch/debootstrap.log" || fail "no $codename root"
        echo "debootstrap $codename: $(( $(date +%s) - start )) s"
    fi
    exit 0
fi

deb_dir=$4
debs=("$deb_dir"/pellorin_*.deb)
[ -f "${debs[0]}" ] || fail "no pellorin_*.deb in $deb_dir"
[ -x "$root/usr/bin/apt-get" ] || fail "no Debian root at $root (debian_root.sh create)"
cp "${debs[0]}" "$root/tmp/"

start=$(date +%s)
status=0
unshare --mount --propagation private bash -c '
    set -e
    mount -t proc proc "$1/proc"
    mount --bind "$3" "$1/var/cache/apt/archives"
    chroot "$1" apt-get update -q
    DEBIAN_FRONTEND=noninteractive chroot "$1" apt-get install -y -q "/tmp/$2"
' install "$root" "$(basename "${debs[0]}")" "$cache" >"$scratch/install.log" 2>&1 || status=$?
grep -E 'newly installed|^Need to get' "$scratch/install.log" || true
[ "$status" = 0 ] || { tail -n 30 "$scratch/install.log" >&2; fail "apt-get install ./$(basename "${debs[0]}") failed"; }
echo "apt-get update and install: $(( $(date +%s) - start )) s"
rm -f "$root/tmp/$(basename "${debs[0]}")"
chroot "$root" dpkg-query -W -f '${Package} ${Version} ${Status}\n' pellorin
