#!/usr/bin/env python3
"""The benchmark goal table (scripts/bench_table.py) run as the benchmark
script runs it, on sample GOAL-ROW lines: for each case the rows' "met"
marks and the growth column beside rows measured at two sizes.

  bench_table_test.py [SOURCE_ROOT]
"""
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "bench_table.py")

DXF = ("ours {ow} s wall, {oc} s CPU; LibreCAD dxf2pdf 3.40 s wall, 3.60 s CPU; "
       "{w}x wall, {c}x CPU faster (open + PDF file, whole processes)")
PICK = ("first pick {p} ms wall after the first frame; open 1.20 s CPU, 1.31 s wall; "
        "index work after the first frame {i} ms CPU")
DEFLATE = ("{c} ms CPU, {w} ms wall to compress the 1 M drawing's content (zlib before: "
           "{z} ms CPU); size {r} × zlib's; qpdf --check {q}")
MEMORY = ("1.20 x payload resident, 1.40 x peak; with the index {r} x resident, {p} x peak "
          "(payload 80.0 MB; resident and peak are what the open adds to the process, the "
          "program before the open 0.08 x, the whole process's peak {w} x)")
JWW_FRAME = ("{f} ms CPU to the first frame, 1210 ms wall; whole process {c} ms CPU "
             "(worst {worst} ms CPU of 5), median of 5")
PRODUCT = ("Tevara7 (its automation: Open, SaveAs .pdf, Quit) {ow} s wall, {oc} s CPU; LibreCAD "
           "dxf2pdf 3.40 s wall, 3.60 s CPU; {w}x wall, {c}x CPU faster (medians; worst pairing "
           "{pw}x wall, {pc}x CPU; load average 9.5 8.0 7.1; whole processes)")
REDRAW = ("{w} ms wall, {c} ms CPU a redraw (Redraw answered by the running Tevara7, median of 7; "
          "slowest {s} ms wall; {n} lines on the paper)")
FRAME = "{c} s CPU, {w} s wall, peak {p} × payload (median of 5)"
P21_FRAME = ("{c} s CPU to exit ({c} s CPU to the frame), {w} s wall, adds {a} × the file's size "
             "(40.0 MB), peak {p} × payload (median of 5)")
WRITE = "{c} CPU, {w} wall (median of 5)"

