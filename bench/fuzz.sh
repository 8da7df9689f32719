#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds, as many at
# once as there are cores, from its seed corpus in tests/fuzz/corpus/<target>.
# Usage: bench/fuzz.sh [SECONDS [TARGET...]]
# Findings land in fuzz-findings/ and make the script fail; keep each one as a regression case in
# the target's corpus once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

# Any installed clang of version 16 or later (the first to compile the sources' C++20 with Debian's
# libstdc++) whose runtime links a fuzz target will do, the newest first; without one, Debian's
# clang 16 with its runtime is installed.
MinimumClang=16
version_of() { "$1" --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1; }
links_fuzzer() {
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
  "$1" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local linked=$?
  rm -rf "$probe"
  return $linked
}
find_clang() {
  local candidate
  for candidate in $(compgen -c clang++ | grep -E '^clang\+\+(-[0-9]+)?$' | sort -t- -k2 -rn | uniq); do
    local version
    version=$(version_of "$candidate")
    [ -n "$version" ] && [ "$version" -ge "$MinimumClang" ] || continue
    if links_fuzzer "$candidate"; then command -v "$candidate"; return 0; fi
  done
  return 1
}
source .ci/packages.sh
if ! clang=$(find_clang); then
  install_packages clang-16 libclang-rt-16-dev
  clang=$(find_clang) || { echo "fuzz.sh: no clang here links a fuzz target" >&2; exit 1; }
fi
echo "fuzz.sh: $clang ($("$clang" --version | head -n 1))" >&2

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$clang" -DSUITE_FUZZ=ON -DSUITE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^add_fuzz_target(\([a-z_]*\) .*/\1/p' tests/fuzz/CMakeLists.txt)
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}" >/dev/null

mkdir -p fuzz-findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets run side by side, as many at a time as there are cores (each libFuzzer run takes
# one), each for the whole given time; the results are printed in the targets' order.
cores=$(nproc 2>/dev/null || echo 2)
fuzz_one() {
  local target=$1
  mkdir -p "$work/$target"
  build-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz-findings/$target-" "$work/$target" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  (if fuzz_one "$target"; then touch "$work/$target.ok"; fi) &
done
wait
status=0
for target in "${targets[@]}"; do
  log="$work/$target.log"
  if [ -f "$work/$target.ok" ]; then
    printf '%-22s ok    %s\n' "$target" "$(grep -E '^#[0-9]+.*DONE' "$log" | sed 's/.*\(exec\/s: [0-9]*\).*/\1/')"
  else
    printf '%-22s FOUND a failure, see below\n' "$target"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
