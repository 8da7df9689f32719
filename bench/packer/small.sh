#!/usr/bin/env bash
# The time and peak memory of apack at a level (default 9, the best) on inputs of 4 KiB: 69 generated
# ones (small.cpp) and the first 4 KiB of the level pack of bench/corpus/levels.py and of each of the
# Debian files of ratio.py that is present. Prints every input, slowest first, then the worst.
# Usage: small.sh [BUILD_DIR [LEVEL]]   (default: build, 9; apack and small are built there, see
#        bench/programs.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
mkdir -p "${1:-$repo/build}"
build=$(cd "${1:-$repo/build}" && pwd)
level=${2:-9}
[[ "$level" =~ ^[1-9]$ ]] || { echo "small.sh: a level is 1 to 9, not '$level'" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "small.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$repo/bench/programs.sh"
bench_build "$build" bench_small apack
mkdir "$work/in"
"$build/bench/small" "$work/in"
python3 "$repo/bench/corpus/levels.py" --count 100 "$work/levels" >/dev/null
cat "$work"/levels/*.lev > "$work/levels.all"
head -c 4096 "$work/levels.all" > "$work/in/levels"
python3 "$here/ratio.py" --cut "$work/debian" >/dev/null 2>&1 || true
for file in "$work"/debian/*; do
  [ -f "$file" ] && head -c 4096 "$file" > "$work/in/debian-$(basename "$file")"
done
for file in "$work"/in/*; do
  /usr/bin/time -f "$(basename "$file") %e s %M KB" "$build/bin/apack" "-$level" "$file" "$work/out.apk" 2>&1 |
    tail -1
  "$build/bin/apack" -t "$work/out.apk"
done | sort -k2 -n -r > "$work/times"
cat "$work/times"
echo "worst at -$level on $(wc -l < "$work/times") inputs of 4 KiB: $(head -1 "$work/times");" \
  "most memory: $(sort -k4 -n -r "$work/times" | head -1 | awk '{print $4, $5}')"
