#!/usr/bin/env bash
# The hatch redraw benchmark's 2 000 hatches (a 16-sided outline with four
# arc edges and a circular hole each) written as DXF HATCH entities with a
# polyline boundary (arcs as bulges) and a circle hole, and printed to PDF
# by LibreCAD's dxf2pdf, beside our redraw of the same records into a
# 1920 x 1080 image at fit, zoomed 8 times and zoomed out 4 times; prints
# the times and ours over theirs.  Where LibreCAD fails the line says how.
#
# Our kinds become the nearest standard DXF patterns at the same pitch
# (lines ANSI31, crossed lines ANSI37, bricks BRICK, dots DOTS), so the
# line counts are close but not equal.
#
# Usage: bench/annotation/compare_librecad_hatches.sh [build folder]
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

CW_HATCH_DUMP=$work/hatches.txt "$bench" --benchmark_filter='BM_HatchRedrawImage' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, sys
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import report, time_dxf2pdf

# Our pattern kind -> (DXF pattern, its own line spacing in drawing units).
PATTERNS = {0: ("ANSI31", 3.175), 1: ("ANSI37", 3.175), 2: ("ANSI31", 3.175),
            3: ("ANSI37", 3.175), 4: ("BRICK", 6.35), 5: ("ANSI32", 9.525),
            6: ("DOTS", 0.794), 7: ("DOTS", 0.794)}
doc = ezdxf.new("R2010", setup=True)
msp = doc.modelspace()
count = 0
with open(f"{work}/hatches.txt", encoding="ascii") as f:
    for row in f:
        parts = row.split()
        if not parts or parts[0] != "H":
            continue
        kind = int(parts[1])
        angle, p1 = float(parts[2]), float(parts[3])
        hx, hy, hr = map(float, parts[5:8])
        nums = list(map(float, parts[8:]))
        verts = [(nums[i], nums[i + 1], nums[i + 2]) for i in range(0, len(nums), 3)]
        name, spacing = PATTERNS.get(kind, PATTERNS[0])
        hatch = msp.add_hatch(color=7)
        hatch.set_pattern_fill(name, angle=angle, scale=max(p1 / spacing, 1e-3))
        hatch.paths.add_polyline_path(verts, is_closed=True,
                                      flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
        hole = hatch.paths.add_edge_path(flags=ezdxf.const.BOUNDARY_PATH_OUTERMOST)
        hole.add_arc((hx, hy), hr, 0, 360, ccw=True)
        count += 1
doc.saveas(f"{work}/hatches.dxf")

with open(f"{work}/ours.json", encoding="utf-8") as f:
    medians = {b["run_name"]: b["real_time"] for b in json.load(f)["benchmarks"]
               if b.get("aggregate_name") == "median"}  # ms

best, failure = time_dxf2pdf(f"{work}/hatches.dxf", f"{work}/hatches.pdf")
print(f"{count} hatches")
for arg, label in (("1", "fit"), ("8", "zoom x8"), ("-4", "zoom 1/4")):
    mine = medians.get(f"BM_HatchRedrawImage/{arg}")
    if mine is not None:
        print(report(label, mine / 1000.0, best, failure))
PY
