#!/usr/bin/env bash
# Packaging check: a build without tests in build-package/, the manual pages linted, an install
# into a staging root through DESTDIR, the Debian package made by CPack and checked by lintian
# (installed when missing), unpacked, and the demo pipeline run with the unpacked programs.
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
cmake -S . -B build-package -DSUITE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DSUITE_WERROR=ON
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
debs=(build-package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in build-package/"
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || fail "the package names no dependencies"

echo "== lintian --pedantic -I -E"
need lintian || install_packages lintian
# Every error or warning fails the run; info and pedantic notes are shown. Overrides that the
# package carries (usr/share/lintian/overrides/vlxtools) say why each one stands.
status=0
report=$(lintian --pedantic -I -E --fail-on error,warning "$deb" 2>"$work/lintian.err") || status=$?
[ -z "$report" ] || printf '%s\n' "$report"
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<< "$report"; then
  grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
  fail "lintian reports errors or warnings on $deb (status $status)"
fi

echo "== unpacked package runs the demo pipeline"
root=$work/root
dpkg-deb -x "$deb" "$root"
check_tree "$root/usr"
"$repo/examples/demo.sh" "$root/usr/bin" "$work/demo"
for result in levels/LEVELS.TSR DATA.VLX GAME.BIN HEAD.BIN; do
  [ -s "$work/demo/$result" ] || fail "the demo left no $result"
done
echo "== package ok: $deb"
