#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds, from its
# seed corpus in tests/fuzz/corpus/<target>. Usage: bench/fuzz.sh [SECONDS [TARGET...]]
# Findings land in fuzz-findings/ and make the script fail; keep each one as a regression case in
# the target's corpus once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

clang=$(command -v clang++-16 || true)
if [ -z "$clang" ] || [ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq clang-16 libclang-rt-16-dev
  clang=$(command -v clang++-16)
fi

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
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  log="$work/$target.log"
  if build-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="fuzz-findings/$target-" "$work/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    printf '%-22s ok    %s\n' "$target" "$(grep -E '^#[0-9]+.*DONE' "$log" | sed 's/.*\(exec\/s: [0-9]*\).*/\1/')"
  else
    printf '%-22s FOUND a failure, see below\n' "$target"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
