#!/usr/bin/env bash
# apack's sizes and times on files under other search limits than the shipped ones (see limits.cpp).
# Usage: limits.sh BUILD_DIR [name=value ...] -- <file>...   (limits is built there, see bench/programs.sh)
#   e.g. python3 bench/packer/ratio.py --cut debian && bench/packer/limits.sh build chain=512 -- debian/*
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: limits.sh BUILD_DIR [name=value ...] -- <file>..." >&2; exit 1; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift
source "$repo/bench/programs.sh"
bench_build "$build" bench_limits
"$build/bench/limits" "$@"
