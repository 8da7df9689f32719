#!/usr/bin/env bash
# Each tool side by side with what a user would otherwise run for the same work, and the peak
# resident memory of every tool at 1 MiB and at 1 GiB of input; prints one markdown table.
#
# Usage: bench/compare.sh [--quick | --scale N] [--rounds R] [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin, built there with cmake); the copy floors
#             (bench/compare/*.cpp) are built in its parent when that is a build tree, else in build/
#             (see bench/programs.sh)
#   --scale N divides every data size and file count by N (also BENCH_SCALE=N); --quick is 16
#   --rounds R rounds per pair (also BENCH_ROUNDS, default 5); each round runs both commands
#             BENCH_RUNS times (default 2), ours first in odd rounds and the other first in even
#             ones, so the two alternate and drift hits both alike; medians are over all runs.
# The data is made in a temporary directory (BENCH_TMP, default TMPDIR) and removed afterwards;
# a full run writes about 4 GiB there in passing and needs about 2 GiB at once. Every input is made
# from fixed seeds by the repository's own generators; the level files come from
# bench/corpus/levels.py (seed 2024) unless BENCH_LEVELS names a directory of *.lev files to use
# instead (the first files in name order, renamed 00000001.lev, ...).
# Packages that are installed on the way report on standard error; standard output is the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
helpers=$here/compare

scale=${BENCH_SCALE:-1}
rounds=${BENCH_ROUNDS:-5}
runs=${BENCH_RUNS:-2}
bin=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) scale=16 ;;
    --scale) scale=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    -*) echo "usage: bench/compare.sh [--quick | --scale N] [--rounds R] [BIN_DIR]" >&2; exit 2 ;;
    *) bin=$1 ;;
  esac
  shift
done
tools=(vlxbuild vlxpatch headcopy lvlcarve lvlmerge apack)
build=$repo/build
if [ -z "$bin" ]; then
  # Without BIN_DIR the tools are built in build/ too, so that a fresh clone runs the script alone.
  source "$repo/.ci/packages.sh"
  need cmake || install_packages cmake
  source "$here/programs.sh"
  bench_build "$build" "${tools[@]}"
  bin=$build/bin
fi
bin=$(cd "$bin" && pwd)
[ -f "$bin/../CMakeCache.txt" ] && build=$(dirname "$bin")
for program in "${tools[@]}"; do
  [ -x "$bin/$program" ] || { echo "compare.sh: no $bin/$program (build first)" >&2; exit 1; }
done
levels_from=${BENCH_LEVELS:-}
if [ -n "$levels_from" ]; then
  [ -n "$(find "$levels_from" -maxdepth 1 -type f -iname '*.lev' -print -quit 2>/dev/null)" ] ||
    { echo "compare.sh: BENCH_LEVELS=$levels_from is not a directory with *.lev files" >&2; exit 1; }
  levels_from=$(cd "$levels_from" && pwd)
  levels_name="BENCH_LEVELS"
else
  levels_name="bench/corpus/levels.py"
fi

source "$repo/.ci/packages.sh"
need hyperfine || install_packages hyperfine
need strace || install_packages strace
[ -x /usr/bin/time ] || install_packages time
need g++ || install_packages g++
need python3 || install_packages python3
need cmake || install_packages cmake
source "$here/programs.sh"
bench_build "$build" bench_chunkcopy bench_imagecopy
floors=$build/bench

export LC_ALL=C
MiB=$((1 << 20))
scaled() { local n=$(($1 / scale)); echo $((n > ${2:-1} ? n : ${2:-1})); }

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=$work/rows.tsv
: > "$rows"
notes=$work/notes.txt
: > "$notes"
log() { printf '%s\n' "$*" >&2; }

# pair NAME OURS_CMD OTHER_CMD [OURS_PREP OTHER_PREP]: the medians of both, "ours other" seconds.
pair() {
  local name=$1 ours=$2 other=$3 prep_ours=${4:-:} prep_other=${5:-:} r warm
  local files=()
  for ((r = 1; r <= rounds; r++)); do
    warm=0; [ "$r" -eq 1 ] && warm=1
    local json=$work/json/$name-$r.json
    mkdir -p "$work/json"
    if ((r % 2)); then
      hyperfine --style none --warmup "$warm" --runs "$runs" --export-json "$json" \
        --prepare "$prep_ours" --prepare "$prep_other" -n ours "$ours" -n other "$other" >/dev/null
    else
      hyperfine --style none --warmup "$warm" --runs "$runs" --export-json "$json" \
        --prepare "$prep_other" --prepare "$prep_ours" -n other "$other" -n ours "$ours" >/dev/null
    fi
    files+=("$json")
  done
  python3 "$helpers/stats.py" "${files[@]}" | awk '{ t[$1] = $2 } END { print t["ours"], t["other"] }'
}

