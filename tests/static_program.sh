#!/bin/sh
# The static program (static/report-filter, the one in the .tar.gz and the
# .rpm): it names no loader and no shared library, and its copy of the
# sample report, from a file and through pipes, is the expected one.  The
# suites test the dynamic program at length; both link the same objects,
# so this checks what the static link alone could break.  .ci/packages runs
# the packaged one in an empty root.
#
#   static_program.sh PROGRAM SAMPLE EXPECTED [EMULATOR...]
set -eu
program=$1 sample=$2 expected=$3
shift 3
folder=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-static.XXXXXX")
trap 'rm -rf "$folder"' EXIT

readelf -lW "$program" >"$folder/headers"
readelf -dW "$program" >"$folder/dynamic"
if grep -q INTERP "$folder/headers" || grep -q '(NEEDED)' "$folder/dynamic"; then
  echo "FAILED: $program names a loader or a shared library" >&2
  exit 1
fi
grep -q '^Elf file type is DYN' "$folder/headers" || {
  echo "FAILED: $program is not position-independent" >&2
  exit 1
}
"$@" "$program" "$sample" "$folder/copy"
cmp "$expected" "$folder/copy"
"$@" "$program" - - <"$sample" | cmp "$expected" -
echo "static program: no loader, no shared library; the expected copy"
