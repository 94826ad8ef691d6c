#!/bin/bash
# What Orca says, step by step, as a blind user works the program with real
# keys: runs orca_speech.py under IceWM on an X server of its own, in a
# D-Bus session of its own, as a user of its own (Orca will not start
# beside another Orca of the same user, and stops none of them here).
# Usage: orca_speech.sh PELLORIN PYTHON3
# Environment: PELLORIN_WINDOW_TITLE (from CMake); ORCA_SPEECH_KEEP=DIR
# copies Orca's log and the program's output there.
set -euo pipefail
: "${PELLORIN_WINDOW_TITLE:?}"
pellorin=$1 python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/common.sh"
need orca orca
need speech-dispatcher speech-dispatcher
need espeak-ng espeak-ng
need icewm icewm
need xdotool xdotool
need dbus-run-session dbus-daemon
need dbus-send dbus-bin
need setpriv util-linux
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi-bus-launcher not found: install the Debian package at-spi2-core (scripts/setup does)"
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] \
    || fail "speech-dispatcher's espeak-ng module not found: install the Debian package speech-dispatcher-espeak-ng (scripts/setup does)"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: install the Debian package python3-pyatspi (scripts/setup does)"
locale -a | grep -qi '^ja_JP\.utf-\?8$' || fail "no ja_JP.UTF-8 locale: install the Debian package locales and generate it (scripts/setup does)"

# A user of its own, so that no other Orca is this user's: as root, a
# numeric id that names nobody and runs nothing, named in a passwd and group
# file of the session's own mount namespace (D-Bus wants the name); where
# no private mount namespace can be made (inside a chroot), the user
# nobody. Without root, the caller's own id.
as_user=()
user=
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    for id in $(shuf -i 61000-64999 -n 40); do
        if getent passwd "$id" >/dev/null || getent group "$id" >/dev/null || pgrep -u "$id" >/dev/null; then
            continue
        fi
        user=$id
        break
    done
    [ -n "$user" ] || fail "no free user id for the session"
    { cat /etc/passwd; echo "pellorin-orca:x:$user:$user::$scratch/home:/bin/sh"; } >"$scratch/passwd"
    { cat /etc/group; echo "pellorin-orca:x:$user:"; } >"$scratch/group"
    as_user=(unshare --mount --propagation private sh -c
        'mount --bind "$1/passwd" /etc/passwd && mount --bind "$1/group" /etc/group && shift &&
         exec setpriv --reuid="$0" --regid="$0" --clear-groups "$@"' "$user" "$scratch")
elif [ "$(id -u)" = 0 ]; then
    user=$(id -u nobody)
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if pgrep -u "${user:-$(id -u)}" -x orca >/dev/null; then
    fail "another Orca of user ${user:-$(id -un)} runs, and Orca refuses to start beside it"
fi

# The session's user may not reach the tree (a clone under /root, say): it
# runs copies of the program, its face and the script from the scratch folder.
mkdir -p "$scratch/program"
cp "$pellorin" "$scratch/program/"
if [ -d "$(dirname "$pellorin")/share" ]; then
    cp -r "$(dirname "$pellorin")/share" "$scratch/program/"
fi
cp "$here/orca_speech.py" "$here/x_keys.py" "$scratch/"
pellorin="$scratch/program/$(basename "$pellorin")"

start_xvfb
xprop -root -spy >/dev/null 2>&1 &
cleanup_steps+=("kill $!")
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
if [ -n "$user" ]; then
    chown -R "$user:$(id -g "$user" 2>/dev/null || echo "$user")" "$scratch"
    chmod 755 "$scratch"
fi
status=0
timeout 420 "${as_user[@]}" env -i PELLORIN_PLATFORM_CHECKED="${PELLORIN_PLATFORM_CHECKED:-0}" PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CACHE_HOME="$scratch/home/.cache" LANG=ja_JP.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    PELLORIN_WINDOW_TITLE="$PELLORIN_WINDOW_TITLE" ORCA_SPEECH_STEP_SECONDS="${ORCA_SPEECH_STEP_SECONDS:-60}" \
    dbus-run-session -- "$python" "$scratch/orca_speech.py" "$pellorin" "$scratch" || status=$?
if [ -n "${ORCA_SPEECH_KEEP:-}" ]; then
    mkdir -p "$ORCA_SPEECH_KEEP"
    cp "$scratch"/*.log "$ORCA_SPEECH_KEEP"/ 2>/dev/null || true
fi
exit "$status"
