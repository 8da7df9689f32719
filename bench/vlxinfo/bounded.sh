#!/usr/bin/env bash
# vlxinfo on crafted inputs up to 64 MiB: the peak resident memory and the time of every command
# that reads them, against the bound of 32 MiB plus twice the input (three times for extract and
# cat), and the bytes a command writes into a directory against the input; prints one markdown
# table and ends with status 1 when a run goes over a bound or is killed.
#
# Usage: bench/vlxinfo/bounded.sh [--quick] [BIN_DIR]
#   BIN_DIR  the built programs (default build/bin, built there with cmake when vlxinfo is missing)
#   --quick  the smaller size of each input only
# Each input comes at two sizes, so the time per MiB shows whether the cost grows with the input
# alone. The inputs are made in a temporary directory (BENCH_TMP, default TMPDIR; about 200 MiB at
# once) and removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

quick=0
bin=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    -*) echo "usage: bench/vlxinfo/bounded.sh [--quick] [BIN_DIR]" >&2; exit 2 ;;
    *) bin=$1 ;;
  esac
  shift
done

source "$repo/.ci/packages.sh"
[ -x /usr/bin/time ] || install_packages time
need python3 || install_packages python3
if [ -z "$bin" ]; then
  bin=$repo/build/bin
  if [ ! -x "$bin/vlxinfo" ] || [ ! -x "$bin/apack" ]; then
    { cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release &&
      cmake --build "$repo/build" -j4 --target vlxinfo apack; } >&2
  fi
fi
bin=$(cd "$bin" && pwd)
for program in vlxinfo apack; do
  [ -x "$bin/$program" ] || { echo "bounded.sh: no $bin/$program (build first)" >&2; exit 1; }
done

export LC_ALL=C
work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/vlxinfo-bounded.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two packed levels of a MiB each, about 300 bytes: a title line of it, and line ends alone.
python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
open(f"{work}/title.lev", "wb").write(b"; " + b"\x01" * ((1 << 20) - 2))
open(f"{work}/rows.lev", "wb").write(b"\n" * (1 << 20))
EOF
"$bin/apack" "$work/title.lev" "$work/title.apk"
"$bin/apack" "$work/rows.lev" "$work/rows.apk"
# The build list of `check IMAGE LIST`: one file, so nearly every entry is one the list does not give.
printf a >"$work/A.BIN"
printf 'A.BIN\r\n' >"$work/one.lst"

