#!/bin/sh
# Writes CHANGELOG.md in Debian's changelog format, gzipped as Debian wants
# it (no name or time stamp in the header, so two builds give the same bytes):
#
#   debian-changelog.sh CHANGELOG.md PACKAGE VERSION MAINTAINER OUTPUT.gz
#
# Each "## [X.Y.Z] - YYYY-MM-DD" section becomes an entry for version X.Y.Z,
# newest first as in CHANGELOG.md; "### Added" and the like become lines of
# their own, "- " items become "* " items, and the words are kept as they are.
# The "Unreleased" section is left out, as it belongs to no version yet, but
# its lines are checked as if it were in, so that a line too long fails the
# build the day it is written rather than the day of the release.
# CHANGELOG.md gives dates only, and Debian's entries need a time that rises
# from each entry to the next: an entry's time is noon UTC, a second later
# for each older entry of the same date.
# Fails, writing nothing, when the newest section is not VERSION, when a
# section is empty, or when a line of an entry's text would be longer than
# 80 characters (2 more than in CHANGELOG.md, for the indent).
set -eu
if [ $# -ne 5 ]; then
  echo "usage: $0 CHANGELOG.md PACKAGE VERSION MAINTAINER OUTPUT.gz" >&2
  exit 2
fi
changelog=$1 package=$2 version=$3 maintainer=$4 output=$5

# Each release's date and its time of day, the seconds after noon, in the
# order of CHANGELOG.md: "VERSION DATE SECONDS".
releases=$(awk '/^## \[[0-9]/ {
    v = $2; gsub(/[][]/, "", v); d = $4
    n++; version[n] = v; date[n] = d
  }
  END {
    for (i = 1; i <= n; i++) {
      older = 0
      for (j = i + 1; j <= n; j++) if (date[j] == date[i]) older++
      print version[i], date[i], older
    }
  }' "$changelog")
[ -n "$releases" ] || { echo "error: $changelog names no version" >&2; exit 1; }

# The trailer's dates, "VERSION RFC-2822-DATE" a line, by date(1), which
# knows the day of the week.
stamps=$(echo "$releases" | while read -r v d s; do
  stamp=$(date -u -R -d "$d 12:00:$(printf %02d "$s")") ||
    { echo "error: $changelog: version $v has the date '$d'" >&2; exit 1; }
  echo "$v $stamp"
done)

text=$(awk -v package="$package" -v version="$version" -v maintainer="$maintainer" \
    -v stamps="$stamps" -v source="$changelog" '
  function fail(message) { print source ": " message > "/dev/stderr"; failed = 1; exit 1 }
  # Checks a line of the entries, and prints it unless it is in the
  # Unreleased section, which is checked only.
  function say(line) {
    if (length(line) > 80)
      fail("line " FNR " would be longer than 80 characters in the Debian changelog: " $0)
    if (!unreleased) print line
  }
  # Ends the open entry with its trailer.
  function close_entry() {
    if (current == "") return
    if (items == 0) fail("version " current " has no entries")
    say(""); print " -- " maintainer "  " stamp[current]; say("")
    current = ""
  }
  BEGIN {
    n = split(stamps, lines, "\n")
    for (i = 1; i <= n; i++) { v = lines[i]; sub(/ .*/, "", v); s = lines[i]; sub(/^[^ ]* /, "", s); stamp[v] = s }
  }
  /^## / {
    close_entry()
    unreleased = ($0 ~ /^## \[Unreleased\]/)
    skipping = ($0 !~ /^## \[[0-9]/) && !unreleased
    if (skipping || unreleased) { items = 0; blank = 0; next }
    current = $2; gsub(/[][]/, "", current)
    if (entries++ == 0 && current != version)
      fail("the newest version is " current ", the project " version)
    say(package " (" current ") unstable; urgency=medium")
    items = 0; blank = 1
    next
  }
  skipping || (current == "" && !unreleased) { next }
  /^[ \t]*$/ { blank = 1; next }
  {
    if (blank) { say(""); blank = 0 }
    if (/^### /) { heading = $0; sub(/^### /, "", heading); say("  " heading ":"); blank = 1; next }
    line = $0
    if (sub(/^- /, "  * ", line)) items++
    else if (sub(/^  /, "    ", line)) {}
    else { line = "  " line; items++ }
    say(line)
  }
  END { if (!failed) close_entry() }
' "$changelog")

printf '%s\n' "$text" | gzip -9 -n >"$output.tmp"
mv "$output.tmp" "$output"
