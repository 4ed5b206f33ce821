#!/usr/bin/env bash
# Runs the built program under valgrind's memcheck on a few representative
# runs: the sample report to a file and through a pipe, a long single line
# (the buffer grows), the failures (missing input, same file, full disk,
# closed standard output) and --help.  Each run must end with its usual
# status and memcheck must find no error and no leak of any kind.
#
#   tests/memcheck.sh build/report-filter
set -uo pipefail

program=$(realpath "${1:?usage: tests/memcheck.sh PATH-TO-report-filter}")
examples=$(realpath "$(dirname "$0")/../examples")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Its own status, so that a memcheck finding is not taken for a failed run.
memcheck_status=99

# memcheck COMMAND...: runs it under memcheck.  The findings go to a file of
# their own, on a descriptor of their own, so that a closed standard stream
# is not taken over by the log.
memcheck() {
    valgrind --quiet --log-fd=9 --error-exitcode=$memcheck_status --leak-check=full \
        --show-leak-kinds=all --errors-for-leak-kinds=all "$@" 9>"$work/memcheck.txt"
}

passed=0
failed=0

# check NAME EXPECTED-STATUS ACTUAL-STATUS [CONDITION...]: counts one run.
check() {
    local name=$1 expected=$2 actual=$3
    shift 3
    if [ "$actual" = "$memcheck_status" ]; then
        echo "FAIL $name: memcheck found errors:"
        cat memcheck.txt
        failed=$((failed + 1))
    elif [ "$actual" != "$expected" ]; then
        echo "FAIL $name: status $actual, expected $expected"
        failed=$((failed + 1))
    elif [ $# -gt 0 ] && ! "$@"; then
        echo "FAIL $name: wrong output"
        failed=$((failed + 1))
    else
        echo "ok   $name"
        passed=$((passed + 1))
    fi
}

memcheck "$program" "$examples/survey-report.txt" copy.txt 2>err.txt
check "sample report to a file" 0 $? cmp -s copy.txt "$examples/survey-report.filtered.txt"

# A pipe, so that the reads that deliver what has arrived and the flushes
# before each of them are checked too.
cat "$examples/survey-report.txt" | memcheck "$program" - - >piped.txt
check "sample report through a pipe to standard output" 0 $? \
    cmp -s piped.txt "$examples/survey-report.filtered.txt"

{
    printf 'APPARENT RESISTIVITIES\nleft out\n'
    head -c 3000000 /dev/zero | tr '\0' 'x'
    printf 'COMPONENTS IN PROFILE FORMAT\nkept\n'
} >long.txt
memcheck "$program" long.txt long.copy.txt
check "a 3 MB line" 0 $? test "$(wc -c <long.copy.txt)" = $((23 + 3000000 + 29 + 5))

memcheck "$program" missing.txt copy.txt 2>err.txt
check "missing input" 1 $? grep -qx 'missing.txt: No such file or directory' err.txt

memcheck "$program" copy.txt ./copy.txt 2>err.txt
check "input and output the same file" 1 $? \
    grep -qx './copy.txt: input and output are the same file' err.txt

memcheck "$program" "$examples/survey-report.txt" /dev/full 2>err.txt
check "output on a full disk" 1 $? grep -qx '/dev/full: No space left on device' err.txt

memcheck "$program" "$examples/survey-report.txt" - 2>err.txt >&-
check "standard output closed" 1 $? grep -qx -- '-: Bad file descriptor' err.txt

memcheck "$program" --help >help.txt
check "--help" 0 $? grep -q '^usage: report-filter \[OPTION\]\.\.\. \[INPUT \[OUTPUT\]\]$' help.txt

memcheck "$program" --bogus copy.txt 2>err.txt
check "an unknown option" 2 $? grep -qx "report-filter: unknown option '--bogus'" err.txt

memcheck "$program" -v --beside copy.txt ./copy.txt missing.txt 2>err.txt
check "--beside, one report in two spellings" 1 $? \
    grep -qx 'copy.filtered.txt: written, .*' err.txt

echo "memcheck: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
