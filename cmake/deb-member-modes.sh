#!/bin/sh
# Marks every member of the .deb (an ar archive) rw-r--r-- in its header, in
# place; nothing else changes.  CPack writes each member's mode as the file
# it packed had it, under the umask of the one who packs, so that a umask of
# 077 would give other bytes (cmake/package_steps.cmake runs this).
#
#   deb-member-modes.sh PACKAGE.deb
#
# A member's header is 60 bytes: the mode, 8 characters of octal, at byte
# 40, the size of its data, 10 characters of decimal, at byte 48; the data
# follows, padded to an even length.
set -eu
deb=$1
[ "$(head -c 8 "$deb")" = '!<arch>' ] || { echo "error: $deb is not an ar archive" >&2; exit 1; }
total=$(wc -c <"$deb")
offset=8
while [ "$offset" -lt "$total" ]; do
  size=$(dd if="$deb" bs=1 skip=$((offset + 48)) count=10 2>/dev/null | tr -d ' ')
  case $size in
    '' | *[!0-9]*) echo "error: $deb: no member's size at byte $offset" >&2; exit 1 ;;
  esac
  printf '%-8s' 100644 | dd of="$deb" bs=1 seek=$((offset + 40)) conv=notrunc 2>/dev/null
  offset=$((offset + 60 + size + size % 2))
done
