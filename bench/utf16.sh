#!/usr/bin/env bash
# Times report-filter on a report in UTF-16, as Windows PowerShell 5.1
# writes one (little-endian, with its mark, CR LF line ends: the realistic
# report turned so and cut to SIZE_MIB), against the floor on the same bytes:
# bench/floor.c, its scan vectorised for this processor, reading 256 KiB
# blocks and writing as many bytes as report-filter keeps.  Checks first that
# the copy, turned back into 8-bit text, is the copy of the 8-bit report.
#
#   bench/utf16.sh [SIZE_MIB]          (default 256; RUNS=21)
#   WINE=1 bench/utf16.sh [SIZE_MIB]   (default 1024): the 64-bit Windows
#                                       program under wine64, net of a bare
#                                       start of wine
#
# BEFORE=PATH times another build of the program (an .exe with WINE=1)
# beside it, in the same turns, checks its copy and prints the ratio.
#
# Builds into build-compare/ (Linux) or the win64 tree (WINE=1); the report
# and copies are on /dev/shm.  Needs iconv.
set -euo pipefail

runs=${RUNS:-21}
source "$(dirname "$0")/timing.sh"
release_build  # the Linux program, for the check in both cases
if [ -n "${WINE:-}" ]; then
    size_mib=${1:-1024}
    source "$root/.ci/lib.sh"
    windows_build report-filter
    tools=$root/build-win64/bench-tools
    mkdir -p "$tools"
    x86_64-w64-mingw32-gcc -O3 -march=native -o "$tools/floor.exe" "$root/bench/floor.c"
    wine=$root/cmake/run-under-wine
    # Under wine a terminal is a console of the program's own, as Explorer's
    # is, where it would ask before replacing a copy: the runs read no terminal.
    exec </dev/null
    filter=("$wine" "$root/build-win64/report-filter.exe")
    before=("$wine" "${BEFORE:-}")
    floor=("$wine" "$tools/floor.exe")
    prefix=Z:
else
    size_mib=${1:-256}
    tools=$build
    cc -O3 -march=native -o "$tools/floor" "$root/bench/floor.c"
    filter=("$build/report-filter")
    before=("${BEFORE:-}")
    floor=("$tools/floor")
    prefix=
fi
c++ -std=c++20 -O2 -o "$tools/make_report" "$root/bench/make_report.cpp"

make_work report-bench-utf16
if [ -n "${WINE:-}" ]; then
    trap 'remove_wine_prefix; rm -rf "$work"' EXIT
    start_wine 64-bit
fi

# Half the size in 8-bit text is a little more than the size in UTF-16.
"$tools/make_report" realistic $((size_mib / 2 + 1)) "$work/lf.txt"
{ printf '\377\376'; sed 's/$/\r/' "$work/lf.txt" | iconv -t UTF-16LE; } >"$work/report.txt"
truncate -s $((size_mib << 20)) "$work/report.txt"
rm "$work/lf.txt"
report=$prefix$work/report.txt

# command_of PROGRAM OUT: sets `command` to the command line that runs it.
command_of() {
    case $1 in
        filter) command=("${filter[@]}" "$report" "$prefix$2") ;;
        before) command=("${before[@]}" "$report" "$prefix$2") ;;
        floor) command=("${floor[@]}" "$report" "$prefix$2" "$kept"); quiet=1 ;;
        start) command=("${floor[@]}"); quiet=1 ;;
    esac
}

# One untimed round: warms the cache, and the copy checked.
command_of filter "$work/filter.out"
"${command[@]}"
kept=$(stat -c %s "$work/filter.out")
iconv -f UTF-16 -t UTF-8 "$work/filter.out" | tr -d '\r' >"$work/copy8.txt"
iconv -f UTF-16 -t UTF-8 "$work/report.txt" | tr -d '\r' >"$work/report8.txt"
if ! "$build/report-filter" "$work/report8.txt" - | cmp -s - "$work/copy8.txt"; then
    echo "FAIL: the copy in UTF-16 is not the copy of the report in 8-bit text" >&2
    exit 1
fi
rm -f "$work/copy8.txt" "$work/report8.txt"
if [ -n "${BEFORE:-}" ]; then
    command_of before "$work/before.out"
    "${command[@]}"
    if ! cmp -s "$work/filter.out" "$work/before.out"; then
        echo "FAIL: the copies of report-filter and BEFORE differ" >&2
        exit 1
    fi
fi

programs=(filter floor)
[ -n "${BEFORE:-}" ] && programs+=(before)
net=
[ -n "${WINE:-}" ] && { programs+=(start); net=start; }
time_in_turns "$runs" "${programs[@]}"
print_times "${programs[@]}"
echo
echo "report in UTF-16LE of $size_mib MiB ($kept bytes kept), on /dev/shm; medians of $runs runs${net:+, net of a bare start of wine}"
summary "$size_mib" "$net" filter=report-filter floor="read all, write the kept"
echo "report-filter / floor: $(ratio filter floor $net)"
[ -z "${BEFORE:-}" ] || echo "report-filter / before: $(ratio filter before $net)"
