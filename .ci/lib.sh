# The steps that the CI stages share, sourced by each of them (and by the
# benchmarks that run the Windows program, for its wine prefix).

# The project's folder, wherever this is sourced from.
ci_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every build and every test run uses as many jobs as this machine gives
# the run cores (nproc: under taskset, the cores it allows); the presets
# leave the number to the caller.  Tests that cannot share the machine say
# so themselves (tests/CMakeLists.txt).
ci_jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$ci_jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$ci_jobs}

# Packages that need_command and need_file found missing.
ci_missing=()

# apt_get ARG...: runs apt-get without questions, waiting up to 15 minutes
# for dpkg's lock, which another install (a developer's, on a shared
# machine) may hold; returns apt-get's status.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# need_command COMMAND PACKAGE: notes PACKAGE for install_missing unless
# COMMAND is on the PATH.
need_command() {
  command -v "$1" >/dev/null || ci_missing+=("$2")
}

# need_file PATTERN PACKAGE: notes PACKAGE for install_missing unless a file
# matches PATTERN (a path, or a glob).
need_file() {
  compgen -G "$1" >/dev/null || ci_missing+=("$2")
}

# need_qemu ARCH: notes qemu's user-mode emulators for install_missing
# unless qemu-ARCH-static is there and at least version $ci_qemu_major.
# Debian 12's own qemu (7.2) answers wine's reservations of address space
# with MAP_FIXED_NOREPLACE at another address, so that every start of a
# 32-bit Windows program takes about a minute under it; the backports'
# qemu (10) starts one in seconds.  There, the static emulators are in the
# package qemu-user (qemu-user-static only a name for it), installed from
# backports by install_missing.
ci_qemu_major=10
ci_backports=()
need_qemu() {
  local version
  version=$(qemu_version "qemu-$1-static")
  [ -n "$version" ] && [ "${version%%.*}" -ge "$ci_qemu_major" ] || ci_backports+=(qemu-user)
}

# qemu_version PROGRAM: prints the version that the qemu program PROGRAM
# tells (10.0.2), or nothing when it tells none or is not there.
qemu_version() {
  "$1" --version 2>/dev/null | sed -n '1s/^qemu-[^ ]* version \([0-9][0-9.]*\).*/\1/p'
}

