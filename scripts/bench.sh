#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests).  Extra arguments
# go to every benchmark program, e.g. --benchmark_filter=ReadLine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CW_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort | while read -r b; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