# peak COMMAND...: the peak resident size of the command in KiB (its output is discarded).
peak() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/peak"
}

# make_levels DIR COUNT: up to COUNT level files 00000001.lev, ... in DIR; prints how many.
make_levels() {
  mkdir -p "$1"
  if [ -z "$levels_from" ]; then
    python3 "$repo/bench/corpus/levels.py" --count "$2" "$1"
    echo "$2"
    return
  fi
  local n=0 file
  while IFS= read -r file && [ "$n" -lt "$2" ]; do
    n=$((n + 1))
    cp "$file" "$(printf '%s/%08d.lev' "$1" "$n")"
  done < <(find "$levels_from" -maxdepth 1 -type f -iname '*.lev' | sort -f)
  echo "$n"
}

# row TOOL WORK OURS OTHER_NAME OTHER GOAL SAME RSS_SMALL RSS_LARGE
row() { local IFS=$'\t'; printf '%s\n' "$*" >> "$rows"; }
command_note() { printf -- '- %s: `%s` against `%s`\n' "$1" "$2" "$3" >> "$notes"; }
same() { if "$@" >/dev/null 2>&1; then echo yes; else echo "**differ**"; fi; }

big=$(scaled $((1024 * MiB)) $((2 * MiB)))
big_text=$((big / MiB)) ; big_text="$big_text MiB"
[ "$big" -eq $((1024 * MiB)) ] && big_text="1 GiB"
cd "$work"

# ---- headcopy against head -c
log "== headcopy: data"
origin_size=$(scaled $((300 * MiB))); head_size=$(scaled $((256 * MiB)))
head -c "$origin_size" /dev/urandom > origin.bin
log "== headcopy: timing"
pair headcopy "$bin/headcopy origin.bin ours.bin $head_size" \
  "head -c $head_size origin.bin > other.bin" > "$work/times"
read -r t_ours t_other < "$work/times"
same_bytes=$(same cmp ours.bin other.bin)
rm -f ours.bin other.bin
truncate -s $((big + MiB)) sparse.bin
m_small=$(peak "$bin/headcopy" sparse.bin copy.bin $MiB)
m_large=$(peak "$bin/headcopy" sparse.bin copy.bin "$big")
rm -f copy.bin origin.bin sparse.bin
row headcopy "first $((head_size / MiB)) MiB of a $((origin_size / MiB)) MiB file" "$t_ours" \
  'head -c' "$t_other" 1.1 "$same_bytes" "$m_small" "$m_large"
command_note headcopy "headcopy origin.bin ours.bin $head_size" "head -c $head_size origin.bin > other.bin"

# ---- vlxpatch against dd
log "== vlxpatch: data"
binary_size=$(scaled $((64 * MiB))); image_size=$(scaled $((16 * MiB))); offset=$(scaled $((32 * MiB)))
head -c "$binary_size" /dev/urandom > binary.bin
head -c "$image_size" /dev/urandom > image.vlx
cp binary.bin ours.bin; cp binary.bin other.bin
log "== vlxpatch: timing"
pair vlxpatch "$bin/vlxpatch ours.bin $offset image.vlx > patch.log" \
  "dd if=image.vlx of=other.bin conv=notrunc bs=2048 seek=$offset oflag=seek_bytes status=none" > "$work/times"
read -r t_ours t_other < "$work/times"
same_bytes=$(same cmp ours.bin other.bin)
rm -f ours.bin other.bin
head -c 65536 /dev/urandom > small.bin
truncate -s $MiB image1.vlx; truncate -s "$big" imagebig.vlx
cp small.bin target.bin; m_small=$(peak "$bin/vlxpatch" target.bin 0 image1.vlx)
cp small.bin target.bin; m_large=$(peak "$bin/vlxpatch" target.bin 0 imagebig.vlx)
rm -f target.bin image1.vlx imagebig.vlx binary.bin image.vlx
row vlxpatch "$((image_size / MiB)) MiB image into a $((binary_size / MiB)) MiB binary at $((offset / MiB)) MiB" \
  "$t_ours" 'dd conv=notrunc bs=2048' "$t_other" 1.2 "$same_bytes" "$m_small" "$m_large"
