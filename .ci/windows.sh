#!/usr/bin/env bash
# CI's Windows stage: cross-build the six programs with MinGW-w64 in build-win/, run the unit tests
# there under wine, then the demo pipeline with the .exe programs under wine, and compare every file
# it writes and every console line, byte for byte, with the Linux build's (in build/, built first).
# Then it makes the zip, unpacks it, runs its demo.bat under wine's cmd.exe and compares every file
# that writes with the Linux demo's, and builds the C example against the zip's vlxtools.h and
# import library and runs it under wine with the zip's vlxtools.dll. Missing packages are installed; when they cannot be, the stage
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

compiler=x86_64-w64-mingw32-g++-posix
find_wine() { command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } || command -v wine || true; }
have_all() { command -v "$compiler" >/dev/null && [ -n "$(find_wine)" ] && [ -f /usr/src/googletest/CMakeLists.txt ] &&
             command -v groff >/dev/null && command -v python3 >/dev/null && command -v make >/dev/null; }
source .ci/packages.sh
have_all || install_packages g++-mingw-w64-x86-64-posix wine64 googletest groff-base python3 make
if ! have_all; then
  echo "FAILED: the Windows stage needs $compiler, wine64, /usr/src/googletest, groff, python3 and make" >&2
  exit 1
fi
wine=$(find_wine)
echo "compiler: $($compiler --version | head -n 1); wine: $wine ($("$wine" --version 2>/dev/null || echo unknown version))"

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DSUITE_WERROR=ON
cmake --build build-win -j"$jobs"
ctest --test-dir build-win --output-on-failure -j"$jobs"

# Every wine run below uses the test prefix, which the configure step made safe: its port entries are
# checked again before each (cmake/WinePorts.cmake), and the stage fails if one may reach a real port.
prefix=$PWD/build-win/wine-prefix
ports_checked() { cmake -DSUITE_WINE_PREFIX="$prefix" -P cmake/WinePorts.cmake; }

echo "== the demo pipeline, Linux programs and Windows programs under wine"
[ -x build/bin/lvlmerge ] || { cmake -S . -B build && cmake --build build -j"$jobs"; }
# The demo writes only into a new or empty directory or one it made (marked .vlxtools-demo, with the
# same bytes from demo.sh and demo.bat, so the comparisons below cover it); these are this stage's.
rm -rf build-win/demo-linux build-win/demo-windows
examples/demo.sh build/bin build-win/demo-linux > build-win/demo-linux.log
ports_checked
WINEPREFIX=$prefix WINEDEBUG=-all DEMO_RUNNER=$wine DEMO_EXE=.exe \
  examples/demo.sh build-win/bin build-win/demo-windows > build-win/demo-windows.log
# The compressor copied in as APACK.EXE is each system's own program; every other file must match.
diff -r -x APACK.EXE build-win/demo-linux build-win/demo-windows
# The console lines of the tools, without the script's command lines and its closing listing. The
# DOS-era tools write CR LF on both systems; vlxinfo, a tool of our own, ends its lines as the
# system does (CR LF on Windows), so its lines are compared without their CR.
console() {
  sed '/^Results in/,$d' "$1" | awk '/^\$ /{own = ($0 ~ /vlxinfo/); next} {if (own) sub(/\r$/, ""); print}'
}
diff <(console build-win/demo-linux.log) <(console build-win/demo-windows.log)
files=$(cd build-win/demo-windows && find . -type f ! -name APACK.EXE ! -name .vlxtools-demo | wc -l)
echo "the Windows programs wrote the same $files files and console lines as the Linux programs"

