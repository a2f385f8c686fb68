#!/usr/bin/env bash
# Opens the two benchmark drawings (dxf_bench_gen.py: 200 000 LINE + 50 000
# CIRCLE, and 60 000 mixed entities with nested insertions, bulged polylines
# and CP932 texts) with our reader and redraws them (bench_dxf), and gives
# the same files to LibreCAD's dxf2pdf (open and print to PDF) and to
# ezdxf's readfile (open only), in one run.  Prints each time and ours over
# theirs; where LibreCAD does not complete, the line says how it failed.
#
# Usage: bench/dxf/compare_peers.sh [build folder]   (default: build, or
# $CW_BUILD_DIR).  Needs librecad and python3-ezdxf (scripts/packages.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
bench=$build/bench/dxf/bench_dxf
[[ -x "$bench" ]] || { echo "bench_dxf not built in $build" >&2; exit 1; }
command -v librecad >/dev/null || { echo "librecad is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

/usr/bin/python3 "$root/bench/dxf/dxf_bench_gen.py" "$work"
CW_DXF_BENCH_DIR=$work "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, os, sys, time
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import time_dxf2pdf

with open(f"{work}/ours.json", encoding="utf-8") as f:
    ours = {}
    for b in json.load(f)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s

for name, stem in (("lines", "Lines"), ("mixed", "Mixed")):
    dxf = f"{work}/{name}.dxf"
    size = os.path.getsize(dxf) / 1e6
    mine, mine_open = ours[f"BM_OpenRedraw{stem}"], ours[f"BM_Open{stem}"]
    best_ez = None
    for _ in range(3):
        t0 = time.perf_counter()
        ezdxf.readfile(dxf)
        t = time.perf_counter() - t0
        best_ez = t if best_ez is None else min(best_ez, t)
    lc, failure = time_dxf2pdf(dxf, f"{work}/{name}.pdf")
    print(f"{name} ({size:.1f} MB): ours open+redraw {mine * 1000:.0f} ms (open {mine_open * 1000:.0f} ms)")
    print(f"  ezdxf readfile {best_ez * 1000:.0f} ms: theirs/ours (open) {best_ez / mine_open:.1f}")
    if lc is None:
        print(f"  LibreCAD dxf2pdf FAILED: {failure}; no ratio")
    else:
        said = f" (LibreCAD: {failure})" if failure else ""
        print(f"  LibreCAD dxf2pdf {lc * 1000:.0f} ms: theirs/ours (open+redraw) {lc / mine:.1f}{said}")
PY
