#!/usr/bin/env bash
# Peak memory and time of `vlxinfo diff`, `vlxinfo cat` and a pipe read by `-`, on crafted images
# of growing size: the time per MiB stays flat, and memory stays within twice the inputs (diff holds
# two directories, a pipe is held once).
#
# Usage: bench/vlxinfo/diff_cat.sh [BIN_DIR] [MIB...]
#   BIN_DIR  the built programs (default build/bin)
#   MIB      image sizes in MiB (default 4 16 64)
# Two shapes per size: "small", 48-byte files (the directory is a quarter of the image), and "large",
# 64 KiB files. B has one byte changed in every thousandth file of A. The images are made in a
# temporary directory (BENCH_TMP, default TMPDIR) and removed afterwards. Prints a markdown table.
set -euo pipefail
bin=${1:-build/bin}
[ $# -gt 0 ] && shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(4 16 64)
vlxinfo=$bin/vlxinfo
[ -x "$vlxinfo" ] || { echo "diff_cat.sh: no $vlxinfo (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "diff_cat.sh: needs GNU time as /usr/bin/time (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/vlxinfo-diff.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_image MIB FILE_BYTES CHANGED PATH: files laid out as vlxbuild lays them out (the 16-byte step,
# the bank move), named F0000000.BIN, ...; with CHANGED=1 the second byte of every thousandth file differs.
make_image() {
  python3 - "$@" <<'PY'
import struct, sys
mib, size, changed, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4]
count = max(1, (mib << 20) // (size + 18 + 15))
offsets, cursor = [], 8 + 18 * count
for _ in range(count):
    cursor = cursor - cursor % 16 + 16
    if cursor % 16384 + size % 65536 > 16384:
        cursor = cursor - cursor % 16384 + 16384
    offsets.append(cursor)
    cursor += size
image = bytearray((cursor + 16383) // 16384 * 16384)
header = bytearray(b"MFS\0" + struct.pack("<i", count))
for i, offset in enumerate(offsets):
    header += b"F%07d.BIN" % i + struct.pack("<iH", offset, size % 65536)
image[:len(header)] = header
data = bytes((j * 7 + 3) & 0xFF for j in range(size))
for i, offset in enumerate(offsets):
    image[offset:offset + size] = data
    if changed and i % 1000 == 0:
        image[offset + 1] ^= 1
open(path, "wb").write(image)
print(count)
PY
}

# measure LABEL COMMAND...: seconds and peak resident MiB of one run (its output thrown away).
measure() {
  local label=$1 input=$2
  shift 2
  # diff ends with 1 for inputs that differ; GNU time then puts a line of its own first.
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || [ $? -eq 1 ]
  read -r seconds kib < <(tail -n 1 "$work/time")
  awk -v l="$label" -v s="$seconds" -v k="$kib" -v i="$input" \
    'BEGIN { printf "%s | %.2f | %.1f | %.2f |\n", l, s, k / 1024, k / 1024 / i }'
}

echo "| shape | MiB | entries | command | seconds | peak MiB | peak / input MiB |"
echo "|---|---:|---:|---|---:|---:|---:|"
for mib in "${sizes[@]}"; do
  for shape in small large; do
    size=48
    [ "$shape" = large ] && size=65536
    count=$(make_image "$mib" "$size" 0 "$work/A.VLX")
    make_image "$mib" "$size" 1 "$work/B.VLX" >/dev/null
    last=$(printf 'F%07d.BIN' $((count - 1)))
    row="| $shape | $mib | $count"
    measure "$row | diff A B" $((2 * mib)) "$vlxinfo" diff "$work/A.VLX" "$work/B.VLX"
    measure "$row | diff --json A B" $((2 * mib)) "$vlxinfo" diff --json "$work/A.VLX" "$work/B.VLX"
    measure "$row | cat A $last" "$mib" "$vlxinfo" cat "$work/A.VLX" "$last"
    measure "$row | list - (a pipe)" "$mib" sh -c "cat '$work/A.VLX' | '$vlxinfo' list -"
  done
done