# debian_mirror: prints the address of the Debian archive that this
# machine's apt sources name for its release (deb.debian.org, a mirror, a
# proxy), a space, and the keyring that they name for it (or nothing); it
# reads both forms of source, the one-line .list files and the deb822
# .sources ones.  Prints nothing when none names it.  FOLDER, when given,
# stands for /etc/apt.
debian_mirror() {
  local apt=${1:-/etc/apt} codename file found
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for file in "$apt/sources.list" "$apt"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # deb [option=value ...] URI SUITE COMPONENT...
    found=$(awk -v suite="$codename" '$1 == "deb" {
        keys = ""
        if (match($0, /\[[^]]*\]/)) {
          count = split(substr($0, RSTART + 1, RLENGTH - 2), options, " ")
          for (i = 1; i <= count; i++)
            if (options[i] ~ /^signed-by=/) keys = substr(options[i], 11)
          $0 = substr($0, 1, RSTART - 1) substr($0, RSTART + RLENGTH)
        }
        if ($3 == suite) { print $2, keys; exit }
      }' "$file")
    [ -z "$found" ] || { echo "$found"; return 0; }
  done
  for file in "$apt"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # Stanzas of "Field: value" lines, apart by blank lines; a line that
    # starts with a space goes on with the field before it.
    found=$(awk -v suite="$codename" '
      function stanza_end() {
        if (!found && types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") &&
            enabled != "no" && uri != "") {
          if (keys !~ /^\//) keys = ""
          print uri, keys
          found = 1
        }
        types = suites = uri = keys = enabled = field = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { stanza_end(); next }
      /^[ \t]/ { if (field == "suites") suites = suites " " $0; next }
      {
        field = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
        gsub(/[ \t]+/, " ", value); sub(/^ /, "", value); sub(/ $/, "", value)
        if (field == "types") types = value
        else if (field == "uris") { split(value, uris, " "); uri = uris[1] }
        else if (field == "suites") suites = value
        else if (field == "enabled") enabled = tolower(value)
        else if (field == "signed-by") keys = value
      }
      END { stanza_end() }' "$file")
    [ -z "$found" ] || { echo "$found"; return 0; }
  done
}

# debian_mirror_reads_both_forms: debian_mirror finds the mirror and its
# keyring in sources of either form, among sources of other suites, of
# source packages only, disabled, and commented out, and add_backports
# adds backports from it once; fails, saying so, where they do not.
debian_mirror_reads_both_forms() {
  local codename apt said status=0
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt=$(mktemp -d)
  mkdir "$apt/sources.list.d"
  printf '%s\n' "# deb http://commented.example/debian $codename main" \
    "deb http://security.example/debian-security $codename-security main" \
    "deb [arch=amd64 signed-by=/keys/one-line.gpg] http://one-line.example/debian $codename main" \
    >"$apt/sources.list.d/one-line.list"
  printf '%s\n' "Types: deb" "URIs: http://security.example/debian-security" \
    "Suites: $codename-security" "" "Types: deb-src" "URIs: http://sources.example/debian" \
    "Suites: $codename" "" "Enabled: no" "Types: deb" "URIs: http://disabled.example/debian" \
    "Suites: $codename" "" "types: deb" "uris: http://deb822.example/debian" \
    " http://second.example/debian" "suites: $codename-updates" " $codename" \
    "Signed-By: /keys/deb822.gpg" >"$apt/sources.list.d/debian.sources"
  said=$(debian_mirror "$apt")
  [ "$said" = "http://one-line.example/debian /keys/one-line.gpg" ] || status=1
  rm "$apt/sources.list.d/one-line.list"
  said=$said,$(debian_mirror "$apt")
  [ "${said#*,}" = "http://deb822.example/debian /keys/deb822.gpg" ] || status=1
  [ "$status" = 0 ] ||
    { echo "error: apt's sources read as '${said%%,*}' and '${said#*,}'" >&2; rm -rf "$apt"; return 1; }
  # Backports added from that mirror, with its keyring, once.
  add_backports "$apt" >/dev/null && add_backports "$apt" >/dev/null || status=1
  printf '%s\n' "Types: deb" "URIs: http://deb822.example/debian" "Suites: $codename-backports" \
    "Components: main" "Signed-By: /keys/deb822.gpg" >"$apt/expected"
  cmp -s "$apt/expected" "$apt/sources.list.d/$codename-backports.sources" &&
    [ "$(find "$apt/sources.list.d" -type f | wc -l)" -eq 2 ] || status=1
  rm -rf "$apt"
  [ "$status" = 0 ] || { echo "error: backports not added once, as from the mirror named" >&2; return 1; }
  echo "apt's sources of both forms read: the mirror and its keyring found in each;" \
    "backports added from it once"
}

# add_backports [FOLDER]: adds the backports suite of this machine's
# release to apt's sources, from the mirror that they already name
# (debian_mirror), with the same keyring, unless a source names it
# already; says so when it adds it.  Backports' packages are installed
# only when asked for by name (-t), so that no other install changes.
# FOLDER, when given, stands for /etc/apt.
add_backports() {
  local apt=${1:-/etc/apt} codename mirror keys
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if grep -rqsE "^[^#]*[[:space:]]$codename-backports([[:space:]]|\$)" \
      "$apt/sources.list" "$apt"/sources.list.d/*.list "$apt"/sources.list.d/*.sources; then
    return 0
  fi
  read -r mirror keys < <(debian_mirror "$apt") || true
  [ -n "${mirror:-}" ] ||
    { echo "error: no apt source names Debian's $codename, to take $codename-backports from" >&2; return 1; }
  {
    echo "Types: deb"
    echo "URIs: $mirror"
    echo "Suites: $codename-backports"
    echo "Components: main"
    [ -z "$keys" ] || echo "Signed-By: $keys"
  } >"$apt/sources.list.d/$codename-backports.sources"
  echo "added $codename-backports from $mirror to apt's sources"
}

# need_windows_tools: notes what the Windows builds and wine64 need.  wine64
# and wine are named together, so that wine's dependency is met by the
# 64-bit loader and the 32-bit one (wine32, a foreign architecture here)
# stays out: that one is .ci/setup-wine32's.
need_windows_tools() {
  need_command cmake cmake
  need_command x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
  need_command i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
  need_file /usr/src/googletest/CMakeLists.txt googletest
  need_file /usr/lib/wine/wine64 wine64
  need_command wine wine
}

# need_display_tools: notes what start_display and the console tests need:
# an X server without a screen for wine's console windows, and script, which
# starts a program on a pseudo-terminal.
need_display_tools() {
  need_command Xvfb xvfb
  need_command script bsdutils
}

# start_display: starts an X server without a screen (Xvfb), which shows the
# console windows of the programs that wine starts in a console of their
# own, and exports its DISPLAY; stop_display ends it.  Started before wine's
# server, whose programs take the display they find at their start.
start_display() {
  local number_file
  number_file=$(mktemp)
  # Xvfb writes the number of the display it chose once it takes clients.
  Xvfb -displayfd 3 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  ci_display_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  [ -s "$number_file" ] || { echo "error: Xvfb did not start" >&2; rm -f "$number_file"; return 1; }
  DISPLAY=:$(head -n 1 "$number_file")
  export DISPLAY
  rm -f "$number_file"
  echo "Xvfb on display $DISPLAY"
}

# stop_display: ends the X server that start_display started, if it did.
# Never fails.
stop_display() {
  [ -n "${ci_display_pid:-}" ] || return 0
  kill "$ci_display_pid" 2>/dev/null || true
  wait "$ci_display_pid" 2>/dev/null || true
  ci_display_pid=
}

# install_missing: installs the packages noted as missing, without their
# recommendations, says which, and forgets them; does nothing when none is.
# With REPORT_FILTER_CI_TOOLS_ONLY set (.ci/run, before it starts the
# stages side by side), it then ends the stage, with the status
# $ci_tools_only_status, which .ci/run requires: a stage's first call is
# where its tools are complete.  Not 0, so that a stage that ended there
# when run for its checks fails.
ci_tools_only_status=64
install_missing() {
  install_noted
  [ -z "${REPORT_FILTER_CI_TOOLS_ONLY:-}" ] || exit "$ci_tools_only_status"
}
install_noted() {
  [ ${#ci_missing[@]} -gt 0 ] || [ ${#ci_backports[@]} -gt 0 ] || return 0
  [ ${#ci_backports[@]} -eq 0 ] || add_backports
  echo "installing: ${ci_missing[*]:-}${ci_backports:+ (from backports: ${ci_backports[*]})}"
  apt_get update -qq
  [ ${#ci_missing[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${ci_missing[@]}"
  if [ ${#ci_backports[@]} -gt 0 ]; then
    apt_get install -y -qq --no-install-recommends \
      -t "$(. /etc/os-release && echo "$VERSION_CODENAME")-backports" "${ci_backports[@]}"
  fi
  ci_missing=()
  ci_backports=()
}

# lap NAME: prints "== NAME took N s", N the seconds since the last lap (or
# since the script started).  A failed step stops the stage before its lap.
ci_lap_start=$SECONDS
lap() {
  echo "== $1 took $((SECONDS - ci_lap_start)) s"
  ci_lap_start=$SECONDS
}

# make_wine_prefix: makes an empty folder under /tmp for a new wine prefix and
# exports it as WINEPREFIX, so that no one else's prefix is used or changed.
make_wine_prefix() {
  ci_wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-wine.XXXXXX")
  export WINEPREFIX=$ci_wine_prefix
}

# start_wine [64-bit]: gives this run a wine prefix of its own, made now
# (cmake/run-under-wine --start), with wine's server kept up until
# remove_wine_prefix.  Made before the programs start, so that none of them
# finds it half made, and a time limit or a timed run does not include its
# making.  With 64-bit, no 32-bit program is to start: only qemu reads
# QEMU_CPU, and an unknown model makes it refuse at once, so wine's 32-bit
# half, where installed, is not made under emulation (minutes).
start_wine() {
  make_wine_prefix
  if [ "${1:-}" = 64-bit ]; then
    export QEMU_CPU=none
  fi
  "$ci_root/cmake/run-under-wine" --start
}

# check_standalone EXE OBJDUMP: lists the DLLs that the .exe EXE imports
# (read with the objdump OBJDUMP) and fails unless all are Windows' own:
# advapi32.dll gives the stack protector its random canary.
check_standalone() {
  local exe=$1 objdump=$2
  local dlls
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "$exe imports:" $dlls
  local dll
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | advapi32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
      *) echo "error: $exe needs $dll, which Windows does not provide" >&2; return 1 ;;
    esac
  done
}

# What CI builds of the 32-bit Windows tree: the program and filter_test, the
# only 32-bit programs that .ci/windows32 starts (its other checks run the
# 64-bit tests on the 32-bit program), and what .ci/packages packs.  Its
# install step (which cpack runs) then builds nothing more.
win32_targets=(report-filter filter_test)
win32_configure=(-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)

# The filter_test test that prints the versions of the vector code that the
# processor runs and the one chosen, in one line, "vector versions: VERSION
# chosen; available here: ...": for the CI stages and the benchmarks alike.
choice_tests='VectorVersions.*'

# widest_vector_version: prints the widest version of the vector code that
# this processor runs, as /proc/cpuinfo tells it: avx512 with AVX-512 F, BW
# and VL, else avx2, else sse2.  A 64-bit x86 build that chose another lost
# a table, or its choice is wrong.
widest_vector_version() {
  local flags
  flags=$(grep -m 1 '^flags' /proc/cpuinfo)
  if [[ " $flags " == *" avx512f "* && " $flags " == *" avx512bw "* &&
        " $flags " == *" avx512vl "* ]]; then
    echo avx512
  elif [[ " $flags " == *" avx2 "* ]]; then
    echo avx2
  else
    echo sse2
  fi
}

# vector_choice LOG [VERSION]: prints the line of filter_test's output LOG
# that names the versions; with VERSION, fails unless it says that VERSION
# was chosen.
vector_choice() {
  local log=$1 version=${2:-}
  tr -d '\r' <"$log" | grep -E '^vector versions: ' | awk '!seen[$0]++' | grep . ||
    echo "(no version chosen in $log)"
  [ -n "$version" ] || return 0
  # On the file itself: grep -q at the end of a pipe may stop its writer
  # with SIGPIPE, which pipefail counts as a failure.
  grep -q "^vector versions: $version chosen" "$log"
}

# must_fail WHAT CHECK...: a check's own test: the command CHECK..., a
# check given a bad input (WHAT), must fail; says so when it does, and
# fails, saying so, when it passes.  A check that cannot fail would let its
# mistake through unseen.
must_fail() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "error: $1 passed $what" >&2
    return 1
  fi
  echo "$1 fails on $what, as it must"
}

# choice_check_fails CHECK LOG CHOSEN [NARROWER]: the check CHECK of the
# version chosen (a command, given a log: it passes on LOG, where CHOSEN
# was chosen) fails on LOG without the line that names the versions, and
# on LOG with NARROWER chosen in place of CHOSEN, where CHOSEN is named
# only as available: a check that only printed the line, or found the
# version anywhere in it, would pass them.
choice_check_fails() {
  local check=$1 log=$2 chosen=$3 narrower=${4:-} bad status=0
  bad=$(mktemp -d)
  grep -v '^vector versions: ' "$log" >"$bad/no line.log" || true
  must_fail "a log that names no version chosen" "$check" "$bad/no line.log" || status=1
  if [ -n "$narrower" ]; then
    sed "s/^vector versions: $chosen chosen;/vector versions: $narrower chosen;/" "$log" \
      >"$bad/narrower.log"
    grep -q "^vector versions: $narrower chosen; available here:.* $chosen" "$bad/narrower.log" ||
      { echo "error: no line in $log that says $chosen was chosen" >&2; status=1; }
    must_fail "a log that chose $narrower, naming $chosen as available" "$check" \
      "$bad/narrower.log" || status=1
  fi
  rm -rf "$bad"
  return "$status"
}

# vary_line_ends REPORT COPY: writes COPY, REPORT (with LF line ends) with
# its line ends varied line by line the same way on every run (awk's
# generator with a fixed seed): CR LF, LF, CR CR LF, LF CR, a lone CR inside
# a line, and blank CR LF lines.  The 32-bit Windows build and the aarch64
# build filter the sample report in this form, against the x86-64 programs.
vary_line_ends() {
  awk 'BEGIN { srand(13) } {
      r = rand()
      if (r < 0.4) ends = "\r\n"; else if (r < 0.6) ends = "\n"; else if (r < 0.7) ends = "\r\r\n"
      else if (r < 0.8) ends = "\n\r"; else if (r < 0.9) { $0 = $0 "\r" substr($0, 1, 7); ends = "\r\n" }
      else ends = "\r\n\r\n"
      printf "%s%s", $0, ends }' "$1" >"$2"
}

# remove_wine_prefix: stops the wine server of the prefix that
# make_wine_prefix made, if it made one, and its services, then removes the
# prefix and the folder in /tmp, named in the prefix, that held the server's
# socket; a prefix of the caller's own is left alone.  Never fails.
remove_wine_prefix() {
  [ -n "${ci_wine_prefix:-}" ] || return 0
  export WINEPREFIX=$ci_wine_prefix
  wineserver -k 2>/dev/null || true
  local server_dir
  server_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
  if [[ $server_dir == wine-?* && $server_dir != */* ]]; then
    rm -rf "/tmp/$server_dir"
  fi
  rm -rf "$WINEPREFIX"
}

