#!/usr/bin/env bash
# Time of `vlxinfo extract` on images whose entries all have one stored name, so every entry after
# the first takes a "~n" name: the time per entry stays flat as the count doubles when the search
# for a free name is linear in all.
#
# Usage: bench/vlxinfo/extract_names.sh [BIN_DIR] [COUNT...]
#   BIN_DIR  the built programs (default build/bin)
#   COUNT    entries per image (default 4000 8000 16000 32000 64000)
# The images and the extracted files are made in a temporary directory (BENCH_TMP, default TMPDIR)
# and removed afterwards; 64000 entries make 64000 empty files there. Prints a markdown table.
set -euo pipefail
bin=${1:-build/bin}
[ $# -gt 0 ] && shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(4000 8000 16000 32000 64000)
vlxinfo=$bin/vlxinfo
[ -x "$vlxinfo" ] || { echo "extract_names.sh: no $vlxinfo (build first)" >&2; exit 2; }
work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/vlxinfo-names.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An image as vlxbuild lays it out: count empty entries named SAME.BIN, each at the next 16-byte step.
make_image() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
count, path = int(sys.argv[1]), sys.argv[2]
header = 8 + 18 * count
offsets, cursor = [], header
for _ in range(count):
    cursor = cursor - cursor % 16 + 16
    offsets.append(cursor)
end = cursor
with open(path, "wb") as out:
    out.write(b"MFS\0" + struct.pack("<i", count))
    out.write(b"".join(b"SAME    .BIN" + struct.pack("<iH", offset, 0) for offset in offsets))
    out.write(bytes((end + 16383) // 16384 * 16384 - header))
PY
}

echo "| entries | seconds | microseconds per entry |"
echo "|---:|---:|---:|"
for count in "${counts[@]}"; do
  make_image "$count" "$work/image.vlx"
  start=$(date +%s.%N)
  status=0
  "$vlxinfo" extract "$work/image.vlx" "$work/out" > /dev/null || status=$?
  end=$(date +%s.%N)
  [ "$status" -eq 0 ] || { echo "extract_names.sh: vlxinfo extract ended with $status at $count entries" >&2; exit 1; }
  [ -f "$work/out/SAME.BIN~$count" ] || { echo "extract_names.sh: SAME.BIN~$count was not written" >&2; exit 1; }
  awk -v n="$count" -v s="$start" -v e="$end" 'BEGIN { printf "| %d | %.2f | %.1f |\n", n, e - s, (e - s) * 1e6 / n }'
  rm -rf "$work/out" "$work/image.vlx"
done
