# The benchmark scripts' build of report-filter and their timing, sourced by
# each; `seconds` and `time_in_turns` write into the script's folder `work`.

# require_gnu_time SCRIPT: stops SCRIPT with a message unless GNU time is
# installed as /usr/bin/time.
require_gnu_time() {
    if [ ! -x /usr/bin/time ]; then
        echo "$1 needs GNU time as /usr/bin/time (Debian: apt-get install time)" >&2
        exit 1
    fi
}

# release_build ROOT BUILD: builds report-filter from ROOT in Release mode,
# without its tests, in the folder BUILD, saying where.
release_build() {
    echo "building (Release) in $2"
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DREPORT_FILTER_TESTS=OFF >/dev/null
    cmake --build "$2" --target report-filter -j2 >/dev/null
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
# `wall` and `cpu` (their medians).
time_in_turns() {
    local runs=$1
    shift
    local programs=("$@") r i program out pairs
    declare -gA times=() wall=() cpu=()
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
    done
}