echo "== the Windows zip, made after a build of the example where it lies"
# What that build leaves in examples/ (programs, logs, level files) must stay out of the zip. The
# build is undone afterwards unless the tree had one already.
[ -e examples/out ] || trap 'make -C examples clean >/dev/null' EXIT
make -C examples TOOLS="$PWD/build/bin" >/dev/null
(cd build-win && cpack -G ZIP >/dev/null)
zip=$(ls build-win/vlxtools-*-win64.zip)
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort)
for program in build-win/bin/*.exe; do
  grep -qx "bin/$(basename "$program")" <<<"$listing" ||
    { echo "FAILED: the Windows zip lacks $(basename "$program")" >&2; exit 1; }
done
# Exactly the files the README's Windows section lists, each line there a folder and files in it:
# the programs, the C library (the DLL, its import library, the static library, the header), the
# texts and the example.
documented=$(awk '/These are all its files/ {on = 1; next}
  on && /^    / {dir = ""; first = 1; if ($1 ~ /\\$/) {dir = $1; first = 2}
                 for (i = first; i <= NF; i++) print dir $i; seen = 1; next}
  on && seen {exit}' README.md | tr '\\' / | LC_ALL=C sort)
[ -n "$documented" ] || { echo "FAILED: README.md lists no files of the Windows zip" >&2; exit 1; }
diff <(echo "$documented") <(echo "$listing") ||
  { echo "FAILED: the Windows zip holds other files than README.md lists (<: the list, >: the zip)" >&2; exit 1; }
echo "$zip holds the $(wc -l <<<"$listing") files that README.md lists, $(ls build-win/bin/*.exe | wc -l) programs among them"

echo "== the zip unpacked: its texts under cmd.exe's type, its demo.bat under cmd.exe"
rm -rf build-win/unpacked && mkdir build-win/unpacked
(cd build-win/unpacked && cmake -E tar xf "../$(basename "$zip")")
top=$(echo build-win/unpacked/vlxtools-*-win64)
# README.txt, the license and the pages are ASCII with CR LF ends, and type shows README.txt as it
# is. The README and its picture are UTF-8 with a byte order mark and CR LF ends, every character of
# the source kept (some of the README's examples name files in letters outside ASCII).
texts=$(cd "$top" && find README.txt doc -name '*.txt' -o -name LICENSE)
for text in $texts; do
  if LC_ALL=C grep -q $'^$\|[^\r]$\|[\x80-\xff]' "$top/$text"; then
    echo "FAILED: $text in the zip is not plain ASCII with CR LF ends" >&2; exit 1
  fi
done
for text in README.md docs/vlxinfo-map.svg; do
  zipped=$top/doc/$text
  if LC_ALL=C grep -q $'^$\|[^\r]$' "$zipped" || ! cmp -s <(head -c 3 "$zipped") <(printf '\xef\xbb\xbf') ||
     ! cmp -s <(tail -c +4 "$zipped" | tr -d '\r') "$text"; then
    echo "FAILED: doc/$text in the zip is not $text in UTF-8 with a byte order mark and CR LF ends" >&2; exit 1
  fi
done
ports_checked
(cd "$top" && WINEPREFIX=$prefix WINEDEBUG=-all "$wine" cmd /c type README.txt) > build-win/type-readme.txt
cmp <(tr -d '\r' < "$top/README.txt") <(tr -d '\r' < build-win/type-readme.txt)
(cd "$top/examples" && WINEPREFIX=$prefix WINEDEBUG=-all "$wine" cmd /c demo.bat) > build-win/demo-bat.log
diff -r -x APACK.EXE build-win/demo-linux "$top/examples/demo-out"
files=$(cd "$top/examples/demo-out" && find . -type f ! -name APACK.EXE ! -name .vlxtools-demo | wc -l)
echo "demo.bat from the zip wrote the same $files files as the Linux demo"

echo "== the C example built against the zip's header and import library, run under wine with its DLL"
cc=x86_64-w64-mingw32-gcc-posix
mkdir -p build-win/c-example
$cc -std=c99 -Wall -Werror examples/vlxtools_example.c -I"$top/include" -L"$top/lib" -lvlxtools \
  -o build-win/c-example/vlxtools_example.exe
# The DLL is found through WINEPATH, where it lies in the unpacked zip; the example runs from
# another directory than its own.
(cd build-win && WINEPREFIX=$prefix WINEDEBUG=-all WINEPATH="Z:$PWD/unpacked/$(basename "$top")/bin" \
  "$wine" c-example/vlxtools_example.exe) || { echo "FAILED: the C example failed against vlxtools.dll" >&2; exit 1; }
echo "the C example ran against the zip's vlxtools.dll"
