#!/usr/bin/env bash
# Builds the libFuzzer programs of the readers (clang++, in build-fuzz/ or
# CW_FUZZ_BUILD_DIR) and runs each for the given number of seconds
# (default 60), starting from its seeds and reproducers.  New inputs go to
# build-fuzz/corpus/<program>; a crash or time-out stops that program and
# leaves its input in build-fuzz/findings/<program>/ (crash-*, timeout-*),
# to be kept under tests/fuzz/<target>/reproducers once fixed.  The tests replay the seeds and reproducers sanitized without
# this script (test_fuzz_corpus).
#   scripts/fuzz.sh [seconds] [name-filter]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CW_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
filter=${2:-}
"$root/scripts/deps.sh"
if ! command -v clang++ >/dev/null; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
stamp="$build/.cw-configure"
args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCW_BUILD_FUZZERS=ON -DCW_BUILD_BENCH=OFF)
if [[ ! -f "$build/build.ninja" || ! -f "$stamp" || "$(cat "$stamp")" != "${args[*]}" ]]; then
  cmake -S "$root" -B "$build" "${args[@]}"
  printf '%s' "${args[*]}" > "$stamp"
fi
cmake --build "$build" --parallel "$(nproc)" --target cw_fuzzers
# The targets write their inputs into the private temporary folder: a
# scratch home keeps them away from the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/.config XDG_DATA_HOME=$scratch/.local/share
export XDG_CACHE_HOME=$scratch/.cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=0
while read -r program; do
  [[ -z "$program" ]] && continue
  name=$(basename "$program")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  target=${name#fuzz_}
  dirs=()
  for d in "$root/tests/fuzz/$target/seeds" "$root/tests/fuzz/$target/reproducers"; do
    [[ -d "$d" ]] && dirs+=("$d")
  done
  out="$build/corpus/$name"
  findings="$build/findings/$name"
  rm -rf "$findings"
  mkdir -p "$out" "$findings"
  echo "== $name (${seconds} s)"
  if ! ("$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/" "$out" "${dirs[@]}" 2>&1 | tail -n 3); then
    failed=1
  fi
  if compgen -G "$findings/*" >/dev/null; then
    echo "$name: a crash or time-out input was left in $findings"
    failed=1
  fi
done < "$build/fuzz_programs.txt"
exit $failed
