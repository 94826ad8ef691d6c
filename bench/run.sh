#!/bin/bash
# Pellorin beside the least Qt program with its widgets (the floor), as
# whole processes under Xvfb, and the core's byte work beside memcpy and
# iconv. Builds what it runs under build-bench/ (BUILD=... to change).
#
#   bench/run.sh [build] [core] [startup] [window] [loads] [settings]
#
# build: only builds the benchmarks (scripts/setup and the test builds
# leave them out), and runs nothing.
# core: the core benchmark; startup: start-up and idle memory of pellorin
# beside the floor; window: that, and loading, saving and typing; loads:
# only loading and saving, then undoing and redoing a load (pellorin
# alone); settings: what the editor's settings cost the floor (and a
# one-line text). Without arguments: core and window.
#
# Environment: RUNS (runs of each program per figure, default 5),
# STARTUP_RUNS (default 21), SIZES (MB, default "1 20 100"), KEYS (200),
# AGAINST (startup only: another build's pellorin to compare with, in place
# of the floor, e.g. before and after a change), PROGRAM (startup only: the
# pellorin to measure, default the one built here), AGAINST_DRIVER (loads
# only: another build's pellorin_driver in place of the floor; it adds
# loads over a text of OVER_SIZES MB, default "0.5 1 2").
# Needs: cmake, ninja, Xvfb, libbenchmark-dev, libxcb1-dev and,
# for instruction counts, valgrind (scripts/setup installs them).
set -euo pipefail
TIMEFORMAT='%3R %3U %3S'

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
RUNS=${RUNS:-5}
STARTUP_RUNS=${STARTUP_RUNS:-21}
SIZES=${SIZES:-"1 20 100"}
KEYS=${KEYS:-200}

want_core=0
want_startup=0
want_window=0
want_loads=0
want_settings=0
want_build_only=0
for arg in "$@"; do
    case $arg in
    core) want_core=1 ;;
    startup) want_startup=1 ;;
    window) want_window=1 want_startup=1 ;;
    loads) want_loads=1 ;;
    settings) want_settings=1 ;;
    build) want_build_only=1 ;;
    *) echo "usage: $0 [build] [core] [startup] [window] [loads] [settings]" >&2; exit 2 ;;
    esac
done
if [ $# = 0 ]; then
    want_core=1
    want_window=1
    want_startup=1
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLORIN_BENCH=ON >/dev/null
cmake --build "$BUILD" --target core_bench bench_text pellorin pellorin_driver pellorin_floor map_timer >/dev/null
if [ "$want_build_only" = 1 ]; then
    echo "built under $BUILD"
    exit 0
fi

. "$ROOT/tests/support/xserver.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pellorin-bench.XXXXXX")
cleanup() {
    x_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

echo "Pellorin benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
     "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)," \
     "Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo '?'), $(g++ --version | head -1)"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ $want_core = 1 ]; then
    echo
    echo "=== Core: normalisation, editor codec, load and save beside memcpy and iconv"
    "$BUILD/bench/core_bench" --dir="$WORK" --benchmark_color=false
fi

[ $want_startup = 1 ] || [ $want_loads = 1 ] || [ $want_settings = 1 ] || exit 0

# --- Xvfb on a display that nobody uses ---------------------------------
x_start "$WORK/xvfb.log" 1280x1024
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

PELLORIN=("$BUILD/pellorin_driver")
FLOOR=("$BUILD/pellorin_floor")

