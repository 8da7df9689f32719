#!/usr/bin/env bash
# Compression and decompression rates of apack on 64 KiB and 1 MiB inputs of three kinds (a level pack,
# source text, random bytes), at each level asked for, and the peak resident size of the apack program
# on each (unpack is the decoder, ref the reference decoder of the tests); with --large also the time and
# peak of the program on 64 MiB of text and of random bytes both ways, and the decoder in process on the
# 64 MiB of text and on the whole level pack.
# Everything comes from the repository: the levels from bench/corpus/levels.py, the text from the
# project's own sources and history as they stood at a pinned commit (so the input does not change with
# every commit). With --quick the 64 KiB inputs only.
# Usage: speed.sh [--large | --quick] [BUILD_DIR [LEVEL...]]   (default: build, level 6; apack and speed
#        are built there, see bench/programs.sh)   e.g. speed.sh build 1 6 9
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
large=0
sizes="65536 1048576"
case ${1:-} in
  --large) large=1; shift ;;
  --quick) sizes=65536; shift ;;
esac
mkdir -p "${1:-$repo/build}"
build=$(cd "${1:-$repo/build}" && pwd)
[ $# -gt 0 ] && shift
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(6)
for level in "${levels[@]}"; do
  [[ "$level" =~ ^[1-9]$ ]] || { echo "speed.sh: a level is 1 to 9, not '$level'" >&2; exit 1; }
done
pinned=44d857d
[ -x /usr/bin/time ] || { echo "speed.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
git -C "$repo" cat-file -e "$pinned^{commit}" 2>/dev/null ||
  { echo "speed.sh: the text input needs a git clone holding commit $pinned" >&2; exit 1; }

source "$repo/bench/programs.sh"
bench_build "$build" bench_speed apack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs: a level pack (the generated levels one after the other), the pinned tree's files followed by the
# pinned history, and random bytes; each cut to 64 KiB and 1 MiB.
python3 "$repo/bench/corpus/levels.py" --count 9000 "$work/levels"
cat "$work"/levels/*.lev > "$work/levels.all"
{ git -C "$repo" ls-tree -r --name-only "$pinned" | LC_ALL=C sort |
    while read -r name; do git -C "$repo" show "$pinned:$name"; done
  git -C "$repo" log -p --stat --format=fuller --reverse "$pinned"; } > "$work/text.all"
python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(1).randbytes(1 << 20))" > "$work/random.all"

printf '%-14s %5s %9s %9s %9s %9s %11s %11s %11s %11s\n' input level bytes packed 'pack s' 'pack MB/s' 'unpack MB/s' 'ref MB/s' 'pack RSS KB' 'unpack RSS KB'
for kind in levels text random; do
  for size in $sizes; do
    file="$work/$kind.$size"
    head -c "$size" "$work/$kind.all" > "$file"
    [ "$(stat -c %s "$file")" -eq "$size" ] || { echo "speed.sh: the $kind input is shorter than $size bytes" >&2; exit 1; }
    label="$kind $((size / 1024))K"
    for level in "${levels[@]}"; do
      "$build/bench/speed" "$file" "$label" "$level"
      pack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" "-$level" "$file" "$file.apk" 2>&1 >/dev/null | tail -1)
      unpack_rss=$(/usr/bin/time -f '%M' "$build/bin/apack" -d "$file.apk" "$file.back" 2>&1 >/dev/null | tail -1)
      cmp -s "$file" "$file.back" || { echo "speed.sh: apack round trip failed on $label at -$level" >&2; exit 1; }
      printf ' %11s %11s\n' "$pack_rss" "$unpack_rss"
    done
  done
done

# 64 MiB, the largest input: the lines of the text and the levels in a seeded random order, and random
# bytes; the time and peak of one run of the program.
if [ "$large" = 1 ]; then
  python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
r = random.Random(5)
lines = open(work + '/text.all', 'rb').read().split(b'\n') + open(work + '/levels.all', 'rb').read().split(b'\n')
out = bytearray()
while len(out) < 64 << 20:
    out += r.choice(lines) + b'\n'
open(work + '/text.64M', 'wb').write(bytes(out[:64 << 20]))
open(work + '/random.64M', 'wb').write(random.Random(7).randbytes(64 << 20))
PY
  printf '%-14s %5s %9s %9s %9s %11s %9s %13s\n' input level bytes packed 'pack s' 'pack RSS KB' 'unpack s' 'unpack RSS KB'
  for kind in text random; do
    file="$work/$kind.64M"
    for level in "${levels[@]}"; do
      measured=$(/usr/bin/time -f '%e %M' "$build/bin/apack" "-$level" "$file" "$file.apk" 2>&1 >/dev/null | tail -1)
      unpacked=$(/usr/bin/time -f '%e %M' "$build/bin/apack" -d "$file.apk" "$file.back" 2>&1 >/dev/null | tail -1)
      cmp -s "$file" "$file.back" || { echo "speed.sh: apack round trip failed on $kind 64M at -$level" >&2; exit 1; }
      printf '%-14s %5s %9s %9s %9s %11s %9s %13s\n' "$kind 64M" "-$level" "$(stat -c %s "$file")" "$(stat -c %s "$file.apk")" \
        ${measured% *} ${measured#* } ${unpacked% *} ${unpacked#* }
    done
  done
  # The decoder in process on the 64 MiB of text (fast to make at -1) and on the levels one after the
  # other, at the first level asked for; the columns of the table above.
  printf '%-14s %5s %9s %9s %9s %9s %11s %11s\n' input level bytes packed 'pack s' 'pack MB/s' 'unpack MB/s' 'reference MB/s'
  "$build/bench/speed" "$work/text.64M" "text 64M" 1; echo
  "$build/bench/speed" "$work/levels.all" "levels" "${levels[0]}"; echo
fi
