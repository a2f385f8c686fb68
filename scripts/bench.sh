#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests), in build-bench/ (or
# CW_BENCH_BUILD_DIR).  Extra arguments go to every benchmark program, e.g.
# --benchmark_filter=ReadLine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CW_BENCH_BUILD_DIR:-$root/build-bench}
"$root/scripts/deps.sh"
CW_BUILD_DIR="$build" "$root/scripts/build.sh" -DCW_BUILD_BENCH=ON -DCW_BUILD_TESTS=OFF
find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort | while read -r b; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