# (what the case shows, the GOAL-ROW lines' rows, the expected marks,
#  the expected growth column)
CASES = [
    ("SXF to the first frame within its goals",
     {"sxf-sfc-100k-first-frame": FRAME.format(c="0.15", w="0.20", p="2.1"),
      "sxf-sfc-1m-first-frame": FRAME.format(c="1.60", w="2.10", p="2.4"),
      "sxf-p21-100k-first-frame": P21_FRAME.format(c="0.20", w="0.22", a="1.20", p="2.0"),
      "sxf-p21-1m-first-frame": P21_FRAME.format(c="2.40", w="2.60", a="1.20", p="2.2")},
     {"sxf-sfc-100k-first-frame": "yes", "sxf-sfc-1m-first-frame": "yes",
      "sxf-p21-100k-first-frame": "yes", "sxf-p21-1m-first-frame": "yes"},
     {"sxf-sfc-100k-first-frame": "1 M / 100 k 10.7 ×",
      "sxf-sfc-1m-first-frame": "1 M / 100 k 10.7 ×",
      "sxf-p21-100k-first-frame": "1 M / 100 k 12.0 ×",
      "sxf-p21-1m-first-frame": "1 M / 100 k 12.0 ×"}),
    ("SXF 1 M .sfc over 2 s CPU though linear; .p21 growing faster than linear",
     {"sxf-sfc-100k-first-frame": FRAME.format(c="0.25", w="0.30", p="2.1"),
      "sxf-sfc-1m-first-frame": FRAME.format(c="2.50", w="2.90", p="2.4"),
      "sxf-p21-100k-first-frame": P21_FRAME.format(c="0.10", w="0.12", a="1.20", p="2.0"),
      "sxf-p21-1m-first-frame": P21_FRAME.format(c="1.50", w="1.60", a="1.20", p="2.2")},
     {"sxf-sfc-100k-first-frame": "yes", "sxf-sfc-1m-first-frame": "no",
      "sxf-p21-100k-first-frame": "no", "sxf-p21-1m-first-frame": "no"},
     {"sxf-sfc-1m-first-frame": "1 M / 100 k 10.0 ×",
      "sxf-p21-100k-first-frame": "1 M / 100 k 15.0 ×"}),
    ("SXF .p21 100 k within its time but adding over 1.5 × the file's size",
     {"sxf-p21-100k-first-frame": P21_FRAME.format(c="0.40", w="0.45", a="10.50", p="9.0"),
      "sxf-p21-1m-first-frame": P21_FRAME.format(c="4.00", w="4.20", a="1.20", p="2.2")},
     {"sxf-p21-100k-first-frame": "no", "sxf-p21-1m-first-frame": "yes"},
     {"sxf-p21-100k-first-frame": "1 M / 100 k 10.0 ×"}),
    ("SXF 1 M .sfc peak over 3 × the payload",
     {"sxf-sfc-100k-first-frame": FRAME.format(c="0.15", w="0.20", p="2.1"),
      "sxf-sfc-1m-first-frame": FRAME.format(c="1.60", w="2.10", p="3.4")},
     {"sxf-sfc-100k-first-frame": "yes", "sxf-sfc-1m-first-frame": "no"}, {}),
    ("SXF writes: .sfc linear, .p21 not",
     {"sxf-sfc-100k-write": WRITE.format(c="120 ms", w="130 ms"),
      "sxf-sfc-1m-write": WRITE.format(c="1.10 s", w="1.20 s"),
      "sxf-p21-100k-write": WRITE.format(c="100 ms", w="110 ms"),
      "sxf-p21-1m-write": WRITE.format(c="2.00 s", w="2.10 s")},
     {"sxf-sfc-100k-write": "yes", "sxf-sfc-1m-write": "yes",
      "sxf-p21-100k-write": "no", "sxf-p21-1m-write": "no"},
     {"sxf-sfc-100k-write": "1 M / 100 k 9.2 ×", "sxf-sfc-1m-write": "1 M / 100 k 9.2 ×",
      "sxf-p21-100k-write": "1 M / 100 k 20.0 ×", "sxf-p21-1m-write": "1 M / 100 k 20.0 ×"}),
    ("a lone size has no growth to judge",
     {"sxf-sfc-1m-write": WRITE.format(c="1.10 s", w="1.20 s")},
     {"sxf-sfc-1m-write": "?", "sxf-sfc-100k-write": "—"},
     {"sxf-sfc-1m-write": "", "sxf-sfc-100k-write": ""}),
    ("DXF 1 M first pick without a wait",
     {"dxf-1m-first-pick": PICK.format(p="0.4", i="12")},
     {"dxf-1m-first-pick": "yes"}, {"dxf-1m-first-pick": ""}),
    ("DXF 1 M first pick waiting",
     {"dxf-1m-first-pick": PICK.format(p="15.0", i="12")},
     {"dxf-1m-first-pick": "no"}, {}),
    ("DXF 1 M index built after the first frame",
     {"dxf-1m-first-pick": PICK.format(p="0.4", i="1200")},
     {"dxf-1m-first-pick": "no"}, {}),
    ("PDF compressor within its goals",
     {"pdf-deflate-1m": DEFLATE.format(c="310", w="320", z="560", r="1.08", q="ok")},
     {"pdf-deflate-1m": "yes"}, {}),
    ("PDF compressor files too large",
     {"pdf-deflate-1m": DEFLATE.format(c="310", w="320", z="560", r="1.20", q="ok")},
     {"pdf-deflate-1m": "no"}, {}),
    ("PDF compressor slower than zlib",
     {"pdf-deflate-1m": DEFLATE.format(c="600", w="620", z="560", r="1.00", q="ok")},
     {"pdf-deflate-1m": "no"}, {}),
    ("PDF compressor writing files qpdf refuses",
     {"pdf-deflate-1m": DEFLATE.format(c="310", w="320", z="560", r="1.08", q="failed")},
     {"pdf-deflate-1m": "no"}, {}),
    ("memory with the index: peak within 1.5 ×, the whole process too",
     {"memory-1m": MEMORY.format(r="1.30", p="1.45", w="1.48")}, {"memory-1m": "yes"}, {}),
    ("memory with the index: peak over 1.5 × (within the former 2 ×)",
     {"memory-1m": MEMORY.format(r="1.30", p="1.65", w="1.48")}, {"memory-1m": "no"}, {}),
    ("memory: what the open adds within 1.5 ×, the whole process's peak over it",
     {"memory-1m": MEMORY.format(r="1.30", p="1.39", w="1.56")}, {"memory-1m": "no"}, {}),
    ("memory without the whole process's peak is not judged",
     {"memory-1m": "1.20 x payload resident, 1.40 x peak; with the index 1.30 x resident, "
                   "1.39 x peak (payload 80.0 MB)"}, {"memory-1m": "?"}, {}),
    ("Jw_cad 1 M: the frame within 1 s, the whole process over it",
     {"jww-1m-first-frame": JWW_FRAME.format(f="958", c="1045", worst="1080")},
     {"jww-1m-first-frame": "no"}, {}),
    ("Jw_cad 1 M: the median within 1 s, the slowest run over it",
     {"jww-1m-first-frame": JWW_FRAME.format(f="900", c="980", worst="1030")},
     {"jww-1m-first-frame": "no"}, {}),
    ("Jw_cad 1 M: every whole process within 1 s",
     {"jww-1m-first-frame": JWW_FRAME.format(f="880", c="950", worst="990")},
     {"jww-1m-first-frame": "yes"}, {}),
    ("Jw_cad 1 M: the CPU to the frame alone is not the goal's figure",
     {"jww-1m-first-frame": "958 ms CPU, 1200 ms wall (median of 5)"},
     {"jww-1m-first-frame": "?"}, {}),
    ("Tevara7's own DXF to PDF: medians over 10 ×, a pairing under it",
     {"tevara-dxf-pdf-100k": PRODUCT.format(ow="0.30", oc="0.32", w="11.3", c="11.2",
                                            pw="7.4", pc="10.1"),
      "tevara-dxf-pdf-250k": PRODUCT.format(ow="0.80", oc="0.85", w="12.0", c="12.1",
                                            pw="10.5", pc="10.9"),
      "tevara-dxf-pdf-1m": PRODUCT.format(ow="3.00", oc="3.10", w="9.7", c="12.5",
                                          pw="9.1", pc="11.0")},
     {"tevara-dxf-pdf-100k": "no", "tevara-dxf-pdf-250k": "yes", "tevara-dxf-pdf-1m": "no"},
     {"tevara-dxf-pdf-100k": "1 M / 100 k 9.7 ×", "tevara-dxf-pdf-1m": "1 M / 100 k 9.7 ×",
      "tevara-dxf-pdf-250k": ""}),
    ("Tevara7's own DXF to PDF: LibreCAD failing gives no pairing to judge",
     {"tevara-dxf-pdf-1m": "Tevara7 (its automation) 3.00 s wall, 3.10 s CPU; LibreCAD dxf2pdf "
                           "failed: no result within 300 s; no ratio (whole processes)"},
     {"tevara-dxf-pdf-1m": "?"}, {}),
    ("redraw of 1 M lines: over 100 ms; 100 k to 1 M linear",
     {"redraw-100k": REDRAW.format(w="45.0", c="41.0", s="60.0", n="100000"),
      "redraw-1m": REDRAW.format(w="480.0", c="430.0", s="700.0", n="1000000")},
     {"redraw-100k": "yes", "redraw-1m": "no"},
     {"redraw-100k": "1 M / 100 k 10.5 ×", "redraw-1m": "1 M / 100 k 10.5 ×"}),
    ("redraw of 1 M lines within 100 ms wall, median and slowest",
     {"redraw-1m": REDRAW.format(w="92.0", c="85.0", s="97.0", n="1000000")},
     {"redraw-1m": "yes"}, {}),
    ("redraw of 1 M lines within 100 ms wall in every run, the CPU of all threads over it",
     {"redraw-1m": REDRAW.format(w="62.0", c="180.0", s="80.0", n="1000000")},
     {"redraw-1m": "yes"}, {}),
    ("redraw of 1 M lines: the median within 100 ms wall, the slowest run over it",
     {"redraw-1m": REDRAW.format(w="92.0", c="85.0", s="130.0", n="1000000")},
     {"redraw-1m": "no"}, {}),
    ("redraw of 1 M lines: the CPU within 100 ms, the wall over it",
     {"redraw-1m": REDRAW.format(w="130.0", c="85.0", s="140.0", n="1000000")},
     {"redraw-1m": "no"}, {}),
    ("DXF ratios: both at least 10, the wall alone, LibreCAD failing on the mixed file",
     {"dxf-100k": DXF.format(ow="0.38", oc="0.40", w="12.0", c="11.0"),
      "dxf-250k": DXF.format(ow="0.90", oc="0.95", w="12.0", c="9.0"),
      "dxf-1m": DXF.format(ow="3.60", oc="4.40", w="9.5", c="10.5"),
      "dxf-mixed": "ours 0.52 s wall, 0.60 s CPU; LibreCAD dxf2pdf failed: crashed (SIGSEGV), "
                   "no PDF after 91.2 s; its last message: QBuffer::writeData: Memory "
                   "allocation error; no ratio (open + PDF file, whole processes)"},
     {"dxf-100k": "yes", "dxf-250k": "no", "dxf-1m": "no", "dxf-mixed": "yes"},
     {"dxf-100k": "1 M / 100 k 11.0 ×", "dxf-1m": "1 M / 100 k 11.0 ×", "dxf-250k": ""}),
    ("native open: the worst run over 0.3 s",
     {"tvd-open-1m": "0.28 s CPU, 0.30 s wall (new process; the read 120 ms; "
                     "worst 0.33 s CPU of 5)"},
     {"tvd-open-1m": "no"}, {}),
    ("native open: every run within 0.3 s",
     {"tvd-open-1m": "0.28 s CPU, 0.30 s wall (new process; the read 120 ms; "
                     "worst 290 ms CPU of 5)"},
     {"tvd-open-1m": "yes"}, {}),
    ("growth of the PDF, Jw_cad and profile rows",
     {"pdf-100k": "180.0 ms CPU, 190.0 ms wall to the finished file",
      "pdf-1m": "1.50 s CPU, 1.60 s wall to the finished file",
      "jww-100k": "40.0 ms CPU, 42.0 ms wall the read in a new process (100000 entities, "
                  "median of 5; whole process 60.0 ms CPU, 65.0 ms wall)",
      "jww-1m": "520.0 ms CPU, 530.0 ms wall the read in a new process (1000000 entities, "
                "median of 5; whole process 600.0 ms CPU, 610.0 ms wall)",
      "profile-5k": "10.0 ms CPU, 11.0 ms wall a save (median of 9, in turns with 40 k)",
      "profile-40k": "75.0 ms CPU, 80.0 ms wall a save (median of 9, in turns with 5 k)"},
     {"pdf-100k": "yes", "pdf-1m": "yes", "jww-100k": "no", "jww-1m": "no",
      "profile-5k": "yes", "profile-40k": "yes"},
     {"pdf-100k": "1 M / 100 k 8.3 ×", "pdf-1m": "1 M / 100 k 8.3 ×",
      "jww-100k": "1 M / 100 k 13.0 ×", "jww-1m": "1 M / 100 k 13.0 ×",
      "profile-5k": "40 k / 5 k 7.5 ×", "profile-40k": "40 k / 5 k 7.5 ×"}),
]