# make KIND BYTES FILE: one crafted input of about BYTES bytes.
make_input() {
  python3 - "$work" "$1" "$2" "$3" <<'EOF'
import random, struct, sys
work, kind, size, path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
def joined(entry):
    count = max(1, (size - 8) // len(entry))
    with open(path, "wb") as f:
        f.write(b"TSRL")
        for _ in range(count):
            f.write(entry)
        f.write(b"\0" * 4)
def packed(name):
    data = open(f"{work}/{name}.apk", "rb").read()
    return struct.pack("<H", len(data)) + data
count = (size - 8) // 18
with open(path, "wb") as f:
    if kind == "zero-directory":        # the count fills the file, every entry zero
        f.write(b"MFS\0" + struct.pack("<i", count))
        f.truncate(size)
    elif kind == "overlapping":         # every entry at 16 with 65535 bytes: all overlap
        f.write(b"MFS\0" + struct.pack("<i", count) + (b"\0" * 12 + struct.pack("<iH", 16, 65535)) * count)
        f.truncate(size)
    elif kind == "one-run":             # every entry on the one run of 65535 bytes of the last file
        count = max(1, (size - 65536 - 8) // 18)
        offset = (8 + 18 * count) // 16 * 16 + 16
        f.write(b"MFS\0" + struct.pack("<i", count) + (b"F" * 12 + struct.pack("<iH", offset, 65535)) * count)
        f.truncate((offset + 65535 + 16383) // 16384 * 16384)
    elif kind == "random-directory":    # the count fills the file, records at random
        rng = random.Random(22)
        f.write(b"MFS\0" + struct.pack("<i", count) + rng.randbytes(18 * count))
        f.truncate(size)
if kind == "title-levels":
    joined(packed("title"))
elif kind == "row-levels":
    joined(packed("rows"))
elif kind == "zero-levels":             # "TSRL" and zeros: entries of size 0
    with open(path, "wb") as f:
        f.write(b"TSRL")
        f.truncate(size)
elif kind == "malformed-levels":        # one-byte streams that the decoder refuses
    joined(struct.pack("<H", 1) + b"\xff")
EOF
}

failed=0
echo "| input | bytes | command | peak KiB | bound KiB | seconds | ms per MiB | bytes written |"
echo "|---|---:|---|---:|---:|---:|---:|---:|"
# run INPUT FILE WORDS...: one command, its peak and time; the bound counts every input FILE is
# among the words (both sides of diff), and three times it for extract and cat, whose plan of the
# names adds up to 19 bytes an entry to the 30 of the directory and the layout.
run() {
  local input=$1 file=$2
  shift 2
  local bytes bound start end peak status seconds inputs=0 word times=2
  bytes=$(stat -c %s "$file")
  for word in "$@"; do [ "$word" = "$file" ] && inputs=$((inputs + bytes)); done
  case $1 in extract|cat) times=3 ;; esac
  bound=$(( 32 * 1024 + times * inputs / 1024 ))
  rm -rf "$work/out"
  start=$(date +%s.%N)
  status=0
  /usr/bin/time -f %M -o "$work/peak" "$bin/vlxinfo" "$@" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  peak=$(tail -n 1 "$work/peak")
  seconds=$(python3 -c "print(f'{$end - $start:.2f}')")
  local per=$(python3 -c "print(f'{($end - $start) * 1000 * 1048576 / $bytes:.0f}')")
  # What a command with a directory wrote there: never more than its input.
  local written=0
  [ -d "$work/out" ] && written=$(du -sb --apparent-size "$work/out" | cut -f1)
  local mark=""
  if [ "$status" -gt 2 ] || [ "$peak" -gt "$bound" ] || [ "$written" -gt "$bytes" ]; then mark=" (over, status $status)"; failed=1; fi
  echo "| $input | $bytes | vlxinfo ${*/#$work\//} | $peak$mark | $bound | $seconds | $per | $written |"
}

sizes_image="16777216 67108864"
sizes_joined="16777216 67108864"
sizes_bomb="98304 393216"
if [ "$quick" = 1 ]; then
  sizes_image=16777216; sizes_joined=16777216; sizes_bomb=98304
fi
for kind in zero-directory overlapping random-directory; do
  for size in $sizes_image; do
    make_input "$kind" "$size" "$work/in.vlx"
    for words in "check" "list" "list --json" "map"; do
      # shellcheck disable=SC2086
      run "$kind" "$work/in.vlx" $words "$work/in.vlx"
    done
    run "$kind" "$work/in.vlx" check "$work/in.vlx" "$work/one.lst" -C "$work"
    # One name, planned over every entry (the zero names are all "____________").
    run "$kind" "$work/in.vlx" cat "$work/in.vlx" "____________~900000"
    run "$kind" "$work/in.vlx" extract "$work/in.vlx" "$work/out" "____________~900000"
    run "$kind" "$work/in.vlx" diff "$work/in.vlx" "$work/in.vlx"
  done
done
for size in $sizes_bomb; do
  make_input one-run "$size" "$work/in.vlx"
  run one-run "$work/in.vlx" extract "$work/in.vlx" "$work/out"
  run one-run "$work/in.vlx" diff "$work/in.vlx" "$work/in.vlx"
done
for kind in title-levels row-levels; do
  for size in $sizes_bomb; do
    make_input "$kind" "$size" "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels --json "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels --show 1 "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels "$work/in.tsr" "$work/out"
    run "$kind" "$work/in.tsr" diff "$work/in.tsr" "$work/in.tsr"
  done
done
for kind in zero-levels malformed-levels; do
  for size in $sizes_joined; do
    make_input "$kind" "$size" "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels "$work/in.tsr"
    run "$kind" "$work/in.tsr" levels --json "$work/in.tsr"
  done
done
exit "$failed"
