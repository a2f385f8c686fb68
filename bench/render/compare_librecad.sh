#!/usr/bin/env bash
# The redraw benchmark's drawing (100 000 lines, 20 000 arcs, 1 000 texts)
# written as DXF by ezdxf and printed to PDF by LibreCAD's dxf2pdf, beside
# our full redraw of the same drawing into a 1920 x 1080 image; prints both
# times and ours over theirs, solid and with a dashed line type.  Where
# LibreCAD does not complete, the line says how it failed (the signal of a
# crash, an exit status, no PDF written, or no result within 600 s) instead
# of a ratio.
#
# Usage: bench/render/compare_librecad.sh [build folder]   (default: build,
# or $CW_BUILD_DIR).  Needs librecad and python3-ezdxf (scripts/packages.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
bench=$build/bench/render/bench_render
[[ -x "$bench" ]] || { echo "bench_render not built in $build" >&2; exit 1; }
command -v librecad >/dev/null || { echo "librecad is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

CW_RENDER_DUMP=$work/drawing.txt "$bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, sys
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import report, time_dxf2pdf
for dashed in (False, True):
    doc = ezdxf.new("R2010", setup=True)
    msp = doc.modelspace()
    attribs = {"linetype": "DASHED"} if dashed else {}
    with open(f"{work}/drawing.txt", encoding="ascii") as f:
        for row in f:
            kind, rest = row[0], row[2:].split(" ", 4 if row[0] != "T" else 3)
            if kind == "L":
                x1, y1, x2, y2 = map(float, rest)
                msp.add_line((x1, y1), (x2, y2), dxfattribs=attribs)
            elif kind == "A":
                cx, cy, r, start, sweep = map(float, rest)
                msp.add_arc((cx, cy), r, start, start + sweep, dxfattribs=attribs)
            elif kind == "T":
                x, y, h, text = rest[0], rest[1], rest[2], rest[3].rstrip("\n")
                msp.add_text(text, dxfattribs={"height": float(h), "insert": (float(x), float(y))})
    name = "dashed" if dashed else "solid"
    doc.saveas(f"{work}/{name}.dxf")

with open(f"{work}/ours.json", encoding="utf-8") as f:
    ours = {}
    for b in json.load(f)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s

for name, bench in (("solid", "BM_RedrawSolid"), ("dashed", "BM_RedrawLineTypes")):
    best, failure = time_dxf2pdf(f"{work}/{name}.dxf", f"{work}/{name}.pdf")
    print(report(name, ours[bench], best, failure))
PY