command_note vlxpatch "vlxpatch ours.bin $offset image.vlx > patch.log" \
  "dd if=image.vlx of=other.bin conv=notrunc bs=2048 seek=$offset oflag=seek_bytes status=none"

# ---- vlxbuild against tar cf and the 256-byte copy floor
log "== vlxbuild: data"
file_count=$(scaled 2000 10)
mkdir files
python3 - "$file_count" <<'EOF'
import random, sys
rng = random.Random(1618)
names = []
for i in range(1, int(sys.argv[1]) + 1):
    name = "files/F%05d.BIN" % i
    with open(name, "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 16384)))
    names.append(name)
with open("BUILD.LST", "w", newline="") as f:
    f.write("/ the benchmark's files\r\n" + "".join(n.replace("/", "\\") + "\r\n" for n in names))
with open("files.txt", "w") as f:
    f.write("".join(n + "\n" for n in names))
EOF
python3 "$helpers/plan.py" BUILD.LST header.bin plan.txt
log "== vlxbuild: timing"
ours_build="$bin/vlxbuild BUILD.LST IMAGE.VLX > build.log"
pair vlxbuild-tar "$ours_build" "tar cf files.tar files" > "$work/times"
read -r t_ours t_tar < "$work/times"
pair vlxbuild-image "$ours_build" "$floors/imagecopy header.bin plan.txt floor.vlx" > "$work/times"
read -r t_ours2 t_image < "$work/times"
same_bytes=$(same cmp IMAGE.VLX floor.vlx)
pair vlxbuild-opens "$ours_build" "$floors/imagecopy --opens header.bin plan.txt floor.vlx" > "$work/times"
read -r t_ours4 t_opens < "$work/times"
same_opens=$(same cmp IMAGE.VLX floor.vlx)
pair vlxbuild-plain "$ours_build" "$floors/chunkcopy files.txt floor.bin" > "$work/times"
read -r t_ours3 t_plain < "$work/times"
rm -rf files files.tar floor.bin floor.vlx IMAGE.VLX
printf '%s\r\n' one.bin > one.lst; truncate -s $MiB one.bin
printf '%s\r\n' large.bin > large.lst; truncate -s "$big" large.bin
m_small=$(peak "$bin/vlxbuild" one.lst one.vlx)
m_large=$(peak "$bin/vlxbuild" large.lst large.vlx)
rm -f one.bin one.vlx large.bin large.vlx
row vlxbuild "image of $file_count files of 1 to 16 KiB" "$t_ours" 'tar cf' "$t_tar" "" \
  'n/a (other format)' "$m_small" "$m_large"
row vlxbuild "the same" "$t_ours2" 'copy loop, 256-byte chunks, the same image' "$t_image" 1.1 "$same_bytes" "" ""
row vlxbuild "the same" "$t_ours4" "the same image copy with vlxbuild's opens and file calls" "$t_opens" "" \
  "$same_opens" "" ""
row vlxbuild "the same" "$t_ours3" 'copy loop, 256-byte chunks, data only' "$t_plain" "" \
  'n/a (no header, no zero fill)' "" ""
command_note vlxbuild "vlxbuild BUILD.LST IMAGE.VLX > build.log" "tar cf files.tar files"
command_note vlxbuild "vlxbuild BUILD.LST IMAGE.VLX > build.log" \
  "imagecopy header.bin plan.txt floor.vlx (bench/compare/imagecopy.cpp over the layout of bench/compare/plan.py: the header, zero fill and data in 256-byte writes)"
command_note vlxbuild "vlxbuild BUILD.LST IMAGE.VLX > build.log" \
  "imagecopy --opens header.bin plan.txt floor.vlx (the same, each file also opened, looked at and closed as vlxbuild does in each of its three phases: no console, no planning)"
command_note vlxbuild "vlxbuild BUILD.LST IMAGE.VLX > build.log" \
  "chunkcopy files.txt floor.bin (bench/compare/chunkcopy.cpp: every file read and written 256 bytes at a time)"

# ---- vlxbuild: time per list line from 2,000 to 100,000 lines (small files, so the lines count)
log "== vlxbuild: scaling"
scaling_counts="$(scaled 2000 10) $(scaled 100000 50)"
scaling=()
for lines in $scaling_counts; do
  mkdir "scale$lines"
  python3 - "scale$lines" "$lines" <<'EOF'
import os, random, sys
rng = random.Random(2718)
where, count = sys.argv[1], int(sys.argv[2])
# Distinct 8-character names, listed in no order, so that the sort has its work to do.
names = ["%08X" % n for n in rng.sample(range(1 << 32), count)]
for name in names:
    with open(os.path.join(where, name), "wb") as f:
        f.write(rng.randbytes(rng.randint(1, 16)))
with open(os.path.join(where, "BUILD.LST"), "w", newline="") as f:
    f.write("".join(name + "\r\n" for name in names))
EOF
  hyperfine --style none --warmup 1 --runs $((rounds * runs)) --export-json "$work/scale$lines.json" \
    -n ours "cd scale$lines && $bin/vlxbuild BUILD.LST IMAGE.VLX > build.log" >/dev/null
  scaling+=("$(python3 "$helpers/stats.py" "$work/scale$lines.json" | awk '$1 == "ours" { print $2 }')")
  rm -rf "scale$lines"
done
per_line() { python3 -c 'import sys; print(float(sys.argv[1]) / int(sys.argv[2]))' "$@"; }
read -r small_lines large_lines <<<"$scaling_counts"
row vlxbuild "time per list line: $large_lines lines of 1 to 16 bytes" "$(per_line "${scaling[1]}" "$large_lines")" \
  "the same, $small_lines lines" "$(per_line "${scaling[0]}" "$small_lines")" 1.5 "" "" ""
command_note vlxbuild "vlxbuild BUILD.LST IMAGE.VLX > build.log ($large_lines lines)" \
  "the same with $small_lines lines: the time per line of each, goal within 1.5x"

# ---- lvlcarve against awk
log "== lvlcarve: data"
level_count=$(scaled 20000 100)
python3 "$helpers/makepack.py" "$level_count" > pack.txt
log "== lvlcarve: timing"
pair lvlcarve "cd carve-ours && $bin/lvlcarve ../pack.txt > ../carve-ours.log" \
  "cd carve-awk && awk -f $helpers/carve.awk ../pack.txt > ../carve-awk.log" \
  "rm -rf carve-ours && mkdir carve-ours" "rm -rf carve-awk && mkdir carve-awk" > "$work/times"
read -r t_ours t_other < "$work/times"
same_bytes=$(same sh -c 'diff -r carve-ours carve-awk && cmp carve-ours.log carve-awk.log')
rm -rf carve-ours carve-awk
mkdir carve && cd carve
python3 "$helpers/makepack.py" --filler $MiB 100 > ../pack1.txt
python3 "$helpers/makepack.py" --filler "$big" 100 > ../packbig.txt
m_small=$(peak "$bin/lvlcarve" ../pack1.txt)
m_large=$(peak "$bin/lvlcarve" ../packbig.txt)
cd .. && rm -rf carve pack1.txt packbig.txt
row lvlcarve "split a pack of $level_count levels ($(($(stat -c %s pack.txt) / 1024)) KiB)" "$t_ours" \
  'awk script' "$t_other" 0.85 "$same_bytes" "$m_small" "$m_large"
command_note lvlcarve "cd carve-ours && lvlcarve ../pack.txt > ../carve-ours.log" \
  "cd carve-awk && awk -f bench/compare/carve.awk ../pack.txt > ../carve-awk.log ($(readlink -f "$(command -v awk)"))"
# The system calls of one run of each, per level file written (strace -c -f, each count divided by
# the number of level files).
per_level_file() {
  local files=$1 trace=$2
  awk -v files="$files" '
    /^-/ { table = 1; next }
    table && $NF != "total" && NF >= 5 { count[$NF] = $4 }
    END {
      for (name in count) if (count[name] / files >= 0.01) printf "%s %.2f\n", name, count[name] / files
    }' "$trace" | sort -k2,2nr -k1,1 | awk '{ all += $2; text = text (NR > 1 ? ", " : "") $1 " " $2 }
      END { printf "%s (%.2f in all)", text, all }'
}
mkdir carve-ours carve-awk
# Where tracing is not allowed (a container without ptrace), the row says so and the script goes on.
if (cd carve-ours && strace -c -f -o ../trace-ours.txt "$bin/lvlcarve" ../pack.txt > ../carve-ours.log) &&
  (cd carve-awk && strace -c -f -o ../trace-awk.txt awk -f "$helpers/carve.awk" ../pack.txt > ../carve-awk.log); then
  carved=$(find carve-ours -type f | wc -l)
  row lvlcarve "system calls per level file ($carved files, strace -c -f)" \
    "$(per_level_file "$carved" trace-ours.txt)" 'awk script' "$(per_level_file "$carved" trace-awk.txt)" "" "" "" ""
else
  row lvlcarve "system calls per level file (strace -c -f)" "n/a (strace failed)" 'awk script' "" "" "" "" ""
fi
command_note lvlcarve "cd carve-ours && strace -c -f -o ../trace-ours.txt lvlcarve ../pack.txt > ../carve-ours.log" \
  "the same with awk -f bench/compare/carve.awk: each count divided by the level files written, counts under 0.01 left out"
rm -rf carve-ours carve-awk carve-ours.log carve-awk.log trace-ours.txt trace-awk.txt
rm -f pack.txt

# ---- lvlmerge + apack against a shell loop of apack and cat
log "== lvlmerge: data"
merge_count=$(scaled 300 10)
merge_count=$(make_levels merge "$merge_count")
cp "$bin/apack" merge/APACK.EXE
log "== lvlmerge: timing"
pair lvlmerge "cd merge && $bin/lvlmerge OURS.TSR > ../merge.log" \
  "cd merge && bash $helpers/join.sh LOOP.TSR" > "$work/times"
read -r t_ours t_other < "$work/times"
same_bytes=$(same cmp merge/OURS.TSR merge/LOOP.TSR)
rm -rf merge
# The join alone (no level files, so no compressor runs) over compressed files of 65535 bytes:
# 16 of them make 1 MiB, and 16384 make 1 GiB.
mkjoin() {
  mkdir "$1"
  python3 - "$1" "$2" <<'EOF'
import os, sys
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], "%08d.APK" % i), "wb") as f:
        f.truncate(65535)
