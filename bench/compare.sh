#!/usr/bin/env bash
# Times report-filter on generated reports in /dev/shm against
#  - floor: bench/floor.c, the least any one-pass filter does: reads the
#    report in 256 KiB blocks, scans every byte once and writes as
#    many bytes as report-filter keeps;
#  - dd: reads and writes every byte once, through user space;
#  - baseline: the classic fgets/strstr/fputs filter (bench/baseline.c);
# checks that report-filter's copy equals the baseline's, and measures
# report-filter's peak resident memory.
#
#   bench/compare.sh [SIZE_MIB]      (default 1024; RUNS=5 timed runs each)
#
# FILTER=PATH times another build of report-filter in its place (an older
# version, say); the memory figures are still taken of this tree's build.
# BEFORE=PATH times another build beside it, in the same turns, checks that
# its copies are the same, and prints the ratio of the two.
# SINK=/dev/null: the timed runs write their copies there, so that only the
# work itself is timed, not tmpfs's cost of new pages (the copies are still
# checked, from the untimed round).
#
# Needs cmake, a C and a C++ compiler, and GNU time as /usr/bin/time
# (Debian: apt-get install time).  Builds into build-compare/.  Times are
# medians with the page cache warm; the programs take turns so that a slow
# spell of the machine hits all of them alike.  The targets are judged on
# wall time; the CPU time (user + system) is shown beside it because it
# suffers less when other work shares the machine.
set -euo pipefail

size_mib=${1:-1024}
runs=${RUNS:-5}
source "$(dirname "$0")/timing.sh"
require_gnu_time compare.sh
release_build
c++ -std=c++20 -O2 -o "$build/make_report" "$root/bench/make_report.cpp"
cc -O2 -o "$build/baseline" "$root/bench/baseline.c"
# Its scan vectorised for this processor, as report-filter's search is.
cc -O3 -march=native -o "$build/floor" "$root/bench/floor.c"
filter=${FILTER:-$build/report-filter}

make_work report-bench

# verdict OK: "met" when OK is 1, else "NOT met".
verdict() { if [ "$1" = 1 ]; then echo met; else echo "NOT met"; fi; }

# command_of PROGRAM OUT: sets `command` to the command line that runs it
# on the current report.
command_of() {
    set -- "$1" "${SINK:-$2}"
    case $1 in
        filter) command=("$filter" "$report" "$2") ;;
        # The floor prints its count of line-feeds on standard error.
        floor) command=("$build/floor" "$report" "$2" "$kept"); quiet=1 ;;
        dd) command=(dd if="$report" of="$2" bs=1M status=none) ;;
        baseline) command=("$build/baseline" "$report" "$2") ;;
        before) command=("$BEFORE" "$report" "$2") ;;
    esac
}

programs=(filter floor dd baseline)
[ -n "${BEFORE:-}" ] && programs+=(before)
befores=()
results=()
for kind in realistic text; do
    report=$work/$kind.txt
    "$build/make_report" "$kind" "$size_mib" "$report"
    bytes=$(stat -c %s "$report")

    # One untimed round warms the cache and gives the copies to compare.
    "$filter" "$report" "$work/filter.out"
    "$build/baseline" "$report" "$work/baseline.out"
    if ! cmp -s "$work/filter.out" "$work/baseline.out"; then
        echo "FAIL: report-filter and the baseline disagree on the $kind report" >&2
        exit 1
    fi
    if [ -n "${BEFORE:-}" ]; then
        "$BEFORE" "$report" "$work/before.out"
        if ! cmp -s "$work/filter.out" "$work/before.out"; then
            echo "FAIL: report-filter and BEFORE disagree on the $kind report" >&2
            exit 1
        fi
    fi
    kept=$(stat -c %s "$work/filter.out")
    dd if="$report" of="$work/dd.out" bs=1M status=none

    time_in_turns "$runs" "${programs[@]}"
    medians=()
    print_times "${programs[@]}" | sed "s/^/$kind /"
    # The table below has the four programs' columns; BEFORE has a line of its own.
    for program in filter floor dd baseline; do
        medians+=("${wall[$program]}" "${cpu[$program]}" "${least[$program]}")
    done
    results+=("$kind $bytes $kept ${medians[*]}")
    [ -n "${BEFORE:-}" ] && befores+=("$kind: report-filter / before, medians (least): $(ratio filter before)")
    if [ "$kind" = realistic ]; then
        big_report=$report
    else
        rm -f "$report"
    fi
