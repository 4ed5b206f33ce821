# What the benchmark scripts share, sourced by each: the project's folder
# `root`, the builds of report-filter, the folder `work` for the reports and
# copies, and the timing, whose `seconds` and `time_in_turns` write into
# `work`.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The Linux build of the benchmarks.
build=$root/build-compare

# make_work NAME: makes the folder `work` on /dev/shm, so that no disk is
# timed, named after NAME; it is removed when the script ends.
make_work() {
    work=$(mktemp -d "/dev/shm/$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
}

# require_gnu_time SCRIPT: stops SCRIPT with a message unless GNU time is
# installed as /usr/bin/time.
require_gnu_time() {
    if [ ! -x /usr/bin/time ]; then
        echo "$1 needs GNU time as /usr/bin/time (Debian: apt-get install time)" >&2
        exit 1
    fi
}

# release_build: builds report-filter in Release mode, without its tests,
# in the folder `build`, saying where.
release_build() {
    echo "building (Release) in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREPORT_FILTER_TESTS=OFF >/dev/null
    cmake --build "$build" --target report-filter -j2 >/dev/null
}

# windows_build TARGET...: builds the targets in the 64-bit Windows tree,
# the one that CI and the tests use (the win64 preset, Release, in
# build-win64), saying where.
windows_build() {
    echo "building (Release, 64-bit Windows) in $root/build-win64"
    (cd "$root" && cmake --preset win64 >/dev/null && cmake --build --preset win64 --target "$@" >/dev/null)
}

# seconds CMD...: runs CMD and prints its wall time and its CPU time (user +
# system, its children's included) in seconds, as WALL/CPU.  CMD keeps its
# own standard output and error.
seconds() {
    local start=$EPOCHREALTIME
    local TIMEFORMAT='%3U %3S'
    { time "$@" 2>&4; } 4>&2 2>"$work/time"
    awk -v a="$start" -v b="$EPOCHREALTIME" '{ printf "%.3f/%.3f\n", b - a, $1 + $2 }' "$work/time"
}

# median N...: prints the median of the numbers.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# minimum N...: prints the least of the numbers.
minimum() {
    printf '%s\n' "$@" | sort -g | head -n 1
}

# time_in_turns RUNS PROGRAM...: times RUNS runs of each PROGRAM, taking
# turns in an order that rotates each round, so that a slow spell of the
# machine hits all alike.  The script's `command_of PROGRAM OUT` sets the
# array `command` to run PROGRAM writing OUT ($work/PROGRAM.out, removed
# before each run and after the last), and `quiet=1` to silence its standard
# error.  Sets the associative arrays `times` (each program's WALL/CPU pairs),
# `wall` and `cpu` (their medians) and `least` (the least wall time).
time_in_turns() {
    local runs=$1
    shift
    local programs=("$@") r i program out pairs
    declare -gA times=() wall=() cpu=() least=()
    for ((r = 0; r < runs; r++)); do
        for ((i = 0; i < ${#programs[@]}; i++)); do
            program=${programs[(r + i) % ${#programs[@]}]}
            out=$work/$program.out
            rm -f "$out"
            quiet=0
            command_of "$program" "$out"
            if [ "$quiet" = 1 ]; then
                times[$program]+="$(seconds "${command[@]}" 2>/dev/null) "
            else
                times[$program]+="$(seconds "${command[@]}") "
            fi
        done
    done
    for program in "${programs[@]}"; do
        rm -f "$work/$program.out"
        read -ra pairs <<<"${times[$program]}"
        wall[$program]=$(median "${pairs[@]%/*}")
        cpu[$program]=$(median "${pairs[@]#*/}")
        least[$program]=$(minimum "${pairs[@]%/*}")
    done
}

# print_times PROGRAM...: prints each program's WALL/CPU pairs, a line each.
print_times() {
    local program
    for program in "$@"; do
        printf '%-9s %s\n' "$program" "${times[$program]}"
    done
}

# summary MIB NET PROGRAM=LABEL...: prints a line for each PROGRAM, under its
# LABEL: its median wall seconds, the median CPU seconds in brackets, its
# least wall seconds, and MiB/s at the median for MIB MiB.  With NET, the
# name of a program (a bare start, say), its times are taken off: its median
# off the medians, its least off the least.
summary() {
    local mib=$1 net=$2 item
    shift 2
    printf '%-30s %13s %7s %8s\n' "" "median (CPU)" least "MiB/s"
    for item in "$@"; do
        awk -v label="${item#*=}" -v w="${wall[${item%%=*}]}" -v c="${cpu[${item%%=*}]}" \
            -v m="${least[${item%%=*}]}" -v nw="${net:+${wall[$net]}}" \
            -v nc="${net:+${cpu[$net]}}" -v nm="${net:+${least[$net]}}" -v mib="$mib" 'BEGIN {
            w -= nw; c -= nc; m -= nm
            printf "%-30s %6.3f (%5.2f) %7.3f %8.0f\n", label, w, c, m, mib / w }'
    done
}

# ratio A B [NET]: prints the ratio of A's median wall time to B's, and in
# brackets that of their least, each net of NET's as in summary.
ratio() {
    local net=${3:-}
    awk -v a="${wall[$1]}" -v b="${wall[$2]}" -v am="${least[$1]}" -v bm="${least[$2]}" \
        -v n="${net:+${wall[$net]}}" -v nm="${net:+${least[$net]}}" \
        'BEGIN { printf "%.2f (%.2f)\n", (a - n) / (b - n), (am - nm) / (bm - nm) }'
}
