#!/usr/bin/env bash
# The text redraw benchmark's 10 000 texts (Japanese, a tenth coded or
# vertical) written as DXF TEXT entities by ezdxf in an IPA Gothic style and
# printed to PDF by LibreCAD's dxf2pdf (fitted to the sheet), beside our
# redraw of the same texts into a 1920 x 1080 image at fit; prints both
# times and ours over theirs.  DXF has no vertical writing: the vertical
# texts go in turned by -90 degrees, so the peer draws the same characters,
# not the same layout.  Where LibreCAD fails the line says how.
#
# Usage: bench/annotation/compare_librecad_texts.sh [build folder]
# (default: build, or $CW_BUILD_DIR).  Needs librecad, python3-ezdxf and
# fonts-ipafont (scripts/packages.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
bench=$build/bench/annotation/bench_annotation
[[ -x "$bench" ]] || { echo "bench_annotation not built in $build" >&2; exit 1; }
command -v librecad >/dev/null || { echo "librecad is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

CW_TEXT_DUMP=$work/texts.txt "$bench" --benchmark_filter='BM_TextRedrawImage/1$' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

/usr/bin/python3 - "$work" "$root/bench/render" <<'PY'
import json, sys
import ezdxf

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from librecad_peer import report, time_dxf2pdf
doc = ezdxf.new("R2010")
doc.styles.new("IPAGOTHIC", dxfattribs={"font": "ipag.ttf"})
msp = doc.modelspace()
with open(f"{work}/texts.txt", encoding="utf-8") as f:
    for row in f:
        x, y, h, vertical, text = row.rstrip("\n").split(" ", 4)
        attribs = {"height": float(h), "insert": (float(x), float(y)), "style": "IPAGOTHIC"}
        if vertical == "1":
            attribs["rotation"] = -90.0
        msp.add_text(text, dxfattribs=attribs)
doc.saveas(f"{work}/texts.dxf")

with open(f"{work}/ours.json", encoding="utf-8") as f:
    mine = next(b["real_time"] for b in json.load(f)["benchmarks"]
                if b.get("aggregate_name") == "median")  # ms

best, failure = time_dxf2pdf(f"{work}/texts.dxf", f"{work}/texts.pdf")
print(report("texts", mine / 1000.0, best, failure))
PY
