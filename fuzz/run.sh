#!/bin/sh
# Builds the fuzz targets (clang, coverage + AddressSanitizer + UBSan) and
# runs each for SECONDS (default 30), all at once, each from a copy of its
# seed corpus in fuzz/corpus/<target>/. A crash or a broken invariant fails
# the run and prints the reproducer; run it again with
#   build-fuzz/fuzz/fuzz_<target> <reproducer>
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=${*:-"dirmap lanframes archive sourcemodel eventstream config httprequest"}
out="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMO_FUZZ=ON -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=""
for t in $targets; do
  work="$out/corpus/$t"
  art="$out/artifacts/$t"
  rm -rf "$art"
  mkdir -p "$work" "$art"
  "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$art/" "$work" "$ROOT/fuzz/corpus/$t" >"$out/fuzz_$t.log" 2>&1 &
  pids="$pids $!:$t"
done
failed=0
for entry in $pids; do
  pid=${entry%%:*}
  t=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz_$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $t: ok (${runs:-?} inputs)"
  else
    failed=1
    echo "fuzz $t: FAILED; log $out/fuzz_$t.log"
    grep -E 'invariant broken|ERROR:|SUMMARY' "$out/fuzz_$t.log" | head -5 | sed 's/^/  /'
    for f in "$out/artifacts/$t"/*; do
      [ -e "$f" ] && echo "  reproducer: $f"
    done
  fi
done
exit $failed