EOF
}
mkjoin join1 16; mkjoin joinbig $((big / MiB * 16))
m_small=$(cd join1 && peak "$bin/lvlmerge" ../join1.tsr)
m_large=$(cd joinbig && peak "$bin/lvlmerge" ../joinbig.tsr)
rm -rf join1 joinbig join1.tsr joinbig.tsr
row 'lvlmerge + apack' "join $merge_count levels ($levels_name)" "$t_ours" 'shell loop of apack and cat' \
  "$t_other" 0.6 "$same_bytes" "$m_small" "$m_large"
command_note 'lvlmerge + apack' "cd merge && lvlmerge OURS.TSR > ../merge.log" \
  "cd merge && bash bench/compare/join.sh LOOP.TSR"

# ---- apack: the start of a process, the whole of its time on a level file
log "== apack: start"
start_count=$(scaled 2264 10)
start_count=$(make_levels start "$start_count")
pair apack "for f in start/*.lev; do $bin/apack \"\$f\" start.apk; done" \
  "for f in start/*.lev; do /bin/true \"\$f\" start.apk; done" > "$work/times"
read -r t_ours t_other < "$work/times"
rm -rf start start.apk
row apack "compress $start_count levels one process each ($levels_name)" "$t_ours" 'loop of /bin/true' \
  "$t_other" 1.3 "n/a" "" ""
