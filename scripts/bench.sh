#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests), in build-bench/ (or
# CW_BENCH_BUILD_DIR), then the whole-process timings (Tevara7's start and a
# Jw_cad drawing to the first frame, bench/cad/shell/first_frame_bench.py),
# the redraw of 100 k and 1 M lines in the running Tevara7
# (bench/view/redraw_bench.py), Lumeno7's start until idle
# (bench/browser/lumeno_start_bench.py), a drawing saved as SXF
# (bench/sxf/sxf_write_bench.py), and the DXF comparison with LibreCAD,
# of the converter and of Tevara7's own conversion (bench/dxf/compare_peers.sh), and
# prints the goal table from the programs' GOAL-ROW lines
# (scripts/bench_table.py): row, figure, goal, met or not.
#
#   scripts/bench.sh [--table] [--no-build] [--base BUILD] [benchmark arguments ...]
#
# --table runs only the programs that measure rows of the table; --no-build
# runs what the build folder holds; --base BUILD names another build folder
# (e.g. of the commit before a change, built with the benchmarks) whose
# programs the whole-process benchmarks run in turns with this build's, so
# one run gives paired before / after figures (the table's rows stay this
# build's).  Other arguments go to every benchmark program, e.g.
# --benchmark_filter=ReadLine.  The machine's load (uptime) is printed at
# the start and the end.  The whole output is kept in <build>/bench-output.txt.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CW_BENCH_BUILD_DIR:-$root/build-bench}
table_only=0
no_build=0
base=
args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --table) table_only=1 ;;
    --no-build) no_build=1 ;;
    --base) base=${2:?--base needs a build folder}; shift ;;
    --base=*) base=${1#--base=} ;;
    *) args+=("$1") ;;
  esac
  shift
done
if [[ -n $base ]]; then
  [[ -d $base ]] || { echo "no build folder $base" >&2; exit 1; }
  base=$(cd "$base" && pwd)
fi
if [[ $no_build == 0 ]]; then
  "$root/scripts/deps.sh" || exit 1
  CW_BUILD_DIR="$build" "$root/scripts/build.sh" -DCW_BUILD_BENCH=ON -DCW_BUILD_TESTS=OFF || exit 1
fi
log=$build/bench-output.txt
: >"$log"
echo "== load at the start: $(uptime)" | tee -a "$log"
[[ -n $base ]] && echo "== base build (before): $base" | tee -a "$log"

# One program, its output shown and kept; a failing program does not stop
# the others.
run() {
  echo "== $*" | tee -a "$log"
  "$@" 2>&1 | tee -a "$log"
  local rc=${PIPESTATUS[0]}
  [[ $rc == 0 ]] || echo "== $(basename "$1") ended with status $rc" | tee -a "$log"
}

if [[ $table_only == 1 ]]; then
  # The programs of the table's rows: the native and Jw_cad files, the
  # memory and the spatial index (bench_formats; bench_index, also the
  # first pick after a 1 M DXF open), the PDF export and the profile writer.
  for b in formats/bench_formats index/bench_index; do
    [[ -x $build/bench/$b ]] && run "$build/bench/$b" "${args[@]}"
  done
  # The whole-process open and the memory of a 1 M native drawing.
  [[ -x $build/bench/formats/bench_formats ]] && run "$build/bench/formats/bench_formats" --goal-rows
  [[ -x $build/bench/output/bench_output ]] &&
    run "$build/bench/output/bench_output" --benchmark_filter=BM_ExportPdfFile "${args[@]}"
  # The content stream's deflate of a 1 M drawing (the DXF rows' drawing
  # when it is kept, else one made in memory).
  if [[ -x $build/bench/output/deflate/bench_pdf_deflate ]]; then
    if [[ -f ${CW_DXF_BENCH_DIR:-/nonexistent}/lines1m.dxf ]]; then
      run "$build/bench/output/deflate/bench_pdf_deflate" "$CW_DXF_BENCH_DIR/lines1m.dxf"
    else
      run "$build/bench/output/deflate/bench_pdf_deflate"
    fi
  fi
  [[ -x $build/bench/platform/bench_platform ]] &&
    run "$build/bench/platform/bench_platform" --benchmark_filter=BM_ProfileWriteKeys "${args[@]}"
else
  while read -r b; do
    run "$b" "${args[@]}"
  done < <(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort)
fi
# The base build's program beside ours, for the whole-process benchmarks
# that take one (--base PROGRAM; compare_peers.sh takes the base folder).
based() {  # based PATH-IN-BUILD: --base and the base build's PATH, if it has it
  [[ -n $base && -x $base/$1 ]] && printf '%s\0' --base "$base/$1"
}
if [[ -x $build/bin/Tevara7 ]]; then
  mapfile -d '' -t b < <(based bin/Tevara7)
  run /usr/bin/python3 "$root/bench/cad/shell/first_frame_bench.py" "$build/bin/Tevara7" "${b[@]}"
fi
# The redraw of 100 k and 1 M lines in the running program (and, with a
# base build, its screen compared with the base build's).
if [[ -x $build/bin/Tevara7 ]]; then
  mapfile -d '' -t b < <(based bin/Tevara7)
  run /usr/bin/python3 "$root/bench/view/redraw_bench.py" "$build/bin/Tevara7" "${b[@]}"
fi
if [[ -x $build/bin/Lumeno7 ]]; then
  mapfile -d '' -t b < <(based bin/Lumeno7)
  run /usr/bin/python3 "$root/bench/browser/lumeno_start_bench.py" "$build/bin/Lumeno7" "${b[@]}"
fi
# A native drawing of 100 k and 1 M entities saved as ".sfc" and ".p21"; a
# base build's converter is built against its own tree when it has none.
if [[ -x $build/bench/sxf/sxf_convert ]]; then
  b=()
  [[ -n $base ]] && b=(--base "$base")
  run /usr/bin/python3 "$root/bench/sxf/sxf_write_bench.py" "$build/bench/sxf/sxf_convert" "${b[@]}"
fi
b=()
[[ -n $base && -x $base/bench/dxf/convert/dxf_to_pdf ]] && b=("$base")
run "$root/bench/dxf/compare_peers.sh" "$build" "${b[@]}"

echo "== load at the end: $(uptime)" | tee -a "$log"
echo
echo "== goal table"
/usr/bin/python3 "$root/scripts/bench_table.py" "$log"
