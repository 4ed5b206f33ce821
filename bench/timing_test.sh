#!/usr/bin/env bash
# Checks the timing loop of bench/timing.sh with stand-in programs that only
# note their turn: the order of the turns, the number of runs timed, the
# outputs removed, a quiet program's standard error, and the medians.
# Run by .ci/run; takes a second.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checks=0 failures=0
# check WHAT EXPECTED ACTUAL: counts a failure, saying so, unless they are equal.
check() {
    checks=$((checks + 1))
    if [ "$2" != "$3" ]; then
        echo "FAILED: $1: expected '$2', got '$3'"
        failures=$((failures + 1))
    fi
}

check "median of an odd count" 2 "$(median 3 1 2)"
check "median of an even count" 2.5 "$(median 4 1 3 2)"
check "median of one" 0.25 "$(median 0.25)"
check "minimum, numbers of unlike length" 0.5 "$(minimum 10 9 0.5 100 1)"
check "median, numbers of unlike length" 9 "$(median 10 9 100 1 8)"

# Each stand-in notes its name, finds its output removed before it runs,
# and writes it; "loud" writes to standard error, and is quiet.
command_of() {
    command=(sh -c 'test ! -e "$2" && printf "%s " "$1" >>"$3" && echo out >"$2" &&
        if [ "$1" = loud ]; then echo "loud on stderr" >&2; fi' sh "$1" "$2" "$work/turns")
    if [ "$1" = loud ]; then quiet=1; fi
}
time_in_turns 3 a b loud 2>"$work/stderr"
check "turns, rotating" "a b loud b loud a loud a b " "$(cat "$work/turns")"
for program in a b loud; do
    read -ra pairs <<<"${times[$program]}"
    check "runs timed of $program" 3 "${#pairs[@]}"
    check "a WALL/CPU pair of $program" 1 "$([[ ${pairs[0]} =~ ^[0-9]+\.[0-9]{3}/[0-9]+\.[0-9]{3}$ ]] && echo 1)"
    check "$program's median wall time" "$(median "${pairs[@]%/*}")" "${wall[$program]}"
    check "$program's median CPU time" "$(median "${pairs[@]#*/}")" "${cpu[$program]}"
    check "$program's least wall time" "$(printf '%s\n' "${pairs[@]%/*}" | sort -g | head -n 1)" \
        "${least[$program]}"
    check "$program's output removed at the end" no "$([ -e "$work/$program.out" ] && echo yes || echo no)"
done
check "a quiet program's standard error" "" "$(cat "$work/stderr")"

# A second call starts afresh.
: >"$work/turns"
time_in_turns 1 b 2>/dev/null
check "a second call's turns" "b " "$(cat "$work/turns")"
check "a second call's programs" "b" "${!times[*]}"

# Ratios of the medians and of the least, with and without a start taken off.
declare -A wall=([a]=0.5 [b]=0.3 [start]=0.1) least=([a]=0.3 [b]=0.2 [start]=0.05) cpu=()
check "ratio" "1.67 (1.50)" "$(ratio a b)"
check "ratio net of a start" "2.00 (1.67)" "$(ratio a b start)"
cpu=([a]=0.4 [start]=0.05)
check "summary net of a start" "A                               0.400 ( 0.35)   0.250      160" \
    "$(summary 64 start a=A | tail -n 1)"

if [ "$failures" -eq 0 ]; then
    echo "bench/timing.sh: all $checks checks hold"
else
    echo "bench/timing.sh: $failures of $checks checks failed"
    exit 1
fi
