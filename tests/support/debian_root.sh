# A new Debian root of a given release, from the mirror that this machine's
# apt uses, for the tests that install the package in a fresh system and
# for the suite's run on the other Debian release. Sourcing this file only
# defines functions. Root only (debootstrap, chroot).

# The Debian releases that Pellorin is built and tested on, and the one
# that scripts/test-releases tries only when named: testing, the early
# warning of the next Qt and Orca.
debian_releases="bookworm trixie"
debian_early_warning="testing"

# debian_name CODENAME: "Debian 13 (trixie)", say.
debian_name() {
    case $1 in
    bookworm) echo "Debian 12 (bookworm)" ;;
    trixie) echo "Debian 13 (trixie)" ;;
    testing) echo "Debian testing" ;;
    *) echo "Debian ($1)" ;;
    esac
}

# debian_codename: this machine's release (bookworm, trixie, ...).
debian_codename() {
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# debian_sources CODENAME: apt's sources for CODENAME, in one-line style:
# this machine's Debian main archive and its updates and security suites,
# each for CODENAME instead of this machine's release.
debian_sources() {
    local codename=$1 own
    own=$(debian_codename)
    [ -n "$own" ] || { echo "/etc/os-release names no release" >&2; return 1; }
    apt-get indextargets --format '$(SITE) $(CODENAME)' 'Identifier: Packages' 'Component: main' 2>/dev/null \
        | sort -u | while read -r site suite; do
        case $suite in
        "$own") echo "deb $site $codename main" ;;
        "$own"-*) echo "deb $site $codename-${suite#"$own"-} main" ;;
        esac
    done
}

# debian_bootstrap ROOT CODENAME CACHE LOG: debootstrap's minimal CODENAME
# into the empty folder ROOT, with apt's sources as debian_sources gives
# them and no services started by packages. The .deb files in CACHE, a
# folder for CODENAME alone, are offered to debootstrap, which uses one
# only where it matches the checksum that the mirror's index gives; what it
# fetches is kept there. Its output goes to LOG.
debian_bootstrap() {
    local root=$1 codename=$2 cache=$3 log=$4 sources mirror
    sources=$(debian_sources "$codename") || return 1
    mirror=$(awk '$3 == c { print $2; exit }' c="$codename" <<<"$sources")
    [ -n "$mirror" ] || { echo "this machine's apt has no Debian main source to take the mirror from" >&2; return 1; }
    mkdir -p "$cache"
    if ! debootstrap --variant=minbase --cache-dir="$cache" "$codename" "$root" "$mirror" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "debootstrap $codename failed" >&2
        return 1
    fi
    echo "$sources" >"$root/etc/apt/sources.list"
    debian_same_validity_checks >"$root/etc/apt/apt.conf.d/90pellorin-validity"
    # Services that packages would start have no place in a scratch root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
}

# debian_same_validity_checks: this machine's apt settings for the dates of
# a mirror's Release file, for a root that fetches from the same mirror: a
# mirror that is a snapshot keeps a testing Release past its Valid-Until.
debian_same_validity_checks() {
    apt-config dump 'Acquire::Check-Valid-Until' 'Acquire::Check-Date' 2>/dev/null \
        | grep -E '^Acquire::Check-(Valid-Until|Date) ' || true
}

# debian_offer_debs FROM CACHE: hard links (or copies, across file systems)
# of the .deb files in FROM that CACHE lacks.
debian_offer_debs() {
    local deb
    mkdir -p "$2"
    [ -d "$1" ] && ! [ "$1" -ef "$2" ] || return 0
    for deb in "$1"/*.deb; do
        [ -f "$deb" ] && [ ! -e "$2/${deb##*/}" ] || continue
        ln "$deb" "$2/" 2>/dev/null || cp "$deb" "$2/"
    done
}
