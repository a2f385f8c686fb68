#!/usr/bin/env bash
# The dimension redraw benchmark's 10 000 linear dimensions and 2 000
# leaders written as DXF (aligned DIMENSION entities rendered by ezdxf,
# LEADER entities with an MTEXT beside them) and printed to PDF by
# LibreCAD's dxf2pdf, beside our redraw of the same records into a
# 1920 x 1080 image; prints both times and ours over theirs.  Where
# LibreCAD fails the line says how.
#
# Usage: bench/annotation/compare_librecad_dims.sh [build folder]
# (default: build, or $CW_BUILD_DIR).  Needs librecad and python3-ezdxf.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
bench=$build/bench/annotation/bench_annotation
[[ -x "$bench" ]] || { echo "bench_annotation not built in $build" >&2; exit 1; }
command -v librecad >/dev/null || { echo "librecad is not installed" >&2; exit 1; }
/usr/bin/python3 -c "import ezdxf" 2>/dev/null || { echo "python3-ezdxf is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

CW_DIM_DUMP=$work/dims.txt "$bench" --benchmark_filter='BM_DimensionRedrawImage' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, sys
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import report, time_dxf2pdf
doc = ezdxf.new("R2010", setup=True)
msp = doc.modelspace()
with open(f"{work}/dims.txt", encoding="ascii", errors="replace") as f:
    for row in f:
        parts = row.split()
        if parts[0] == "D":
            x1, y1, x2, y2 = map(float, parts[1:5])
            dim = msp.add_aligned_dim(p1=(x1, y1), p2=(x2, y2), distance=8)
            dim.render()
        elif parts[0] == "L":
            pts = [(float(parts[i]), float(parts[i + 1])) for i in (1, 3, 5)]
            msp.add_leader(pts)
            msp.add_text(parts[7] if len(parts) > 7 else "",
                         dxfattribs={"height": 2.5, "insert": (pts[1][0], pts[1][1] + 1)})
doc.saveas(f"{work}/dims.dxf")

with open(f"{work}/ours.json", encoding="utf-8") as f:
    mine = next(b["real_time"] for b in json.load(f)["benchmarks"]
                if b.get("aggregate_name") == "median")  # ms

best, failure = time_dxf2pdf(f"{work}/dims.dxf", f"{work}/dims.pdf")
print(report("dimensions", mine / 1000.0, best, failure))
PY
