#!/bin/bash
# The file dialogs list a folder by names and metadata only: traced with
# strace while the open dialog lists a folder of files, the program opens
# none of them. A stat of one of its names that hangs leaves the dialog
# answering. As root, a dialog that has shown /proc (where reading
# /proc/kmsg blocks for good) leaves the program answering, and SIGTERM
# still ends it with exit code 0.
# Usage: dialog_listing.sh PELLORIN
# Environment: PELLORIN_WINDOW_TITLE (from CMake).
set -euo pipefail
shopt -s inherit_errexit
: "${PELLORIN_WINDOW_TITLE:?}"
pellorin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
need xdotool xdotool
need xwininfo x11-utils
need strace strace
start_xvfb
xprop -root -spy >/dev/null 2>&1 &
cleanup_steps+=("kill $!")
app_pid=
cleanup_steps+=('[ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null')
passed=0
cleanup_steps+=('[ "$passed" = 1 ] || { echo "the program said:"; cat "$scratch/app.log"; } >&2')

key() { xdotool key --delay 60 "$@"; }
focus_window() {
    local id
    id=$(wait_for_window "$1")
    xdotool windowfocus --sync "$id"
}
file_menu() {
    x_open_menu "$app_pid" alt+f || fail "the File menu did not open"
    key "$1"
}
# SIGTERM ends the program with 0 within 20 s (or SECONDS), as its close
# button does; `waited` is the child of this shell that says its exit code
# (strace passes on its tracee's).
terminate() {
    local waited=$1 seconds=${2:-20} code=0 tenths=0
    kill -TERM "$app_pid"
    while kill -0 "$app_pid" 2>/dev/null && [ "$tenths" -lt $((seconds * 10)) ]; do sleep 0.1; tenths=$((tenths + 1)); done
    kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM did not end the program within $seconds s"
    wait "$waited" || code=$?
    app_pid=
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
}
the_traced() { pgrep -P "$1" -n; }
# open_dialog_traced STRACE_OPTION...: the program started under strace
# with these options, then its open dialog; sets tracer and app_pid.
open_dialog_traced() {
    strace -f -qq "$@" "$pellorin" >"$scratch/app.log" 2>&1 &
    tracer=$!
    x_wait_until 30 the_traced "$tracer" || fail "strace started no program"
    app_pid=$(the_traced "$tracer")
    focus_window "$PELLORIN_WINDOW_TITLE"
    file_menu 1
    focus_window "開く"
}

# Files whose type a look at their contents would settle: no extension,
# an unknown one, a known one, a script, an image's bytes.
listed="$scratch/listed"
mkdir "$listed"
for i in $(seq 1 40); do
    printf '<ASX version="3.0">\n' >"$listed/file$i.asx"
    printf '#!/bin/sh\necho %s\n' "$i" >"$listed/noext$i"
    printf '\x89PNG\r\n\x1a\n' >"$listed/picture$i.dat"
done
cd "$listed"
open_dialog_traced -e trace=open,openat,openat2,stat,lstat,newfstatat,statx -o "$scratch/trace"
# "すべてのファイル": every file listed, not only the ASX ones.
key Tab End
sleep 3
key Escape
x_wait_gone "開く" || fail "the open dialog stayed"
terminate "$tracer"
# Listed: every file looked at, the ones without extension too.
for name in file1.asx noext1 picture1.dat; do
    grep -E "stat.*\"$listed/$name\"" "$scratch/trace" >/dev/null || fail "$name was not listed"
done
if grep -E "open.*\"$listed/[^\"]+\"" "$scratch/trace" >"$scratch/opened"; then
    fail "files opened while listing: $(head -5 "$scratch/opened")"
fi
echo "ok   listing $listed (120 files) opened none of them ($(grep -c . "$scratch/trace") calls traced, $(grep -c "open.*\"$listed" "$scratch/trace") opens of the folder)"

# A name whose stat hangs, as on a stale network mount: strace holds every
# stat of that one path for 40 s. Meanwhile the dialog shows and closes. A
# process ends only once each of its threads has left the kernel, and a
# call strace holds is let go only when its time is up: then SIGTERM has
# ended the program with 0, and the late rows went nowhere.
slow="$scratch/slow"
mkdir "$slow"
held="$slow/$(printf '\203e').asx" # "テ.asx" in Shift-JIS: the dialog's own row
printf 'x' >"$held"
printf 'x' >"$slow/plain.asx"
cd "$slow"
stats=stat,lstat,newfstatat,statx
open_dialog_traced -P "$held" -e trace=$stats -e inject=$stats:delay_enter=40000000 -o "$scratch/held-trace"
# strace writes a held call's start at once, and its end when let go.
stat_started() { grep -q 'stat' "$scratch/held-trace"; }
stat_ended() { grep -q 'DELAYED' "$scratch/held-trace"; }
x_wait_until 30 stat_started || fail "the dialog never stated $held"
key Escape
x_wait_gone "開く" 10 || fail "the open dialog stopped answering while a stat of one of its names hung"
focus_window "$PELLORIN_WINDOW_TITLE"
stat_ended && fail "the held stat ended before the dialog was closed"
terminate "$tracer" 60
echo "ok   while a stat of one of its names hung, the open dialog showed and closed, and SIGTERM ended the program with 0"

if [ "$(id -u)" = 0 ]; then
    cd "$scratch"
    "$pellorin" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    focus_window "$PELLORIN_WINDOW_TITLE"
    file_menu 2
    focus_window "名前を付けて保存"
    xdotool type --delay 40 /proc/
    sleep 3
    # Still answering: Escape closes the list of names, then the dialog.
    key Escape
    sleep 0.5
    key Escape
    x_wait_gone "名前を付けて保存" 20 || fail "the save dialog no longer answers after showing /proc"
    focus_window "$PELLORIN_WINDOW_TITLE"
    terminate "$app_pid"
    echo "ok   after a dialog showed /proc, the program answered and SIGTERM ended it with 0"
else
    echo "skip /proc as root: not root"
fi
passed=1
echo "passed"
