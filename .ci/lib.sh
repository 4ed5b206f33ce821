# The steps that the CI stages share, sourced by each of them (and by
# bench/windows.sh, for its wine prefix).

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

# install_missing: installs the packages noted as missing, without their
# recommendations, says which, and forgets them; does nothing when none is.
install_missing() {
  [ ${#ci_missing[@]} -gt 0 ] || return 0
  echo "installing: ${ci_missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${ci_missing[@]}"
  ci_missing=()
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
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/report-filter-wine.XXXXXX")
  export WINEPREFIX
}

# remove_wine_prefix: stops the wine server of $WINEPREFIX and its services,
# then removes the prefix and the folder in /tmp, named in the prefix, that
# held the server's socket.  Never fails.
remove_wine_prefix() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  local server_dir
  server_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
  if [[ $server_dir == wine-?* && $server_dir != */* ]]; then
    rm -rf "/tmp/$server_dir"
  fi
  rm -rf "$WINEPREFIX"
}
