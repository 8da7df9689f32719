#!/usr/bin/env bash
# Compression and decompression rates of apack on 64 KiB and 1 MiB inputs of three kinds (a level pack,
# source text, random bytes), and the peak resident size of the apack program on each. Everything comes
# from the repository: the levels from bench/corpus/levels.py, the text from the project's own sources
# and history as they stood at a pinned commit (so the input does not change with every commit).
# Usage: speed.sh [BUILD_DIR]   (default: build; needs build/bin/apack and the packer's libraries)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
pinned=44d857d
[ -x /usr/bin/time ] || { echo "speed.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
git -C "$repo" cat-file -e "$pinned^{commit}" 2>/dev/null ||
  { echo "speed.sh: the text input needs a git clone holding commit $pinned" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$repo/packer" "$here/speed.cpp" "$build/packer/libapack_core.a" "$build/support/libsupport.a" \
  -o "$work/speed"

# Inputs: a level pack (the generated levels one after the other), the pinned tree's files followed by the
# pinned history, and random bytes; each cut to 64 KiB and 1 MiB.
python3 "$repo/bench/corpus/levels.py" --count 9000 "$work/levels"
cat "$work"/levels/*.lev > "$work/levels.all"
{ git -C "$repo" ls-tree -r --name-only "$pinned" | LC_ALL=C sort |
    while read -r name; do git -C "$repo" show "$pinned:$name"; done
  git -C "$repo" log -p --stat --format=fuller --reverse "$pinned"; } > "$work/text.all"
python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(1).randbytes(1 << 20))" > "$work/random.all"

printf '%-14s %9s %9s %9s %9s %9s %11s %11s\n' input bytes packed 'pack s' 'pack MB/s' 'unpack MB/s' 'pack RSS KB' 'unpack RSS KB'
for kind in levels text random; do
  for size in 65536 1048576; do
    file="$work/$kind.$size"
    head -c "$size" "$work/$kind.all" > "$file"
    [ "$(stat -c %s "$file")" -eq "$size" ] || { echo "speed.sh: the $kind input is shorter than $size bytes" >&2; exit 1; }
    label="$kind $((size / 1024))K"
    "$work/speed" "$file" "$label"
    pack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" "$file" "$file.apk" 2>&1 >/dev/null | tail -1)
    unpack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" -d "$file.apk" "$file.back" 2>&1 >/dev/null | tail -1)
    cmp -s "$file" "$file.back" || { echo "speed.sh: apack round trip failed on $label" >&2; exit 1; }
    printf ' %11s %11s\n' "$pack_rss" "$unpack_rss"
  done
done
