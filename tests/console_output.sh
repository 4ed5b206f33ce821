#!/bin/sh
# Standard output on a Windows console: report-filter.exe started under wine
# on a pseudo-terminal, which wine makes the program's console (its
# standard input and output; standard error goes to a file, or the start
# would be taken for a person's desktop, whose window waits for a key).  A
# copy longer than a console takes in one write, in 8-bit text and in
# UTF-16 of either byte order, must be shown whole, as text, and the run end
# with status 0: a console is never refused as the output.  A UTF-16 report
# cut after an odd byte shows that byte as U+FFFD, at the very end.
#
#   console_output.sh PROGRAM RUN-UNDER-WINE
set -eu
program=$1
wine=$2
folder=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-console.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cd "$folder"

# About 110 KB of opening text, all of it kept; plain ASCII, which every
# console code page shows alike.
seq 0 2999 | sed 's/.*/kept line & of a long opening text/' >report.txt
{ printf '\377\376'; sed 's/$/\r/' report.txt | iconv -f UTF-8 -t UTF-16LE; } >report16.txt
{ printf '\376\377'; sed 's/$/\r/' report.txt | iconv -f UTF-8 -t UTF-16BE; } >report16be.txt
{ cat report16.txt; printf 'A'; } >report16odd.txt
# The terminal shows text in the locale's encoding: UTF-8 here.
LC_ALL=C.UTF-8
export LC_ALL
{ cat report.txt; printf '\357\277\275'; } >report-and-fffd.txt

failed=0
for input in report.txt report16.txt report16be.txt report16odd.txt; do
  expected=report.txt
  [ "$input" != report16odd.txt ] || expected=report-and-fffd.txt
  status=0
  # script gives the program a pseudo-terminal and returns its status.
  script -qec "\"$wine\" \"$program\" $input - 2>errors.txt" /dev/null </dev/null >shown.raw ||
    status=$?
  # The terminal's CR LF line ends and wine's cursor controls are no text.
  tr -d '\r' <shown.raw | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' >shown.txt
  if [ "$status" -ne 0 ] || ! cmp -s shown.txt "$expected"; then
    echo "error: $input to a console: status $status, and the console showed:"
    head -c 300 shown.txt
    echo
    cat errors.txt
    failed=1
  else
    echo "$input to a console: status 0, $(wc -c <shown.txt) bytes shown as written"
  fi
done
exit "$failed"
