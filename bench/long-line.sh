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
# Needs cmake, a C++ compiler and GNU time as /usr/bin/time (Debian:
# apt-get install time).  Builds into build-compare/ (WINE=1: with the
# MinGW-w64 compilers and wine64, into build-bench-windows/, with a new wine
# prefix under /tmp).  Linux (uses /dev/shm).
set -euo pipefail

size_mib=${1:-64}
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-compare

source "$root/bench/timing.sh"
require_gnu_time long-line.sh

work=$(mktemp -d /dev/shm/report-long-line.XXXXXX)
trap 'rm -rf "$work"' EXIT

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
    local loader=/usr/lib/wine/wine64 exe
    build=$root/build-bench-windows
    echo "building (Release, 64-bit Windows) in $build/win64"
    # The tree bench/windows.sh builds too, its tests configured as it needs.
    cmake -S "$root" -B "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DREPORT_FILTER_TESTS=ON >/dev/null
    cmake --build "$build/win64" --target report-filter -j2 >/dev/null
    exe=$build/win64/report-filter.exe
    source "$root/.ci/lib.sh"
    make_wine_prefix
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'remove_wine_prefix; rm -rf "$work"' EXIT
    wineserver -p
    "$loader" wineboot >/dev/null 2>&1 || true

    # The copy is the line with a CR before its line-feed.
    head -c $((bytes - 1)) "$work/line.txt" >"$work/expected.txt"
    printf '\r\n' >>"$work/expected.txt"
    command_of() {
        case $1 in
            file) command=("$loader" "$exe" "Z:$work/line.txt" "Z:$2") ;;
            pipe) command=(sh -c 'cat "$1" | "$2" "$3" - "Z:$4"' sh "$work/line.txt" "$loader" "$exe" "$2") ;;
            # A start that ends at the missing arguments, its usage unseen.
            start) command=("$loader" "$exe"); quiet=1 ;;
        esac
    }
    local program
    for program in file pipe; do
        command_of "$program" "$work/check.out"
        "${command[@]}"
        if ! cmp -s "$work/expected.txt" "$work/check.out"; then
            echo "FAIL: the $program copy of the long line is not the line in CR LF" >&2
            exit 1
        fi
    done
    rm -f "$work/check.out"
    programs=(file pipe start)
    time_in_turns "$runs" "${programs[@]}"
    for program in "${programs[@]}"; do
        printf '%-7s %s\n' "$program" "${times[$program]}"
    done
    echo
    echo "One line of $size_mib MiB into report-filter.exe under wine64, copies on /dev/shm;"
    echo "medians of $runs runs, seconds net of a bare start of wine (${wall[start]} s wall), CPU in brackets"
    awk -v f="${wall[file]}" -v fc="${cpu[file]}" -v p="${wall[pipe]}" -v pc="${cpu[pipe]}" \
        -v s="${wall[start]}" -v sc="${cpu[start]}" -v mib="$size_mib" 'BEGIN {
        printf "%-28s %6.3f (%5.2f)  %7.0f MiB/s\n", "from a file", f - s, fc - sc, mib / (f - s)
        printf "%-28s %6.3f (%5.2f)  %7.0f MiB/s\n", "through a pipe (cat | ...)", p - s, pc - sc, mib / (p - s)
        printf "pipe / file: %.2f\n", (p - s) / (f - s) }'
}
if [ "${WINE:-0}" = 1 ]; then
    wine_long_line
    exit 0
fi

release_build "$root" "$build"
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
    esac
}
programs=(filter cat lines)
time_in_turns "$runs" "${programs[@]}"

medians=()
for program in "${programs[@]}"; do
    printf '%-7s %s\n' "$program" "${times[$program]}"
    medians+=("${wall[$program]}" "${cpu[$program]}")
done
echo
echo "One line of $size_mib MiB through a pipe (cat | ...), copies on /dev/shm; medians of $runs runs:"
echo "wall seconds, CPU seconds in brackets"
awk -v f="${medians[0]}" -v fc="${medians[1]}" -v c="${medians[2]}" -v cc="${medians[3]}" \
    -v l="${medians[4]}" -v lc="${medians[5]}" -v mib="$size_mib" 'BEGIN {
    printf "%-28s %6.3f (%5.2f)  %7.0f MiB/s\n", "report-filter, one line", f, fc, mib / f
    printf "%-28s %6.3f (%5.2f)  %7.0f MiB/s\n", "cat, the same line", c, cc, mib / c
    printf "%-28s %6.3f (%5.2f)  %7.0f MiB/s\n", "report-filter, 64-byte lines", l, lc, mib / l
    printf "one line / cat: %.2f   one line / 64-byte lines: %.2f\n", f / c, f / l }'
