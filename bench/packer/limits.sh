#!/usr/bin/env bash
# apack's sizes and times on files under other search limits than the shipped ones (see limits.cpp).
# Usage: limits.sh BUILD_DIR [name=value ...] -- <file>...
#   e.g. python3 bench/packer/ratio.py --cut debian && bench/packer/limits.sh build chain=512 -- debian/*
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: limits.sh BUILD_DIR [name=value ...] -- <file>..." >&2; exit 1; }
build=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$repo/packer" "$here/limits.cpp" "$build/packer/libapack_core.a" "$build/support/libsupport.a" \
  -o "$work/limits"
"$work/limits" "$@"
