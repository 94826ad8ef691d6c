# An X server of its own for the shell tests, the benchmarks and the
# screenshot script, and waits on what it shows. Sourcing this file only
# defines functions: it starts nothing, makes no file and sets no trap. The
# caller stops the server with x_stop in its own clean-up. Each function
# says why on standard error and returns 1 when it fails.

# x_need TOOL...: each tool is on PATH; else names the Debian package that
# holds it.
x_need() {
    local tool package missing=0
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 && continue
        case $tool in
        Xvfb) package=xvfb ;;
        xprop | xwininfo | xdpyinfo) package=x11-utils ;;
        import | display) package=imagemagick ;;
        xrdb) package=x11-xserver-utils ;;
        *) package=$tool ;;
        esac
        echo "$tool not found: install the Debian package $package (scripts/setup does)" >&2
        missing=1
    done
    return "$missing"
}

# x_start LOG [WIDTHxHEIGHT]: starts Xvfb on a display that nobody uses (the
# server picks it and names it through -displayfd once it takes clients),
# exports DISPLAY and sets X_PID. The server's output goes to LOG.
x_start() {
    local log=$1 size=${2:-1280x800} fd display=
    x_need Xvfb || return 1
    # -noreset: a server that resets as its last client leaves refuses the
    # next one for a moment.
    exec {fd}< <(exec Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>&1 >"$log" 2>&1)
    X_PID=$!
    # The number, or the end of the pipe when the server gave up.
    read -r -t 30 -u "$fd" display || true
    exec {fd}<&-
    if [ -z "$display" ]; then
        echo "Xvfb did not start: $(cat "$log")" >&2
        x_stop
        return 1
    fi
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# x_stop: ends the server that x_start started, if any.
x_stop() {
    [ -n "${X_PID:-}" ] || return 0
    kill "$X_PID" 2>/dev/null || true
    wait "$X_PID" 2>/dev/null || true
    X_PID=
}

# x_wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it
# succeeds; 1 when SECONDS pass first.
x_wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# x_window TITLE: the id of a visible window with exactly this title.
x_window() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && echo "$id"
}

# x_wait_window TITLE [SECONDS]: waits until a window with exactly this
# title shows (60 s at most: a loaded machine starts Qt slowly); prints its
# id.
x_wait_window() {
    x_need xdotool || return 1
    x_wait_until "${2:-60}" x_window "$1" || { echo "no window titled '$1' showed" >&2; return 1; }
    x_window "$1"
}

x_no_window() { ! x_window "$1"; }

# x_wait_gone TITLE [SECONDS]: waits until no window with this title shows.
x_wait_gone() {
    x_need xdotool || return 1
    x_wait_until "${2:-30}" x_no_window "$1" || { echo "the window titled '$1' stayed" >&2; return 1; }
}

# A menu is a window of the program's that bypasses the window manager.
x_menu_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# x_open_menu PID KEY: presses KEY (alt+f, say) until the program PID shows
# a menu. A key pressed while the program is still taking the focus back
# from a dialog that just closed can be lost; one that comes late and
# closes the menu again is made up for by the next round.
x_open_menu() {
    local round
    x_need xdotool xwininfo || return 1
    for round in 1 2 3 4 5; do
        [ "$round" = 1 ] || echo "no menu yet: $2 again" >&2
        xdotool key "$2"
        x_wait_until 4 x_menu_shown "$1" && return 0
    done
    echo "no menu showed after $2" >&2
    return 1
}

x_window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# x_wait_window_manager [SECONDS]: waits until a window manager has taken
# the display.
x_wait_window_manager() {
    x_need xprop || return 1
    x_wait_until "${1:-30}" x_window_manager_runs || { echo "no window manager took the display" >&2; return 1; }
}
