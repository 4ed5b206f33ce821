#!/usr/bin/env bash
# Times report-filter on a single line of SIZE_MIB MiB that arrives through a
# pipe, against two references in the same run, all three fed by cat:
#  - cat: the same line copied through the same pipe by cat;
#  - lines: report-filter on as many bytes of ordinary lines (64 bytes each).
# While it waits for the end of a long line, the program must look at each
# byte arriving once: searching the part it already holds again on every
# read (a pipe delivers 64 KiB at a time) makes the cost grow with the
# square of the line's length, and the ratio to both references with it.
# Checks that the copy is the line itself, and prints medians and ratios.
#
# With WINE=1 it times the 64-bit Windows report-filter.exe under wine64
# instead, on the same line from a file and through a pipe, net of a bare
# start of wine: there every line is also expanded into CR LF, and the pipe
# delivers the line in many small reads, so each costs what the file does
# only if neither the expansion nor the reads look at the held part again.
#
#   bench/long-line.sh [SIZE_MIB]      (default 64; RUNS=5 timed runs each)
#   WINE=1 bench/long-line.sh [SIZE_MIB]
#
# BEFORE=PATH times another build of the program (an .exe with WINE=1) on
# the line through the pipe beside it, in the same turns, and prints the
# ratio of the two.
#
# Needs cmake, a C++ compiler and GNU time as /usr/bin/time (Debian:
# apt-get install time).  Builds into build-compare/ (WINE=1: with the
# MinGW-w64 compilers and wine64, the 64-bit Windows tree of CI and the
# tests, build-win64, with a new wine prefix under /tmp).  Linux (uses
# /dev/shm).
set -euo pipefail

size_mib=${1:-64}
runs=${RUNS:-5}
source "$(dirname "$0")/timing.sh"
require_gnu_time long-line.sh
make_work report-long-line

bytes=$((size_mib << 20))
# The line: words and near misses of the headings, no line-feed until its end;
# and the same number of bytes in lines of 64.  (yes ends by a broken pipe.)
filler='COMPONENTS IN TIME DOMAIN 12.5 -3.25e+01 APPARENT CONDUCTIVITY '
(
    set +o pipefail
    { yes "$filler" | tr -d '\n' | head -c $((bytes - 1)); printf '\n'; } >"$work/line.txt"
    yes "${filler:0:63}" | head -c "$bytes" >"$work/lines.txt"
)

# wine_long_line: the WINE=1 run, from the line made above.
wine_long_line() {
    local wine=$root/cmake/run-under-wine exe=$root/build-win64/report-filter.exe
    # Under wine a terminal is a console of the program's own, as Explorer's
    # is, where it would ask before replacing a copy: the runs read no terminal.
    exec </dev/null
    windows_build report-filter
    source "$root/.ci/lib.sh"
    trap 'remove_wine_prefix; rm -rf "$work"' EXIT
    start_wine 64-bit

    # The copy is the line with a CR before its line-feed.
    head -c $((bytes - 1)) "$work/line.txt" >"$work/expected.txt"
    printf '\r\n' >>"$work/expected.txt"
    command_of() {
        case $1 in
            file) command=("$wine" "$exe" "Z:$work/line.txt" "Z:$2") ;;
            pipe) command=(sh -c 'cat "$1" | "$2" "$3" - "Z:$4"' sh "$work/line.txt" "$wine" "$exe" "$2") ;;
            before) command=(sh -c 'cat "$1" | "$2" "$3" - "Z:$4"' sh "$work/line.txt" "$wine" "$BEFORE" "$2") ;;
            # A start that ends at the missing arguments, its usage unseen.
            start) command=("$wine" "$exe"); quiet=1 ;;
        esac
    }
    local program
    for program in file pipe ${BEFORE:+before}; do
        command_of "$program" "$work/check.out"
        "${command[@]}"
        if ! cmp -s "$work/expected.txt" "$work/check.out"; then
            echo "FAIL: the $program copy of the long line is not the line in CR LF" >&2
            exit 1
        fi
    done
    rm -f "$work/check.out"
    programs=(file pipe start ${BEFORE:+before})
    time_in_turns "$runs" "${programs[@]}"
    print_times "${programs[@]}"
    echo
    echo "One line of $size_mib MiB into report-filter.exe under wine64, copies on /dev/shm, $runs runs;"
    echo "wall seconds net of a bare start of wine (${wall[start]} median, ${least[start]} least)"
    summary "$size_mib" start "file=from a file" "pipe=through a pipe (cat | ...)"
    echo "pipe / file, medians (least): $(ratio pipe file start)"
    [ -z "${BEFORE:-}" ] || echo "pipe / before through the pipe, medians (least): $(ratio pipe before start)"
}
if [ "${WINE:-0}" = 1 ]; then
    wine_long_line
    exit 0
fi

release_build
through_pipe='cat "$1" | "$2" - "$3"'
"$build/report-filter" "$work/line.txt" "$work/check.out"
sh -c "$through_pipe" sh "$work/line.txt" "$build/report-filter" "$work/check.out"
if ! cmp -s "$work/line.txt" "$work/check.out"; then
    echo "FAIL: the copy of the long line differs from the line" >&2
    exit 1
fi
rm -f "$work/check.out"

# command_of PROGRAM OUT: sets `command` to the command line that runs it.
command_of() {
    case $1 in
        filter) command=(sh -c "$through_pipe" sh "$work/line.txt" "$build/report-filter" "$2") ;;
        cat) command=(sh -c 'cat "$1" | cat >"$2"' sh "$work/line.txt" "$2") ;;
        lines) command=(sh -c "$through_pipe" sh "$work/lines.txt" "$build/report-filter" "$2") ;;
        before) command=(sh -c "$through_pipe" sh "$work/line.txt" "$BEFORE" "$2") ;;
    esac
}
programs=(filter cat lines ${BEFORE:+before})
time_in_turns "$runs" "${programs[@]}"
print_times "${programs[@]}"
echo
echo "One line of $size_mib MiB through a pipe (cat | ...), copies on /dev/shm, $runs runs; wall seconds"
summary "$size_mib" "" "filter=report-filter, one line" "cat=cat, the same line" \
    "lines=report-filter, 64-byte lines"
echo "one line / cat, medians (least): $(ratio filter cat)"
echo "one line / 64-byte lines, medians (least): $(ratio filter lines)"
[ -z "${BEFORE:-}" ] || echo "one line / before, medians (least): $(ratio filter before)"