def run_table(rows):
    """{row: {column: text}} of the table printed for these rows."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write("== some program\nnoise before\n")
        for key, fig in rows.items():
            f.write("GOAL-ROW|%s|%s\n" % (key, fig))
        name = f.name
    try:
        out = subprocess.run([sys.executable, SCRIPT, name], capture_output=True, text=True,
                             timeout=60)
    finally:
        os.unlink(name)
    if out.returncode != 0:
        raise AssertionError("bench_table.py failed: " + out.stderr)
    lines = out.stdout.splitlines()
    head = lines[0]
    cols = ["row", "figure", "goal", "growth (CPU)", "met"]
    starts = []
    for c in cols:
        at = head.find(c)
        if at < 0:
            raise AssertionError("no column %r in the header: %s" % (c, head))
        starts.append(at)
    table = {}
    for line in lines[2:]:
        cells = [line[s:e].strip() for s, e in zip(starts, starts[1:] + [None])]
        table[cells[0]] = dict(zip(cols, cells))
    return table


def main():
    failures = []
    for what, rows, marks, growth in CASES:
        try:
            table = run_table(rows)
        except AssertionError as e:
            failures.append("%s: %s" % (what, e))
            continue
        for key, mark in marks.items():
            got = table.get(key, {}).get("met")
            if got != mark:
                failures.append("%s: %s met %r, expected %r (%s)" % (
                    what, key, got, mark, rows.get(key, "not measured")))
        for key, text in growth.items():
            got = table.get(key, {}).get("growth (CPU)")
            if got != text:
                failures.append("%s: %s growth %r, expected %r" % (what, key, got, text))
    for f in failures:
        print("FAIL", f)
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
