#!/bin/bash
# A new Debian 12 root for the clean install test.
#   create: debootstrap's minimal Debian 12 from the mirror that this
#     machine's apt uses, the same apt sources, then apt-get install
#     ./pellorin_*.deb as a person would, with what it recommends. The .deb
#     files that apt already holds here, and those fetched by earlier runs
#     (CACHE_DIR), are offered to debootstrap and apt, which use one only
#     where it matches the checksum that the mirror's index gives.
#   remove: takes the root away.
# The root lives in a file system in memory (tmpfs) of its own: dpkg's
# many writes and syncs, and the removal, then cost next to nothing.
# Root only (debootstrap, chroot); skipped otherwise.
# Usage: debian12_root.sh create ROOT_DIR CACHE_DIR DEB_DIR
#        debian12_root.sh remove ROOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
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
create) cache=$3 deb_dir=$4 ;;
*) fail "unknown command $command" ;;
esac
need debootstrap debootstrap
need unshare util-linux
debs=("$deb_dir"/pellorin_*.deb)
[ -f "${debs[0]}" ] || fail "no pellorin_*.deb in $deb_dir"

mirror=$(apt-get indextargets --format '$(SITE)' 'Identifier: Packages' 'Codename: bookworm' 'Component: main' | head -n1)
[ -n "$mirror" ] || fail "this machine's apt has no Debian 12 (bookworm) main source to take the mirror from"

remove_root
mkdir -p "$root" "$cache"
mount -t tmpfs -o mode=755,size=4G pellorin-debian12 "$root"
# Hard links where the cache shares a file system with apt's, else copies.
offer_debs() { find "$1" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$2" {} + 2>/dev/null \
               || find "$1" -maxdepth 1 -name '*.deb' -exec cp -n -t "$2" {} +; }
offer_debs /var/cache/apt/archives "$cache"

start=$(date +%s)
debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 \
    || { tail -n 30 "$scratch/debootstrap.log" >&2; fail "debootstrap failed"; }
echo "debootstrap: $(( $(date +%s) - start )) s"

cp /etc/apt/sources.list "$root/etc/apt/sources.list" 2>/dev/null || : >"$root/etc/apt/sources.list"
cp /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" 2>/dev/null || true
# Services that packages would start have no place in a scratch root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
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
