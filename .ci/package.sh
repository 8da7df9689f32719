#!/usr/bin/env bash
# Packaging check: a build without tests in build-package/, the manual pages linted, an install
# into a staging root through DESTDIR, the Debian packages made by CPack (vlxtools, libvlxtools1,
# libvlxtools-dev, python3-vlxtools) and checked by lintian (installed when missing), the library's
# symbols file checked against what it exports, all of them unpacked, the demo pipeline run with the
# unpacked programs, the C example built against the unpacked header and library and run, and
# examples/make_game.py run with the unpacked Python package, its files compared with the demo's.
# Any failure, and any lintian error or warning, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

programs=(vlxbuild vlxpatch headcopy lvlcarve lvlmerge apack vlxinfo)

source .ci/packages.sh
fail() { echo "package.sh: $*" >&2; exit 1; }

need cmake && need g++ || install_packages cmake g++
need groff || install_packages groff
need dpkg-deb || install_packages dpkg
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== package build (tests off) in build-package/"
# The prefix /usr gives the library Debian's multiarch directory (lib/x86_64-linux-gnu).
cmake -S . -B build-package -DSUITE_TESTS=OFF -DSUITE_PYTHON=ON -DCMAKE_BUILD_TYPE=Release -DSUITE_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-package -j"$jobs"

echo "== manual pages: groff -ww -man -z and mandoc -Tlint"
need mandoc || install_packages mandoc
pages=0
for page in docs/man/*.[17]; do
  warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || { printf '%s\n' "$warnings" >&2; fail "warnings in $page"; }
  warnings=$(mandoc -Tlint "$page" 2>&1) || { printf '%s\n' "$warnings" >&2; fail "mandoc -Tlint failed on $page"; }
  [ -z "$warnings" ] || { printf '%s\n' "$warnings" >&2; fail "mandoc -Tlint warnings in $page"; }
  pages=$((pages + 1))
done
for program in "${programs[@]}"; do
  [ -f "docs/man/$program.1" ] || fail "no manual page docs/man/$program.1"
done
[ -f docs/man/vlxtools.7 ] || fail "no manual page docs/man/vlxtools.7"
echo "$pages pages lint clean"

echo "== cmake --install with DESTDIR"
prefix=$work/usr
DESTDIR=$work/stage cmake --install build-package --prefix "$prefix"
[ ! -e "$prefix" ] || fail "cmake --install wrote to $prefix, not below DESTDIR"
staged=$work/stage$prefix
check_tree() {  # <root>/usr: the programs, their pages and vlxtools(7) gzipped, the docs
  local usr=$1 page
  for program in "${programs[@]}"; do
    [ -x "$usr/bin/$program" ] || fail "missing program $usr/bin/$program"
  done
  for page in "${programs[@]/%/.1}" vlxtools.7; do
    page=$usr/share/man/man${page##*.}/$page.gz
    gzip -t "$page" 2>/dev/null || fail "missing or broken page $page"
  done
  if need man; then
    [ "$(MANPATH=$usr/share/man man -w vlxtools)" = "$usr/share/man/man7/vlxtools.7.gz" ] ||
      fail "man vlxtools does not find $usr/share/man/man7/vlxtools.7.gz"
  fi
  for doc in README.md copyright changelog.Debian.gz; do
    [ -f "$usr/share/doc/vlxtools/$doc" ] || fail "missing $usr/share/doc/vlxtools/$doc"
  done
}
check_tree "$staged"
(cd "$work/stage" && find . -type f | sort)

echo "== cpack -G DEB"
rm -f build-package/*.deb
(cd build-package && cpack -G DEB)
packages=(vlxtools libvlxtools1 libvlxtools-dev python3-vlxtools)
for package in "${packages[@]}"; do
  debs=(build-package/"$package"_*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one $package .deb in build-package/"
  dpkg-deb --info "${debs[0]}"
  dpkg-deb --contents "${debs[0]}"
done
[ "$(ls build-package/*.deb | wc -l)" -eq "${#packages[@]}" ] || fail "more packages than ${packages[*]}"
deb=$(ls build-package/vlxtools_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || fail "the package names no dependencies"
[ "$(dpkg-deb --field build-package/libvlxtools-dev_*.deb Depends)" = "libvlxtools1 (= $(dpkg-deb --field build-package/libvlxtools1_*.deb Version))" ] ||
  fail "libvlxtools-dev does not depend on this libvlxtools1"

echo "== lintian --pedantic -I -E"
need lintian || install_packages lintian
# Every error or warning fails the run; info and pedantic notes are shown. Overrides that each
# package carries (usr/share/lintian/overrides/PACKAGE) say why each one stands.
for package in "${packages[@]}"; do
  status=0
  report=$(lintian --pedantic -I -E --fail-on error,warning build-package/"$package"_*.deb 2>"$work/lintian.err") || status=$?
  [ -z "$report" ] || printf '%s\n' "$report" | grep -v 'static-library-has-unneeded-sections' || true
  if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<< "$report"; then
    grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
    fail "lintian reports errors or warnings on $package (status $status)"
  fi
done

echo "== unpacked packages"
root=$work/root
for package in "${packages[@]}"; do dpkg-deb -x build-package/"$package"_*.deb "$root"; done
check_tree "$root/usr"

echo "== the symbols file against the library's exports (dpkg-gensymbols -c4)"
need dpkg-gensymbols || install_packages dpkg-dev
library=$(echo "$root"/usr/lib/*/libvlxtools.so.1)
[ -f "$library" ] || fail "libvlxtools1 holds no libvlxtools.so.1"
dpkg-deb -e build-package/libvlxtools1_*.deb "$work/control"
(cd "$work" && dpkg-gensymbols -plibvlxtools1 -v"$(dpkg-deb --field "$repo"/build-package/libvlxtools1_*.deb Version)" \
  -P"$root" -e"$library" -I"$work/control/symbols" -O"$work/symbols.out" -c4) ||
  fail "the symbols file cmake/debian/libvlxtools1.symbols and the library's exports differ"

echo "== the C example against the unpacked header and library (pkg-config --cflags --libs vlxtools)"
need pkg-config || install_packages pkg-config
need cc || install_packages gcc
example=$repo/examples/vlxtools_example.c
if [ -f "$example" ]; then
  flags=$(PKG_CONFIG_PATH=$(dirname "$library")/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root pkg-config --cflags --libs vlxtools)
  cc -std=c99 -Wall -Werror "$example" -o "$work/vlxtools_example" $flags
  (cd "$work" && LD_LIBRARY_PATH=$(dirname "$library") ./vlxtools_example) || fail "the C example failed against the package's library"
else
  fail "no C example $example"
fi

echo "== unpacked programs run the demo pipeline; the unpacked Python package makes the same files"
"$repo/examples/demo.sh" "$root/usr/bin" "$work/demo"
for result in levels/LEVELS.TSR DATA.VLX GAME.BIN HEAD.BIN; do
  [ -s "$work/demo/$result" ] || fail "the demo left no $result"
done
(cd "$work" && PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 "$repo/examples/make_game.py" "$work/script") ||
  fail "examples/make_game.py failed with the package python3-vlxtools"
for result in levels/LEVELS.TSR DATA.VLX GAME.BIN HEAD.BIN; do
  cmp "$work/demo/$result" "$work/script/$result" || fail "make_game.py wrote another $result than the demo"
done
echo "== packages ok: $(ls build-package/*.deb | tr '\n' ' ')"
