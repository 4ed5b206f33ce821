# The steps that the CI stages share, sourced by each of them (and, for the
# wine prefix, by bench/windows.sh):
#   need_command, need_file and install_missing: what a stage needs from
#     Debian, installed when it is missing;
#   apt_get: apt-get that waits for another install to let go of dpkg's lock;
#   timed: runs a step and prints how long it took, in one format;
#   make_wine_prefix and remove_wine_prefix: a wine prefix of a run's own.

# How long apt-get waits for dpkg's lock, which another install (a
# developer's, on a shared machine) may hold for minutes.
ci_lock_timeout=900

# Packages that need_command and need_file found missing.
ci_missing=()

# apt_get ARG...: runs apt-get without questions, waiting up to
# $ci_lock_timeout seconds for dpkg's lock; returns apt-get's status.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$ci_lock_timeout" "$@"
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

# install_missing: installs the packages noted as missing, without their
# recommendations, says which, and forgets them; does nothing when none is.
install_missing() {
  [ ${#ci_missing[@]} -gt 0 ] || return 0
  echo "installing: ${ci_missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${ci_missing[@]}"
  ci_missing=()
}

# timed NAME COMMAND...: runs COMMAND, then prints "== NAME took N s"; returns
# COMMAND's status (under set -e a failure stops the stage before the line).
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name took $((SECONDS - start)) s"
}

# make_wine_prefix: makes an empty folder under /tmp for a new wine prefix and
# exports it as WINEPREFIX, so that no one else's prefix is used or changed.
# The caller removes it with remove_wine_prefix (trap remove_wine_prefix EXIT).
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
