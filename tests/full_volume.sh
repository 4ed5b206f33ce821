#!/bin/sh
# A copy written on a volume that fills part-way: a small tmpfs (320 KiB,
# mounted here, so root's right to mount is needed; without it the test is
# skipped) holding a 200,000-byte report, all of it kept, and its earlier
# copy.  A copy beside the report (--beside --force) must fail with the
# system's words for a full disk, leave the earlier copy byte for byte and
# no other file; the two-path command line, which writes in place, must
# name the full disk too.  Run on Linux, and for Windows under wine, whose
# Z: drive reaches the volume; there windows_start_test, when given, then
# starts the program as a desktop shortcut that names a new output there.
#
#   full_volume.sh PROGRAM [RUN-UNDER-WINE [WINDOWS-START-TEST]]
set -eu
program=$1
wine=${2:-}
start_test=${3:-}
volume=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-full.XXXXXX")
# Standard error goes off the volume, which the run fills.
errors_file=$(mktemp "${TMPDIR:-/tmp}/report-filter-full-errors.XXXXXX")
mounted=0
clean_up() {
  cd /
  [ "$mounted" -eq 0 ] || umount "$volume"
  rm -rf "$volume" "$errors_file"
}
trap clean_up EXIT
if ! mount -t tmpfs -o size=320k tmpfs "$volume" 2>/dev/null; then
  echo "cannot mount a small volume here (needs root): skipped"
  exit 77
fi
mounted=1
cd "$volume"

# Runs the program with its arguments; sets status and errors (its standard
# error, without the CRs of Windows' line ends).
run() {
  status=0
  if [ -n "$wine" ]; then
    "$wine" "$program" "$@" 2>"$errors_file" </dev/null || status=$?
  else
    "$program" "$@" 2>"$errors_file" </dev/null || status=$?
  fi
  errors=$(tr -d '\r' <"$errors_file")
}

seq 0 4000 | sed 's/.*/opening line & of a long report, all of it kept/' | head -c 200000 >big.txt
head -c 10400 big.txt >earlier.txt
cp earlier.txt big.filtered.txt
failed=0
fail() {
  echo "error: $*"
  failed=1
}

run --beside --force big.txt
[ "$status" -eq 1 ] || fail "--beside on a full volume: status $status"
[ "$errors" = "big.filtered.txt: No space left on device" ] ||
  fail "--beside on a full volume said: $errors"
cmp -s big.filtered.txt earlier.txt || fail "the earlier copy was changed"
left=$(ls -A | tr '\n' ' ')
[ "$left" = "big.filtered.txt big.txt earlier.txt " ] || fail "the volume holds: $left"

run big.txt out.txt
[ "$status" -eq 1 ] || fail "INPUT OUTPUT on a full volume: status $status"
[ "$errors" = "out.txt: No space left on device" ] ||
  fail "INPUT OUTPUT on a full volume said: $errors"

# A desktop shortcut's new output: the report alone on the volume, which
# cannot hold its copy too.
if [ -n "$start_test" ]; then
  rm -f big.filtered.txt earlier.txt out.txt
  REPORT_FILTER_FULL_FOLDER="Z:$(printf '%s' "$volume" | tr / '\\')" \
    "$wine" "$start_test" --gtest_filter=ExplorerStart.AShortcutsNewOutputOnAFullVolumeLeavesNothing ||
    fail "a desktop shortcut's new output on a full volume"
fi

[ "$failed" -ne 0 ] || echo "a full volume: the earlier copy kept, the full disk named"
exit "$failed"
