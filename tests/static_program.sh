#!/bin/sh
# The static program (static/report-filter, the one in the .tar.gz and the
# .rpm): it names no loader and no shared library, and its copy of the
# sample report, from a file and through pipes, is the expected one.  The
# suites test the dynamic program at length; both link the same objects,
# so this checks what the static link alone could break.  .ci/packages runs
# the packaged one in an empty root.
#
#   static_program.sh PROGRAM KIND SAMPLE EXPECTED [EMULATOR...]
#
# KIND: static-pie, or static where the C library has no start files for
# that (s390x): then the program is at a fixed address.
set -eu
program=$1 kind=$2 sample=$3 expected=$4
shift 4
folder=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-static.XXXXXX")
trap 'rm -rf "$folder"' EXIT

readelf -lW "$program" >"$folder/headers"
readelf -dW "$program" >"$folder/dynamic"
if grep -q INTERP "$folder/headers" || grep -q '(NEEDED)' "$folder/dynamic"; then
  echo "FAILED: $program names a loader or a shared library" >&2
  exit 1
fi
[ "$kind" = static ] || grep -q '^Elf file type is DYN' "$folder/headers" || {
  echo "FAILED: $program is not position-independent" >&2
  exit 1
}
"$@" "$program" "$sample" "$folder/copy"
cmp "$expected" "$folder/copy"
"$@" "$program" - - <"$sample" | cmp "$expected" -
echo "static program: no loader, no shared library; the expected copy"
