# Timing helpers for the benchmark scripts, which source this file after
# setting `work`, a scratch folder.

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
