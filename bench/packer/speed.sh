#!/usr/bin/env bash
# Compression and decompression rates of apack on 64 KiB and 1 MiB inputs of three kinds (a level pack,
# source text, random bytes), and the peak resident size of the apack program on each.
# Usage: speed.sh [BUILD_DIR]   (default: build; needs build/bin/apack and build/packer/libapack_core.a)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
levels_py=${LEVELS_PY:-$repo/../shared/levels.py}
[ -x /usr/bin/time ] || { echo "speed.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$repo/packer" "$here/speed.cpp" "$build/packer/libapack_core.a" -o "$work/speed"

# Inputs: a level pack (levels.py levels one after the other), the project's sources followed by the
# compiler's C++ headers, and random bytes; each cut to 64 KiB and 1 MiB.
python3 "$levels_py" "$work/levels" 7000 >/dev/null
cat "$work"/levels/*.lev > "$work/levels.all"
{ cd "$repo" && find . -path ./.git -prune -o -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print \
    | LC_ALL=C sort | xargs cat; LC_ALL=C ls /usr/include/c++/*/bits/*.h | xargs cat; } > "$work/text.all"
python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(1).randbytes(1 << 20))" > "$work/random.all"

printf '%-14s %9s %9s %9s %9s %9s %11s %11s\n' input bytes packed 'pack s' 'pack MB/s' 'unpack MB/s' 'pack RSS KB' 'unpack RSS KB'
for kind in levels text random; do
  for size in 65536 1048576; do
    file="$work/$kind.$size"
    head -c "$size" "$work/$kind.all" > "$file"
    label="$kind $((size / 1024))K"
    "$work/speed" "$file" "$label"
    pack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" "$file" "$file.apk" 2>&1 >/dev/null | tail -1)
    unpack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" -d "$file.apk" "$file.back" 2>&1 >/dev/null | tail -1)
    cmp -s "$file" "$file.back" || { echo "speed.sh: apack round trip failed on $label" >&2; exit 1; }
    printf ' %11s %11s\n' "$pack_rss" "$unpack_rss"
  done
done
