#!/bin/bash
# The package in a new Debian root (debian_root.sh made it and
# installed the package there with apt): an ordinary user starts the
# program under an X server, loads a file into each page and saves each
# page through the four dialogs, and closes it. The user's home is then
# exactly as before: no settings, caches or lists of recent files. Then
# apt-get purge pellorin leaves none of the package's files behind.
# Root only (chroot); skipped otherwise.
# Usage: clean_install_purge.sh ROOT_DIR
# Environment: PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
root=$1
: "${PELLORIN_WINDOW_TITLE:?}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: a Debian root needs root"; exit 77; }
need xdotool xdotool
need unshare util-linux
[ -x "$root/usr/bin/pellorin" ] || fail "no Debian root with Pellorin installed at $root (debian_root.sh create)"
in_root() { chroot "$root" "$@"; }

user=tester
in_root useradd --create-home --user-group --shell /bin/bash "$user"
uid=$(in_root id -u "$user")
home="$root/home/$user"
# The files the user works on lie outside the home.
work=/srv/asx
mkdir -p "$root$work"
# "タイトル" in code page 932, and LF line breaks that loading makes CR LF.
printf '<ASX version = "3.0">\n<Entry>\n<title>\x83\x5e\x83\x43\x83\x67\x83\x8b</title>\n</Entry>\n</ASX>\n' \
    >"$root$work/in.asx"
sed 's/$/\r/' "$root$work/in.asx" >"$scratch/expected.asx"
in_root chown -R "$user:" "$work"
mkdir -p "$root/run/user/$uid"
in_root chown "$user:" "/run/user/$uid"
chmod 700 "$root/run/user/$uid"

# Every name, type, mode, owner, size, time of change and content.
snapshot() {
    (cd "$home" && find . -printf '%p %y %m %U:%G %s %T@ %C@\n' | sort
     find . -type f -exec sha256sum {} + | sort -k2)
}
snapshot >"$scratch/home.before"

start_xvfb
mkdir -p "$root/tmp/.X11-unix"
unshare --mount --propagation private bash -c '
    mount -t proc proc "$1/proc"
    mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix"
    exec chroot --userspec="$2:$2" "$1" env -i HOME="/home/$2" USER="$2" LOGNAME="$2" SHELL=/bin/bash \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$3" XDG_RUNTIME_DIR="/run/user/$4" \
        /usr/bin/pellorin
' session "$root" "$user" "$DISPLAY" "$uid" >"$scratch/app.log" 2>&1 &
app_pid=$!
cleanup_steps+=('[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null')

key() { xdotool key --delay 60 "$@"; sleep 0.4; }
focus_window() {
    local id
    id=$(wait_for_window "$1")
    xdotool windowfocus --sync "$id"
    # A new dialog gives its name field the focus only once it is set up.
    sleep 0.5
}
# Alt+F and the item's digit, then a path typed into the dialog.
through_dialog() {
    local item=$1 title=$2 path=$3
    focus_window "$PELLORIN_WINDOW_TITLE"
    key alt+f
    key "$item"
    focus_window "$title"
    xdotool type --delay 15 "$path"
    key Return
}
saved() {
    local _
    for _ in $(seq 50); do [ -s "$root$1" ] && return 0; sleep 0.1; done
    fail "$1 was not written: $(cat "$scratch/app.log")"
}

through_dialog 1 "開く" "$work/in.asx"
through_dialog 2 "名前を付けて保存" "$work/out1"
saved "$work/out1.asx"
through_dialog 3 "開く" "$work/in.asx"
through_dialog 4 "名前を付けて保存" "$work/out2"
saved "$work/out2.asx"
cmp "$scratch/expected.asx" "$root$work/out1.asx" || fail "ASX-1 saved other bytes than it loaded"
cmp "$scratch/expected.asx" "$root$work/out2.asx" || fail "ASX-2 saved other bytes than it loaded"
echo "loaded and saved through the four dialogs as user $user"

focus_window "$PELLORIN_WINDOW_TITLE"
key alt+f
key z
code=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 0 ] || fail "exit code $code: $(cat "$scratch/app.log")"

snapshot >"$scratch/home.after"
diff -u "$scratch/home.before" "$scratch/home.after" || fail "the program changed the user's home (above)"
echo "the home of $user is as before: $(grep -c '' "$scratch/home.before") entries and checksums alike"

# The package's own files (folders that other packages share stay).
in_root dpkg-query -L pellorin >"$scratch/files"
[ -s "$scratch/files" ] || fail "dpkg knows no files of pellorin"
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -q pellorin >"$scratch/purge.log" 2>&1 \
    || { cat "$scratch/purge.log" >&2; fail "apt-get purge pellorin failed"; }
! in_root dpkg-query -W pellorin >/dev/null 2>&1 || fail "dpkg still knows pellorin: $(in_root dpkg-query -W pellorin)"
left=()
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$scratch/files"
left+=($(cd "$root/var/lib/dpkg/info" && ls pellorin.* 2>/dev/null || true))
[ "${#left[@]}" = 0 ] || fail "apt-get purge left: ${left[*]}"
echo "apt-get purge pellorin removed all $(grep -c '' "$scratch/files") paths of the package"
