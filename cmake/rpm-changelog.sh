#!/bin/sh
# Writes the .rpm's %changelog from the Debian changelog that
# debian-changelog.sh made of CHANGELOG.md, so that both packages tell the
# same history, checked once:
#
#   rpm-changelog.sh CHANGELOG.gz RELEASE OUTPUT
#
# Each Debian entry becomes an rpm entry for VERSION-RELEASE, headed by its
# date and its maintainer ("* Sun Dec 13 2026 NAME <ADDRESS> - 1.1.0-1");
# "* " items become "- " items, their other lines are kept, indented by two,
# and the headings ("Added:") are kept as lines of their own.  A % is
# doubled, as rpm would take it for a macro.  Fails, writing nothing, when
# an entry lacks its trailer or the input holds no entry.
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 CHANGELOG.gz RELEASE OUTPUT" >&2
  exit 2
fi
input=$1 release=$2 output=$3

gzip -dc "$input" | awk -v release="$release" -v source="$input" '
  function fail(message) { print source ": " message > "/dev/stderr"; failed = 1; exit 1 }
  # "report-filter (1.1.0) unstable; urgency=medium" opens an entry.
  /^[^ ]/ {
    if (version != "") fail("the entry for " version " has no trailer")
    version = $2; gsub(/[()]/, "", version); lines = 0
    next
  }
  # " -- NAME <ADDRESS>  Sun, 13 Dec 2026 12:00:01 +0000" closes it.
  /^ -- / {
    who = $0; sub(/^ -- /, "", who); sub(/  .*/, "", who)
    when = $0; sub(/.*  /, "", when); split(when, part, /[ ,]+/)
    if (entries++) print ""
    print "* " part[1] " " part[3] " " part[2] " " part[4] " " who " - " version "-" release
    for (i = 1; i <= lines; i++) print text[i]
    version = ""
    next
  }
  /^[ \t]*$/ { next }
  {
    line = $0; gsub(/%/, "%%", line)
    if (!sub(/^  \* /, "- ", line)) sub(/^  /, "", line)
    text[++lines] = line
  }
  END {
    if (failed) exit 1
    if (version != "") fail("the entry for " version " has no trailer")
    if (!entries) fail("no entry")
  }' >"$output.tmp" || { rm -f "$output.tmp"; exit 1; }
mv "$output.tmp" "$output"
