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
#   bench/long-line.sh [SIZE_MIB]      (default 64; RUNS=5 timed runs each)
#
# Needs cmake, a C++ compiler and GNU time as /usr/bin/time (Debian:
# apt-get install time).  Builds into build-compare/.  Linux (uses /dev/shm).
set -euo pipefail

size_mib=${1:-64}
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-compare

source "$root/bench/timing.sh"
require_gnu_time long-line.sh

release_build "$root" "$build"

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
