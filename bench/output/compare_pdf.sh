#!/usr/bin/env bash
# The PDF benchmark's drawing exported by us and, written as DXF by ezdxf,
# printed to PDF by LibreCAD's dxf2pdf: both times, both file sizes and the
# time pdftoppm takes to render each file at 72 dpi.  Where LibreCAD does not
# complete, its line says how it failed instead.
#
# Usage: bench/output/compare_pdf.sh [build folder]   (default: build, or
# $CW_BUILD_DIR).  Needs librecad, poppler-utils and python3-ezdxf.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
bench=$build/bench/output/bench_output
[[ -x "$bench" ]] || { echo "bench_output not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

CW_PDF_DUMP=$work/drawing.txt CW_PDF_KEEP=$work/ours.pdf "$bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, os, subprocess, sys, time
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import time_dxf2pdf

doc = ezdxf.new("R2010", setup=True)
msp = doc.modelspace()
with open(f"{work}/drawing.txt", encoding="ascii") as f:
    for row in f:
        kind, rest = row[0], row[2:].split()
        if kind == "L":
            x1, y1, x2, y2 = map(float, rest)
            msp.add_line((x1, y1), (x2, y2))
        elif kind == "A":
            cx, cy, r, start, sweep = map(float, rest)
            msp.add_arc((cx, cy), r, start, start + sweep)
        elif kind == "T":
            msp.add_text(rest[3], dxfattribs={"height": float(rest[2]),
                                              "insert": (float(rest[0]), float(rest[1]))})
doc.saveas(f"{work}/drawing.dxf")

def render(pdf):
    t = time.monotonic()
    subprocess.run(["pdftoppm", "-r", "72", "-singlefile", pdf, f"{work}/r"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t

with open(f"{work}/ours.json", encoding="utf-8") as f:
    ours = [b for b in json.load(f)["benchmarks"] if b.get("aggregate_name") == "median"][0]
print(f"ours:     export {ours['real_time'] / 1000:.3f} s, {os.path.getsize(work + '/ours.pdf')} bytes,"
      f" pdftoppm {render(work + '/ours.pdf'):.3f} s")
best, failure = time_dxf2pdf(f"{work}/drawing.dxf", f"{work}/theirs.pdf")
if best is None:
    print(f"LibreCAD: {failure}")
else:
    print(f"LibreCAD: dxf2pdf {best:.3f} s, {os.path.getsize(work + '/theirs.pdf')} bytes,"
          f" pdftoppm {render(work + '/theirs.pdf'):.3f} s" + (f" ({failure})" if failure else ""))
PY
