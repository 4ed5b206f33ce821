#!/usr/bin/env bash
# Times the static program (static/report-filter, in the .tar.gz and the
# .rpm) against the dynamic one (in the .deb), both built from the same
# objects, on the realistic and the text report of SIZE_MIB, copies to
# /dev/null: the median and the least of RUNS runs each, taken in turns,
# and their ratios, static / dynamic.  Checks first that the two copies of
# each report are the same.  Then, where perf is installed, the C library's
# functions that each program spent time in: the static program must run
# the same vector versions as the dynamic one, which the C library chooses
# for the processor at the start in both.
#
#   bench/static.sh [SIZE_MIB]          (default 256; RUNS=21)
#
# Builds into build-compare/; the reports are on /dev/shm.
set -euo pipefail

size_mib=${1:-256}
runs=${RUNS:-21}
source "$(dirname "$0")/timing.sh"
release_build
cmake --build "$build" --target report-filter-static -j2 >/dev/null
c++ -std=c++20 -O2 -o "$build/make_report" "$root/bench/make_report.cpp"
make_work static-bench

# command_of PROGRAM OUT: the program filtering the current report to
# /dev/null (OUT is not written).
command_of() {
    case $1 in
        dynamic) command=("$build/report-filter" "$report" /dev/null) ;;
        static) command=("$build/static/report-filter" "$report" /dev/null) ;;
    esac
}

for kind in realistic text; do
    report=$work/$kind.txt
    "$build/make_report" "$kind" "$size_mib" "$report"
    # An untimed round warms the cache and gives the copies to compare.
    "$build/report-filter" "$report" "$work/dynamic.copy"
    "$build/static/report-filter" "$report" "$work/static.copy"
    if ! cmp -s "$work/dynamic.copy" "$work/static.copy"; then
        echo "FAIL: the static and the dynamic program disagree on the $kind report" >&2
        exit 1
    fi
    rm -f "$work/dynamic.copy" "$work/static.copy"
    time_in_turns "$runs" dynamic static
    print_times dynamic static | sed "s/^/$kind /"
    echo "$kind report, $size_mib MiB, to /dev/null, $runs runs each:"
    summary "$size_mib" "" dynamic="dynamic program" static="static program"
    echo "static / dynamic, medians (least): $(ratio static dynamic)"
    if command -v perf >/dev/null; then
        echo "C library functions with 0.5% of the samples or more:"
        for program in dynamic static; do
            command_of "$program"
            perf record -q -o "$work/perf.data" "${command[@]}" 2>/dev/null
            # The dynamic program's are in libc.so.6; the static one's in
            # itself, and named as the C library names them (__NAME_VERSION).
            perf report -i "$work/perf.data" --stdio --sort dso,symbol --percent-limit 0.5 2>/dev/null |
                awk -v p="$program" '$2 == "libc.so.6" || ($2 == "report-filter" && $4 ~ /^__/) {
                    printf "  %-8s %7s %s\n", p, $1, $4 }'
        done
        rm -f "$work/perf.data"
    fi
    rm -f "$report"
done
