# Building what a bench script runs: sourced by the scripts. `bench_build BUILD_DIR TARGET...` builds
# the targets in BUILD_DIR (bench_<name> for the programs of bench/CMakeLists.txt, which land in
# BUILD_DIR/bench), configuring it first with -DSUITE_BENCH=ON where it is not so (a directory not
# configured yet, as in a fresh clone, becomes a Release build without the tests). The build's
# output goes to standard error only when it fails, so a script's standard output stays its table.
bench_build() {
  local build=$1 source log
  shift
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  log=$(mktemp)
  local configure=(-DSUITE_BENCH=ON)
  [ -f "$build/CMakeCache.txt" ] || configure+=(-DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF)
  if { grep -qs '^SUITE_BENCH:BOOL=ON$' "$build/CMakeCache.txt" || cmake -S "$source" -B "$build" "${configure[@]}"; } >"$log" 2>&1 &&
    cmake --build "$build" -j4 --target "$@" >>"$log" 2>&1; then
    rm -f "$log"
  else
    cat "$log" >&2
    rm -f "$log"
    echo "$(basename "$0"): building $* in $build failed" >&2
    return 1
  fi
}