command_note apack 'for f in start/*.lev; do apack "$f" start.apk; done' 'for f in start/*.lev; do /bin/true "$f" start.apk; done'

# ---- apack: memory only (it holds its input, at most 64 MiB, by its own rule)
log "== apack: memory"
make_levels corpus 300 >/dev/null
cat corpus/*.lev > corpus.txt
: > text1.bin
while [ "$(stat -c %s text1.bin)" -lt $MiB ]; do cat corpus.txt >> text1.bin; done
truncate -s $MiB text1.bin
truncate -s "$big" sparsebig.bin
m_small=$(peak "$bin/apack" text1.bin text1.apk)
m_large=$(peak "$bin/apack" sparsebig.bin sparsebig.apk)
large_note="$m_large"
[ -e sparsebig.apk ] || large_note="$((m_large / 1024)) MiB, refused (over 64 MiB)"
rm -rf corpus corpus.txt text1.bin text1.apk sparsebig.bin sparsebig.apk
row apack "compress level text" "" "" "" "" "" "$m_small" "$large_note"

printf '\nbench/compare.sh: %s, %s rounds x %s runs per command, scale 1/%s, %s CPUs, %s\n\n' \
  "$(date -u +%Y-%m-%d)" "$rounds" "$runs" "$scale" "$(nproc)" "$(uname -sr)"
python3 "$helpers/table.py" < "$rows" | sed "s/1 GiB in |\$/$big_text in |/"
printf '\nCommands (hyperfine, in the data directory):\n'
cat "$notes"
