#!/usr/bin/env bash
# Times the 64-bit Windows report-filter.exe under wine64 on reports with
# CR LF line ends, the realistic one and the capital-heavy text one, against
#  - floor: bench/floor.c built for Windows: reads 256 KiB blocks in binary
#    mode, scans them once and writes as many bytes as report-filter.exe
#    writes, the least any one-pass filter does;
#  - baseline (with BASELINE=1; slow): bench/baseline.c built for Windows,
#    the classic fgets/strstr/fputs filter through the C runtime's text
#    streams; without it, it still runs once, for its copy;
#  - before (when BEFORE names another report-filter.exe): an earlier build;
# and a bare start of wine (floor.exe without arguments), which is taken
# off every time.  One wine server stays up for the whole run.  Prints the
# versions of the vector code that the program chooses here, checks that the copies agree, then prints per report the
# medians and minimums, their ratios to the floor, and the write calls of
# one run of each filter on the copy, counted with strace.
#
#   bench/windows.sh [SIZE_MIB] [KIND]     (defaults 1024 and both; RUNS=9)
#   BEFORE=old/report-filter.exe bench/windows.sh
#
# Needs the MinGW-w64 compilers, wine64 and strace.  Builds the program in
# the 64-bit Windows tree that CI and the tests use (build-win64, the win64
# preset) and the other programs beside it, in build-win64/bench-tools/.  The
# reports and copies are on /dev/shm, one report at a time (a 1024 MiB
# report and its copies take about 2.5 GiB there), and wine runs in a new
# prefix under /tmp, removed at the end.
set -euo pipefail

size_mib=${1:-1024}
kinds=${2:-realistic text}
runs=${RUNS:-9}
source "$(dirname "$0")/timing.sh"
source "$root/.ci/lib.sh"

windows_build report-filter filter_test
filter_exe=$root/build-win64/report-filter.exe
tools=$root/build-win64/bench-tools
mkdir -p "$tools"
# The floor's scan vectorised for this processor, as the program's is.
x86_64-w64-mingw32-gcc -O3 -march=native -o "$tools/floor.exe" "$root/bench/floor.c"
x86_64-w64-mingw32-gcc -O2 -o "$tools/baseline.exe" "$root/bench/baseline.c"
c++ -std=c++20 -O2 -o "$tools/make_report" "$root/bench/make_report.cpp"
wine=$root/cmake/run-under-wine
# Under wine a terminal is a console of the program's own, as Explorer's
# is, where it would ask before replacing a copy: the runs read no terminal.
exec </dev/null

make_work report-bench-windows
trap 'remove_wine_prefix; rm -rf "$work"' EXIT
start_wine 64-bit

programs=(filter floor start)
[ -n "${BEFORE:-}" ] && programs+=(before)
[ -n "${BASELINE:-}" ] && programs+=(baseline)

# command_of PROGRAM OUT: sets `command` to the command line that runs it.
command_of() {
    case $1 in
        filter) command=("$wine" "$filter_exe" "$report" "Z:$2") ;;
        floor) command=("$wine" "$tools/floor.exe" "$report" "Z:$2" "$kept") ;;
        baseline) command=("$wine" "$tools/baseline.exe" "$report" "Z:$2") ;;
        before) command=("$wine" "$BEFORE" "$report" "Z:$2") ;;
        start) command=("$wine" "$tools/floor.exe"); quiet=1 ;;
    esac
}

# What the program chooses on this processor, from the tests that print it.
"$wine" "$root/build-win64/tests/filter_test.exe" --gtest_filter="$choice_tests" >"$work/choice.log"
vector_choice "$work/choice.log"

# writes PROGRAM: the write calls one run makes to its copy.  Wine's server
# opens the file and hands the descriptor over, and wine's own requests to
# the server are writes too: the copy's descriptor is the one that the most
# bytes are written to.
writes() {
    local out=$work/$1.out log=$work/strace.log
    rm -f "$out"
    command_of "$1" "$out"
    strace -f -o "$log" -e trace=write,pwrite64 "${command[@]}" >/dev/null 2>&1
    awk '/ (write|pwrite64)\([0-9]+,/ && $NF ~ /^[0-9]+$/ {
            fd = $2; sub(/^[a-z0-9]+\(/, "", fd); sub(/,.*/, "", fd)
            bytes[fd] += $NF; calls[fd]++ }
        END { for (fd in bytes) if (bytes[fd] > most) { most = bytes[fd]; n = calls[fd] }
              print n + 0 }' "$log"
}

# measure KIND: makes a report of that kind in CR LF, times the programs on
# it and prints its table.
measure() {
    local kind=$1
    "$tools/make_report" "$kind" "$size_mib" "$work/lf.txt"
    sed 's/$/\r/' "$work/lf.txt" >"$work/report.txt"
    rm "$work/lf.txt"
    report=Z:$work/report.txt
    bytes=$(stat -c %s "$work/report.txt")

    # One untimed round: warms the cache and gives the copies to compare.
    kept=0
    command_of filter "$work/filter.out"
    "${command[@]}"
    kept=$(stat -c %s "$work/filter.out")
    for program in baseline ${BEFORE:+before}; do
        command_of "$program" "$work/$program.out"
        "${command[@]}"
        if ! cmp -s "$work/filter.out" "$work/$program.out"; then
            echo "FAIL: report-filter.exe and $program disagree on the report" >&2
            exit 1
        fi
    done

    time_in_turns "$runs" "${programs[@]}"
    print_times "${programs[@]}"

    echo
    echo "$kind report of $size_mib MiB with CR LF line ends ($bytes bytes, $kept kept), on /dev/shm;"
    echo "medians (minimums) of $runs runs, seconds net of a bare start of wine (${wall[start]} (${least[start]}) s wall, ${cpu[start]} s CPU)"
    printf '%-9s %15s %9s %18s %16s %18s\n' program "wall (min)" CPU "wall / floor (min)" "wall / baseline" "writes per 256 MiB"
    for program in "${programs[@]}"; do
        [ "$program" = start ] && continue
        calls=$(writes "$program")
        awk -v p="$program" -v w="${wall[$program]}" -v m="${least[$program]}" -v c="${cpu[$program]}" \
            -v s="${wall[start]}" -v sm="${least[start]}" -v sc="${cpu[start]}" -v f="${wall[floor]}" \
            -v fm="${least[floor]}" -v b="${wall[baseline]:-}" -v calls="$calls" -v bytes="$bytes" 'BEGIN {
            against_baseline = b == "" ? "-" : sprintf("%.2f", (w - s) / (b - s))
            printf "%-9s %7.3f (%5.3f) %9.3f %10.2f (%5.2f) %16s %18d\n", p, w - s, m - sm, c - sc,
                (w - s) / (f - s), (m - sm) / (fm - sm), against_baseline, calls * 268435456 / bytes }'
    done
    rm -f "$work"/*.txt "$work"/*.out
}

for kind in $kinds; do
    measure "$kind"
done
