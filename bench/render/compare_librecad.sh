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

/usr/bin/python3 - "$work" <<'PY'
import json, os, signal, subprocess, sys, time
import ezdxf

work = sys.argv[1]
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
    best = None
    failure = None
    pdf = f"{work}/{name}.pdf"
    for _ in range(3):
        if os.path.exists(pdf):
            os.remove(pdf)
        t0 = time.perf_counter()
        try:
            done = subprocess.run(["librecad", "dxf2pdf", "-a", "-o", pdf, f"{work}/{name}.dxf"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        except subprocess.TimeoutExpired:
            failure = "no result within 600 s"
            break
        t = time.perf_counter() - t0
        said = done.stderr.decode("utf-8", "replace").strip().splitlines()
        said = f"; its last message: {said[-1][:120]}" if said else ""
        if done.returncode < 0:
            try:
                sig = signal.Signals(-done.returncode).name
            except ValueError:
                sig = f"signal {-done.returncode}"
            failure = f"crashed ({sig}) after {t:.1f} s{said}"
            break
        if done.returncode != 0:
            failure = f"exit status {done.returncode} after {t:.1f} s{said}"
            break
        if not os.path.exists(pdf) or os.path.getsize(pdf) == 0:
            failure = f"exit status 0 but no PDF written after {t:.1f} s{said}"
            break
        best = t if best is None else min(best, t)
    mine = ours[bench]
    if best is None:
        print(f"{name:7s} ours {mine * 1000:8.1f} ms   LibreCAD dxf2pdf FAILED: {failure}; no ratio")
    else:
        print(f"{name:7s} ours {mine * 1000:8.1f} ms   LibreCAD dxf2pdf {best * 1000:8.1f} ms   "
              f"ours/theirs {mine / best:.3f}")
PY