# check_static PROGRAM [static]: fails unless the Linux program PROGRAM is
# linked -static-pie (CMakeLists.txt) with the protections that such a
# program keeps: `file` says "static-pie linked"; readelf finds no loader
# (INTERP) and no shared library needed, and finds it position-independent
# (type DYN, flagged PIE), its relocations made read-only (GNU_RELRO) and
# bound at the start (BIND_NOW).  With "static", for a C library that has
# no static-pie start files (s390x): linked -static, at a fixed address,
# with no relocations to bind but its read-only part after them
# (GNU_RELRO).  hardening-check cannot tell these of a static program: it
# looks for a program header entry that only a loader needs, and for the
# stack protector among the calls into shared libraries.
check_static() {
  local program=$1 kind=${2:-static-pie} said headers dynamic
  said=$(file -b "$program")
  echo "$program: $said"
  headers=$(readelf -lW "$program")
  dynamic=$(readelf -dW "$program")
  if grep -q 'INTERP' <<<"$headers" || grep -q '(NEEDED)' <<<"$dynamic"; then
    echo "error: $program names a loader or a shared library" >&2
    return 1
  fi
  grep -q 'GNU_RELRO' <<<"$headers" ||
    { echo "error: $program has no read-only part after its relocations" >&2; return 1; }
  if [ "$kind" = static ]; then
    [[ $said == *"statically linked"* ]] ||
      { echo "error: $program is not linked -static" >&2; return 1; }
    echo "$program: no loader, no shared library; RELRO"
    return 0
  fi
  [[ $said == *"static-pie linked"* ]] ||
    { echo "error: $program is not linked -static-pie" >&2; return 1; }
  grep -q '^Elf file type is DYN' <<<"$headers" && grep -Eq '\(FLAGS_1\) .* PIE' <<<"$dynamic" ||
    { echo "error: $program is not position-independent" >&2; return 1; }
  grep -Eq '\(FLAGS\) +BIND_NOW' <<<"$dynamic" ||
    { echo "error: $program's relocations are not bound at the start" >&2; return 1; }
  echo "$program: no loader, no shared library; PIE, RELRO, BIND_NOW"
}

