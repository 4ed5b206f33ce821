#!/usr/bin/env bash
# Times the 64-bit Windows report-filter.exe under wine64 on a report with
# CR LF line ends, against
#  - floor: bench/floor.c built for Windows: reads 256 KiB blocks in binary
#    mode, scans them once and writes as many bytes as report-filter.exe
#    writes, the least any one-pass filter does;
#  - baseline: bench/baseline.c built for Windows, the classic fgets/strstr/
#    fputs filter through the C runtime's text streams;
#  - before (when BEFORE names another report-filter.exe): an earlier build;
# and a bare start of wine (floor.exe without arguments), which is taken
# off every median.  One wine server stays up for the whole run.  Checks
# that the copies agree, then prints medians, ratios, and the write calls
# of one run of each filter on the copy, counted with strace.
#
#   bench/windows.sh [SIZE_MIB] [KIND]     (defaults 256 and text; RUNS=7)
#   BEFORE=old/report-filter.exe bench/windows.sh
#
# Needs the MinGW-w64 compilers, wine64 and strace.  Builds into
# build-bench-windows/; the reports and copies are on /dev/shm, and wine runs
# in a new prefix under /tmp, removed at the end.
set -euo pipefail

size_mib=${1:-256}
kind=${2:-text}
runs=${RUNS:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench-windows
loader=/usr/lib/wine/wine64

echo "building in $build"
cmake -S "$root" -B "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DREPORT_FILTER_TESTS=OFF >/dev/null
cmake --build "$build/win64" --target report-filter -j2 >/dev/null
x86_64-w64-mingw32-gcc -O3 -o "$build/floor.exe" "$root/bench/floor.c"
x86_64-w64-mingw32-gcc -O2 -o "$build/baseline.exe" "$root/bench/baseline.c"
c++ -std=c++20 -O2 -o "$build/make_report" "$root/bench/make_report.cpp"
filter_exe=$build/win64/report-filter.exe

source "$root/.ci/lib.sh"
source "$root/bench/timing.sh"

work=$(mktemp -d /dev/shm/report-bench-windows.XXXXXX)
make_wine_prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No 32-bit program is needed: where qemu would run one, it refuses at once.
export QEMU_CPU=none
trap 'remove_wine_prefix; rm -rf "$work"' EXIT
wineserver -p
"$loader" wineboot >/dev/null 2>&1 || true

"$build/make_report" "$kind" "$size_mib" "$work/lf.txt"
sed 's/$/\r/' "$work/lf.txt" >"$work/report.txt"
rm "$work/lf.txt"
report=Z:$work/report.txt
bytes=$(stat -c %s "$work/report.txt")

programs=(filter floor baseline start)
[ -n "${BEFORE:-}" ] && programs+=(before)

# command_of PROGRAM OUT: sets `command` to the command line that runs it.
command_of() {
    case $1 in
        filter) command=("$loader" "$filter_exe" "$report" "Z:$2") ;;
        floor) command=("$loader" "$build/floor.exe" "$report" "Z:$2" "$kept") ;;
        baseline) command=("$loader" "$build/baseline.exe" "$report" "Z:$2") ;;
        before) command=("$loader" "$BEFORE" "$report" "Z:$2") ;;
        start) command=("$loader" "$build/floor.exe") ;;
    esac
}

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
for program in "${programs[@]}"; do
    printf '%-9s %s\n' "$program" "${times[$program]}"
done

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

echo
echo "$kind report of $size_mib MiB with CR LF line ends ($bytes bytes, $kept kept), on /dev/shm;"
echo "medians of $runs runs, seconds net of a bare start of wine (${wall[start]} s wall, ${cpu[start]} s CPU)"
printf '%-9s %9s %9s %14s %16s %12s\n' program wall CPU "wall / floor" "wall / baseline" "write calls"
for program in "${programs[@]}"; do
    [ "$program" = start ] && continue
    case $program in filter | before | floor | baseline) calls=$(writes "$program") ;; esac
    awk -v p="$program" -v w="${wall[$program]}" -v c="${cpu[$program]}" -v s="${wall[start]}" \
        -v sc="${cpu[start]}" -v f="${wall[floor]}" -v b="${wall[baseline]}" -v calls="$calls" 'BEGIN {
        printf "%-9s %9.3f %9.3f %14.2f %16.2f %12d\n", p, w - s, c - sc, (w - s) / (f - s), (w - s) / (b - s), calls }'
done