done

echo
echo "Reports of $size_mib MiB on /dev/shm, copies to /dev/shm; $runs runs: the median wall"
echo "seconds, CPU seconds in brackets, and the least wall seconds; the ratios of the"
echo "medians, those of the least in brackets"
printf '%-10s %-7s %6s %13s %13s %13s %13s %13s %13s %13s\n' kind "" kept floor dd \
    report-filter baseline filter/floor filter/dd base/filter
for line in "${results[@]}"; do
    read -r kind bytes kept f fc fm l lc lm d dc dm b bc bm <<<"$line"
    if [ "$kind" = realistic ]; then max_floor=1.15 min_speedup=5; else max_floor=1.5 min_speedup=2; fi
    awk -v k="$kind" -v bytes="$bytes" -v kept="$kept" -v f="$f" -v fc="$fc" -v fm="$fm" \
        -v l="$l" -v lc="$lc" -v lm="$lm" -v d="$d" -v dc="$dc" -v dm="$dm" -v b="$b" \
        -v bc="$bc" -v bm="$bm" -v max_floor="$max_floor" -v min_speedup="$min_speedup" 'BEGIN {
        r1 = f / l; r2 = b / f
        printf "%-10s %-7s %5.1f%% %6.3f (%4.2f) %6.3f (%4.2f) %6.3f (%4.2f) %6.3f (%4.2f)",
            k, "median", 100 * kept / bytes, l, lc, d, dc, f, fc, b, bc
        printf " %6.2f (%4.2f) %6.2f (%4.2f) %6.2f (%4.2f)\n", r1, fm / lm, f / d, fm / dm, r2, bm / fm
        printf "%-10s %-7s %6s %6.3f %6s %6.3f %6s %6.3f %6s %6.3f\n", "", "least", "",
            lm, "", dm, "", fm, "", bm
        printf "%18s target filter/floor <= %s: %s (CPU %.2f); base/filter >= %s: %s\n", "",
            max_floor, (r1 <= max_floor ? "met" : "NOT met"), fc / lc, min_speedup,
            (r2 >= min_speedup ? "met" : "NOT met") }'
done

for line in "${befores[@]}"; do
    echo "$line"
done

# peak_kib INPUT: report-filter's peak resident memory on INPUT, in KiB.
peak_kib() {
    /usr/bin/time -f %M "$build/report-filter" "$1" "$work/peak.out" 2>&1 >/dev/null | tail -n 1
}
"$build/make_report" realistic 1k "$work/small.txt"
small=$(peak_kib "$work/small.txt")
big=$(peak_kib "$big_report")
rm -f "$big_report"

# One line of 256 MiB with a resistivity heading in its middle: the line is
# kept whole and the line after it is left out.
half=$((128 << 20))
{
    head -c "$half" /dev/zero | tr '\0' x
    printf 'APPARENT RESISTIVITIES'
    head -c "$half" /dev/zero | tr '\0' y
    printf '\nleft out\n'
} >"$work/line.txt"
line_bytes=$((2 * half + 23))
line=$(peak_kib "$work/line.txt")
if [ "$(stat -c %s "$work/peak.out")" = "$line_bytes" ] &&
    head -c "$line_bytes" "$work/line.txt" | cmp -s - "$work/peak.out"; then
    line_ok=1
else
    line_ok=0
fi

echo
echo "Peak resident memory of report-filter (GNU time %M)"
printf '  %-32s %8s KiB\n' "1 KiB realistic report" "$small" "$size_mib MiB realistic report" "$big" \
    "one line of 256 MiB" "$line"
# A 1 KiB report never touches most of the 256 KiB block buffer; past that
# the two must not differ.
same=$((big <= 8192 && big - small <= 256))
echo "  <= 8 MiB, and above the 1 KiB report's by at most the untouched block: $(verdict "$same")"
echo "  the 256 MiB line copied whole and the next line left out: $(verdict "$line_ok")"