# check_in_empty_root PROGRAM EMULATOR VERSION REPORT=COPY...: runs the
# Linux program PROGRAM in a root that holds nothing but it and the reports
# (chroot, so as root), directly, or with EMULATOR (such as
# qemu-aarch64-static, a static program too, copied into the root) unless
# it is "": the program says "report-filter VERSION"; its copy of each
# REPORT is COPY, byte for byte; a report that is not there gives "No such
# file or directory" and status 1.
check_in_empty_root() {
  local program=$1 emulator=$2 version=$3 root run=() item report said status
  shift 3
  root=$(mktemp -d)
  cp "$program" "$root/report-filter"
  if [ -n "$emulator" ]; then
    cp "$(command -v "$emulator")" "$root/emulator"
    run=(/emulator)
  fi
  run+=(/report-filter)
  said=$(chroot "$root" "${run[@]}" --version | head -n 1)
  [ "$said" = "report-filter $version" ] ||
    { echo "error: in an empty root, $program says '$said'" >&2; rm -rf "$root"; return 1; }
  for item in "$@"; do
    report=${item%%=*}
    cp "$report" "$root/report.txt"
    chroot "$root" "${run[@]}" /report.txt /copy.txt
    if ! cmp "${item#*=}" "$root/copy.txt"; then
      echo "error: in an empty root, $program's copy of $report differs" >&2
      rm -rf "$root"
      return 1
    fi
    echo "$(basename "$report"): the same copy in an empty root"
  done
  status=0
  chroot "$root" "${run[@]}" /missing.txt /copy.txt 2>"$root/said" || status=$?
  cat "$root/said"
  if [ "$status" != 1 ] || ! grep -q 'No such file or directory' "$root/said"; then
    echo "error: in an empty root, a missing report gave status $status" >&2
    rm -rf "$root"
    return 1
  fi
  echo "a missing report: 'No such file or directory', status 1"
  rm -rf "$root"
}
