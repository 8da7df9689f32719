# Installing what a script needs from Debian's packages: one home for the CI scripts and the
# benchmarks, sourced by each. `need COMMAND` tells whether the command is on PATH;
# `install_packages PACKAGE...` installs with apt-get, its progress on standard error, and fails
# with one line where there is no apt-get or the install fails, so that a caller under set -e stops.
need() { command -v "$1" >/dev/null 2>&1; }
install_packages() {
  local script
  script=$(basename "$0")
  if ! need apt-get; then
    echo "$script: cannot install $* (no apt-get here)" >&2
    return 1
  fi
  echo "$script: installing $*" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2 || true
  apt-get install -y -qq "$@" >&2 || { echo "$script: installing $* failed" >&2; return 1; }
}
