#!/usr/bin/env bash
# The toolset's main job on the example data: split the level pack into level files, join them
# with the compressor, build the data image and check it against its build list, patch it into the
# game binary, and copy the head of the patched binary.
# Usage: examples/demo.sh [BIN_DIR [OUT_DIR]] (defaults build/bin, demo-out).
# OUT_DIR is made anew: it must not exist, be empty, or be one the demo made before (it holds the
# demo's mark, .vlxtools-demo, which demo.bat writes with the same bytes). Any other is refused.
# DEMO_RUNNER runs each program (e.g. wine64 for the Windows build) and DEMO_EXE is the programs'
# file suffix (.exe there).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
out=${2:-demo-out}

mark=.vlxtools-demo
if [ -e "$out/$mark" ]; then
  rm -rf "$out"
elif [ -e "$out" ] && { [ ! -d "$out" ] || [ -n "$(ls -A "$out")" ]; }; then
  echo "demo.sh: $out is not an empty directory and holds no $mark: the demo did not make it and leaves it alone" >&2
  exit 1
fi
mkdir -p "$out/levels"
printf 'Made by the vlxtools demo, which replaces this directory whole when it runs again.\r\n' > "$out/$mark"
cp -r "$here/data/." "$out/"
cp "$here/GAME.BIN" "$here/levels.txt" "$out/"
cd "$out"

# Each command is echoed as a shell would need it typed (printf %q quotes the $ offset), then run.
runner=${DEMO_RUNNER:-}
exe=${DEMO_EXE:-}
step() { printf '\n$'; printf ' %q' "$@"; printf '\n'; $runner "$1$exe" "${@:2}"; }

cd levels
step "$bin/lvlcarve" ../levels.txt
echo '(expected: level 4 of the example pack has more than 18 rows, so it gets no level file)'
cp "$bin/apack$exe" APACK.EXE
step "$bin/lvlmerge" LEVELS.TSR
cd ..
step "$bin/vlxbuild" BUILD.LST DATA.VLX
step "$bin/vlxinfo" check DATA.VLX BUILD.LST
step "$bin/vlxpatch" GAME.BIN '$2000' DATA.VLX
step "$bin/headcopy" GAME.BIN HEAD.BIN 8192

printf '\nResults in %s:\n' "$PWD"
ls -l levels/LEVELS.TSR DATA.VLX GAME.BIN HEAD.BIN
