#!/usr/bin/env bash
# Configures and builds the tree with Ninja: the libraries, the programs and
# the tests, optimised and without debug information, in build/ (or
# CW_BUILD_DIR).  Extra arguments go to CMake's configure step, e.g.
# -DCW_DEBUG_INFO=ON.  Benchmarks (scripts/bench.sh) and the libFuzzer
# programs (scripts/fuzz.sh) are built in folders of their own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CW_BUILD_DIR:-$root/build}
args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCW_BUILD_BENCH=OFF -DCW_BUILD_FUZZERS=OFF)
args+=("$@")
# A folder configured with other arguments (an older build/) is configured
# again with these.
stamp="$build/.cw-configure"
if [[ ! -f "$build/build.ninja" || ! -f "$stamp" || "$(cat "$stamp")" != "${args[*]}" ]]; then
  cmake -S "$root" -B "$build" "${args[@]}"
  printf '%s' "${args[*]}" > "$stamp"
fi
cmake --build "$build" --parallel "$(nproc)"