# --- statistics -----------------------------------------------------------
# "median [min - max]" of the numbers in file $1.
stats() {
    sort -g "$1" | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        f = (m < 10) ? "%.2f [%.2f - %.2f]" : "%.1f [%.1f - %.1f]"
        printf f, m, v[1], v[NR] }'
}
median() {
    sort -g "$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Ratio pellorin/floor, run by run (they alternate, so each pair saw the
# same moment of the machine): "median [min - max]" of the pairs' ratios.
pair_ratios() {
    paste "$1" "$2" | awk '$2 > 0 { print $1 / $2 }' >"$WORK/ratios"
    median "$WORK/ratios" >"$WORK/ratio"
    sort -g "$WORK/ratios" | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f [%.2f - %.2f]", m, v[1], v[NR] }'
}
verdict() { # target; judges the unrounded median of the last pair_ratios
    awk -v t="$1" '{ r = $1 } END { if (r <= t) printf "met (<= %.2f)", t; else printf "MISSED (%.3f > %.2f, by %.1f%%)", r, t, (r / t - 1) * 100 }' "$WORK/ratio"
}
# One line: figure, both programs, the ratio and, if given, the target.
A_NAME=pellorin
B_NAME=floor
report() { # label A-file B-file unit [target]
    local ratio
    ratio=$(pair_ratios "$2" "$3")
    printf '  %-26s %s %-28s %s %-28s %s/%s %s' "$1" "$A_NAME" "$(stats "$2") $4" "$B_NAME" "$(stats "$3") $4" \
        "$A_NAME" "$B_NAME" "$ratio"
    if [ $# -ge 5 ]; then
        printf '  %s' "$(verdict "$5")"
    fi
    printf '\n'
}

# Runs a program in a mode; its "name value" lines go to $WORK/out.
run_mode() { # program-array-name mode args...
    local -n program=$1
    shift
    if ! "${program[@]}" "$@" >"$WORK/out" 2>"$WORK/err"; then
        echo "failed: ${program[*]} $*" >&2
        cat "$WORK/err" >&2
        exit 1
    fi
}
value() { awk -v k="$1" '$1 == k { print $2 }' "$WORK/out"; }

to_mib() { awk '{ printf "%.1f\n", $1 / 1024 }'; }
# "A" and "B" of a comparison: the programs (arrays) the loops run in turn.
prog_of() { if [ "$1" = a ]; then echo PROG_A; else echo PROG_B; fi; }

if [ $want_startup = 1 ]; then
    PROG_A=("${PELLORIN[@]}")
    PROG_B=("${FLOOR[@]}")
    A_NAME=pellorin
    B_NAME=floor
    echo
    echo "=== Window: pellorin beside the floor (start-up and idle memory: the shipped programs; the rest: bench modes)"
    echo "    Alternating pellorin, floor; median [min - max] over the runs; the ratio is taken pair by pair."

    # The first start of each reads the libraries and faces from disk. The
    # kernel maps whatever of a face lies in the page cache around each
    # fault, in pieces as large as it cached it: a face the build has just
    # written is all there in large pieces, one read only by earlier starts
    # is not. So every face either program may map is written out and
    # dropped from the cache first, and both find their faces as an
    # installed program does.
    face="$(dirname "$BUILD/pellorin")/share/pellorin/fonts/PellorinGothic.ttf"
    sync "$face"
    find "$face" /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) \
        -exec dd if={} iflag=nocache count=0 status=none \; || true
    "$BUILD/bench/map_timer" "$BUILD/pellorin" >/dev/null 2>&1
    "$BUILD/bench/map_timer" "${FLOOR[@]}" >/dev/null 2>&1
    if [ -n "${AGAINST:-}" ]; then
        [ $want_window = 0 ] || { echo "AGAINST is for startup only" >&2; exit 2; }
        B_NAME=against
        "$BUILD/bench/map_timer" "$AGAINST" >/dev/null 2>&1
    fi

    for who in a b; do
        : >"$WORK/$who.startup"
        : >"$WORK/$who.startcpu"
        : >"$WORK/$who.startticks"
        : >"$WORK/$who.idle"
        : >"$WORK/$who.idlepeak"
    done
    # (a) start-up, the shipped program and the floor without any bench
    # mode, timed from outside: from fork to the X server's MapNotify of the
    # first window, and the CPU time the process had used at that moment.
    # (b) memory: resident a second after the window was mapped.
    map_time() { # who extra-args...
        local who=$1
        shift
        local cmd
        if [ "$who" = a ]; then cmd=("${PROGRAM:-$BUILD/pellorin}"); else cmd=("${AGAINST:-${FLOOR[@]}}"); fi
        if ! "$BUILD/bench/map_timer" "$@" "${cmd[@]}" >"$WORK/out" 2>"$WORK/err"; then
            echo "failed: map_timer ${cmd[*]}" >&2
            cat "$WORK/err" >&2
            exit 1
        fi
    }
    for _ in $(seq "$STARTUP_RUNS"); do
        for who in a b; do
            map_time $who
            value map_ms >>"$WORK/$who.startup"
            value cpu_ms >>"$WORK/$who.startcpu"
            value stat_cpu_ms >>"$WORK/$who.startticks"
        done
    done
    for _ in $(seq "$RUNS"); do
        for who in a b; do
            map_time $who --rss-after 1000
            value rss_kb | to_mib >>"$WORK/$who.idle"
            [ -z "${AGAINST:-}" ] || continue
            run_mode "$(prog_of $who)" idle
            value peak_rss_kb | to_mib >>"$WORK/$who.idlepeak"
        done
    done
    echo
    echo "(a) start-up: fork to the X server's MapNotify of the window ($STARTUP_RUNS pairs)"
    report "start-up to mapped" "$WORK/a.startup" "$WORK/b.startup" ms 1.05
    report "  CPU time at mapping" "$WORK/a.startcpu" "$WORK/b.startcpu" ms 1.05
    report "  the same, in clock ticks" "$WORK/a.startticks" "$WORK/b.startticks" ms
    echo "(b) memory ($RUNS runs each)"
    report "idle resident (1 s after)" "$WORK/a.idle" "$WORK/b.idle" MiB 1.05
    [ -n "${AGAINST:-}" ] || report "peak resident, idle mode" "$WORK/a.idlepeak" "$WORK/b.idlepeak" MiB

    # (c) instructions until the window is mapped, counted by callgrind
    # (everything before the first xcb_map_window): the same on a busy
    # machine as on a quiet one, where times are not.
    if command -v valgrind >/dev/null; then
        to_map() { # program args... ; prints the instruction count
            local pid
            valgrind --tool=callgrind --dump-before=xcb_map_window --callgrind-out-file="$WORK/cg.%p" \
                "$@" >/dev/null 2>&1 &
            pid=$!
            for _ in $(seq 600); do
                [ -s "$WORK/cg.$pid.1" ] && break
                sleep 0.1
            done
            sleep 0.2
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            awk '/^summary:/ { print $2 / 1e6 }' "$WORK/cg.$pid.1"
            rm -f "$WORK"/cg.*
        }
        to_map "${PROGRAM:-$BUILD/pellorin}" >"$WORK/a.instr"
        to_map "${AGAINST:-${FLOOR[@]}}" >"$WORK/b.instr"
        echo "(c) instructions until the window is mapped (callgrind, one run each)"
        report "instructions to mapped" "$WORK/a.instr" "$WORK/b.instr" M 1.05
    fi
fi

# (c) load and save. The save mode loads the file (timed: read to painted)
# and then saves it (timed: text fetched to file flushed).
load_and_save() {
    echo "(c) load into the editor until painted, and save ($RUNS runs each; Japanese template-like"
    echo "    Shift-JIS text, CR LF lines of about 100 bytes; each saved file must equal the loaded one)"
    for size in $SIZES; do
        file="$WORK/text-$size.asx"
        "$BUILD/bench/bench_text" "$size" "$file"
        for who in a b; do
            : >"$WORK/$who.load"
            : >"$WORK/$who.save"
            : >"$WORK/$who.loadpeak"
            : >"$WORK/$who.mbps"
        done
        for _ in $(seq "$RUNS"); do
            for who in a b; do
                saved="$WORK/saved-$who.asx"
                rm -f "$saved"
                run_mode "$(prog_of $who)" save "$file" "$saved"
                if ! cmp -s "$file" "$saved"; then
                    echo "$who: the saved file differs from the loaded one" >&2
                    exit 1
                fi
                value load_ms >>"$WORK/$who.load"
                value save_ms >>"$WORK/$who.save"
                value peak_rss_kb | to_mib >>"$WORK/$who.loadpeak"
                value load_ms | awk -v mb="$size" '{ printf "%.2f\n", mb * 1000 / $1 }' >>"$WORK/$who.mbps"
            done
        done
        rm -f "$WORK"/saved-*.asx
        # Beside the floor, large loads and saves may cost a fifth more;
        # beside the build before a change, a twentieth, memory too.
        target=()
        peak_target=()
        if [ "$B_NAME" = against ]; then
            target=(1.05)
            peak_target=(1.05)
        else
            awk -v s="$size" 'BEGIN { exit !(s >= 20) }' && target=(1.2)
        fi
        report "load ${size} MB" "$WORK/a.load" "$WORK/b.load" ms "${target[@]}"
        report "  load speed ${size} MB" "$WORK/a.mbps" "$WORK/b.mbps" MB/s
        report "save ${size} MB" "$WORK/a.save" "$WORK/b.save" ms "${target[@]}"
        report "  peak resident ${size} MB" "$WORK/a.loadpeak" "$WORK/b.loadpeak" MiB "${peak_target[@]}"
        if [ "$size" = 20 ]; then mv "$file" "$WORK/typing.asx"; else rm -f "$file"; fi
    done
}

if [ $want_window = 1 ]; then
    load_and_save

    # (d) typing: with a 20 MB text, key presses posted one at a time, each
    # timed until the editor has painted it.
    echo "(d) typing with a 20 MB text loaded: $KEYS key presses per run, each until painted ($RUNS runs each)"
    [ -e "$WORK/typing.asx" ] || "$BUILD/bench/bench_text" 20 "$WORK/typing.asx"
    for who in a b; do
        : >"$WORK/$who.typemed"
        : >"$WORK/$who.typeworst"
    done
    for _ in $(seq "$RUNS"); do
        for who in a b; do
            run_mode "$(prog_of $who)" type "$WORK/typing.asx" "$KEYS"
            value type_median_ms >>"$WORK/$who.typemed"
            value type_worst_ms >>"$WORK/$who.typeworst"
        done
    done
    report "key to paint, median" "$WORK/a.typemed" "$WORK/b.typemed" ms 1.2
    report "key to paint, worst" "$WORK/a.typeworst" "$WORK/b.typeworst" ms
fi

if [ $want_loads = 1 ]; then
    PROG_A=("${PELLORIN[@]}")
    A_NAME=pellorin
    if [ -n "${AGAINST_DRIVER:-}" ]; then
        PROG_B=("$AGAINST_DRIVER")
        B_NAME=against
    else
        PROG_B=("${FLOOR[@]}")
        B_NAME=floor
    fi
    # Both builds' faces as an installed program finds them (see startup).
    for face in "$(dirname "$BUILD/pellorin")/share/pellorin/fonts/PellorinGothic.ttf" \
                ${AGAINST_DRIVER:+"$(dirname "$AGAINST_DRIVER")/share/pellorin/fonts/PellorinGothic.ttf"}; do
        [ -e "$face" ] || continue
        sync "$face"
        dd if="$face" iflag=nocache count=0 status=none || true
    done
    run_mode PROG_A idle
    run_mode PROG_B idle
    echo
    echo "=== Loads: $A_NAME beside $B_NAME${AGAINST_DRIVER:+ ($AGAINST_DRIVER)}; alternating, the ratio taken pair by pair"
    load_and_save
    # (e) Ctrl+Z after a load, then Ctrl+Y, each until painted: the load's
    # step of the undo (the editor held its template before).
    echo "(e) undo and redo of a load, pellorin alone ($RUNS runs each)"
    for size in $SIZES; do
        file="$WORK/text-$size.asx"
        "$BUILD/bench/bench_text" "$size" "$file"
        : >"$WORK/a.undo"
        : >"$WORK/a.redo"
        : >"$WORK/a.undopeak"
        for _ in $(seq "$RUNS"); do
            run_mode PROG_A undo "$file"
            value undo_ms >>"$WORK/a.undo"
            value redo_ms >>"$WORK/a.redo"
            value peak_rss_kb | to_mib >>"$WORK/a.undopeak"
        done
        rm -f "$file"
        printf '  %-26s %s ms\n' "undo of a ${size} MB load" "$(stats "$WORK/a.undo")"
        printf '  %-26s %s ms\n' "  redo" "$(stats "$WORK/a.redo")"
        printf '  %-26s %s MiB\n' "  peak resident" "$(stats "$WORK/a.undopeak")"
    done
    # (f) a load over a large text, which the undo keeps: the earlier text
    # is the templates over and over (short lines, the most to take away),
    # the loaded one Japanese text of the same size.
    if [ -n "${AGAINST_DRIVER:-}" ]; then
        echo "(f) load over a text of the same size until painted ($RUNS runs each)"
        for size in ${OVER_SIZES:-0.5 1 2}; do
            "$BUILD/bench/bench_text" "$size" "$WORK/over.asx" ascii
            "$BUILD/bench/bench_text" "$size" "$WORK/text.asx"
            for who in a b; do
                : >"$WORK/$who.over"
                : >"$WORK/$who.overpeak"
            done
            for _ in $(seq "$RUNS"); do
                for who in a b; do
                    run_mode "$(prog_of $who)" reload "$WORK/over.asx" "$WORK/text.asx"
                    value load_ms | tail -1 >>"$WORK/$who.over"
                    value peak_rss_kb | to_mib >>"$WORK/$who.overpeak"
                done
            done
            rm -f "$WORK/over.asx" "$WORK/text.asx"
            report "load ${size} MB over ${size} MB" "$WORK/a.over" "$WORK/b.over" ms 1.05
            report "  peak resident" "$WORK/a.overpeak" "$WORK/b.overpeak" MiB 1.05
        done
    fi
fi

# What the editor's settings cost with a large text, on the floor: each
# variant in turn with the floor as it is (no wrapping, scroll bars always
# shown, the core's codec).
if [ $want_settings = 1 ]; then
    echo
    echo "=== Settings: the floor with one choice changed, beside the floor ($RUNS runs each, alternating)"
    file="$WORK/settings.asx"
    "$BUILD/bench/bench_text" 20 "$file"
    PROG_B=("${FLOOR[@]}")
    B_NAME=floor
    for variant in --as-needed --wrap --qt-codec; do
        PROG_A=("${FLOOR[@]}" "$variant")
        A_NAME="floor$variant"
        for who in a b; do
            : >"$WORK/$who.load"
            : >"$WORK/$who.save"
        done
        for _ in $(seq "$RUNS"); do
            for who in a b; do
                run_mode "$(prog_of $who)" save "$file" "$WORK/saved.asx"
                value load_ms >>"$WORK/$who.load"
                value save_ms >>"$WORK/$who.save"
            done
        done
        report "load 20 MB" "$WORK/a.load" "$WORK/b.load" ms
        report "save 20 MB" "$WORK/a.save" "$WORK/b.save" ms
    done

    # One line of 1 MB: the whole line is laid out at once, on loading
    # and again on every key press.
    echo "    One line of 1 MB (the 1 MB text with its line breaks made spaces); typing: 5 keys a run"
    "$BUILD/bench/bench_text" 1 "$WORK/lines.asx"
    tr '\r\n' '  ' <"$WORK/lines.asx" >"$file"
    for pair in "pellorin:" "floor--wrap:--wrap"; do
        if [ "${pair%%:*}" = pellorin ]; then
            PROG_A=("${PELLORIN[@]}")
        else
            PROG_A=("${FLOOR[@]}" "${pair#*:}")
        fi
        A_NAME=${pair%%:*}
        for who in a b; do
            : >"$WORK/$who.load"
            : >"$WORK/$who.typemed"
        done
        for _ in $(seq "$RUNS"); do
            for who in a b; do
                run_mode "$(prog_of $who)" type "$file" 5
                value load_ms >>"$WORK/$who.load"
                value type_median_ms >>"$WORK/$who.typemed"
            done
        done
        report "load one 1 MB line" "$WORK/a.load" "$WORK/b.load" ms
        report "key to paint, median" "$WORK/a.typemed" "$WORK/b.typemed" ms
    done
fi
echo
echo "Load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
