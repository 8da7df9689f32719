#!/usr/bin/env bash
# The C library as a user gets it: installed into a staging prefix by cmake --install, the example
# program built against the installed header and libraries with the flags pkg-config gives (shared,
# then static), and run from another directory. The shared library exports the API alone.
# Usage: installed_example.sh BUILD_DIR STAGE SOURCE_DIR [EXTRA_CFLAGS]
set -euo pipefail
build=$1 stage=$2 source=$3 extra=${4:-}
for tool in pkg-config cc nm; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool here"; exit 77; }
done

rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
pc=$(find "$stage" -name vlxtools.pc)
[ -n "$pc" ] || { echo "no vlxtools.pc installed"; exit 1; }
export PKG_CONFIG_PATH=${pc%/vlxtools.pc}
libdir=$(pkg-config --variable=libdir vlxtools)
includedir=$(pkg-config --variable=includedir vlxtools)
[ -f "$includedir/vlxtools.h" ] || { echo "no header in $includedir"; exit 1; }
[ -f "$libdir/libvlxtools.a" ] || { echo "no static library in $libdir"; exit 1; }
soname=$(readelf -d "$libdir/libvlxtools.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvlxtools.so.1 ] || { echo "the soname is '$soname'"; exit 1; }
others=$(nm -D --defined-only "$libdir/libvlxtools.so.1" | awk '$3 != "" && $3 !~ /^vlx_/ && $3 != "VLXTOOLS_1"')
[ -z "$others" ] || { echo "exported beside the API:"; echo "$others"; exit 1; }

elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
run_from_elsewhere() { (cd "$elsewhere" && LD_LIBRARY_PATH=$libdir "$1"); }

# shellcheck disable=SC2046,SC2086
cc -std=c99 -Wall -Werror $extra "$source/examples/vlxtools_example.c" $(pkg-config --cflags --libs vlxtools) \
  -o "$stage/example_shared"
run_from_elsewhere "$stage/example_shared"
# shellcheck disable=SC2046,SC2086
cc -std=c99 -Wall -Werror $extra $(pkg-config --cflags vlxtools) -DVLXTOOLS_STATIC "$source/examples/vlxtools_example.c" \
  "$libdir/libvlxtools.a" $(pkg-config --static --libs-only-l vlxtools | sed 's/-lvlxtools//') -o "$stage/example_static"
run_from_elsewhere "$stage/example_static"
