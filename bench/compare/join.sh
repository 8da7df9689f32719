#!/usr/bin/env bash
# The level join as a shell loop: APACK.EXE on every level file, then "TSRL", each compressed file
# behind its 2-byte little-endian size, and four zero bytes, in the current directory.
# Usage: join.sh DEST (names in byte order, as lvlmerge orders names of one letter case).
set -eu
export LC_ALL=C
for level in *.lev; do
  ./APACK.EXE "$level" "${level%.*}.APK"
done
packed=(*.APK)
sizes=($(stat -c %s "${packed[@]}"))
{
  printf 'TSRL'
  for i in "${!packed[@]}"; do
    printf -v word '\\%03o\\%03o' $((sizes[i] & 255)) $((sizes[i] >> 8))
    printf "$word"
    cat "${packed[i]}"
  done
  printf '\0\0\0\0'
} > "$1"
