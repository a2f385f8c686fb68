#!/usr/bin/env python3
"""The goal table of the benchmarks: reads the benchmark programs' output
(files named on the command line, or standard input), takes the lines

  GOAL-ROW|<row key>|<figure>

(the last line of a row wins) and prints one line a row: the row, its
figure, the goal, the growth of a row measured at two sizes and whether the
figure meets its goal.  A row without a line is "not measured"; a figure
the check cannot read is shown with "?".

What each check reads in the figure text:
  "<n> ms|s CPU", "<n> ms|s wall"  times (the first of each; for the
                                    start-up the "quiet core:" figure's wall
                                    when there is one)
  "worst <n> ms|s CPU"             the slowest run (tvd-open-1m), when given
  "adds <n> × the file's size"     what an open adds to the peak (.p21)
  "<n> × payload"                  sizes against the payload: the first is
                                    the resident memory (the index's size
                                    in index-first-pick-1m), one followed by
                                    "peak" (or after "peak") the peak
  "<n>x wall", "<n>x CPU"           the DXF rows' ratios of LibreCAD's time
                                    to ours (both must reach 10); a figure
                                    with "failed" or "crash" and no ratio is
                                    LibreCAD's failure, which meets the goal
                                    of the mixed file
  "worst pairing <n>x wall, <n>x CPU"
                                    the DXF to PDF rows of Tevara7 itself:
                                    LibreCAD's fastest run over our slowest,
                                    which must reach 10 in both (every
                                    pairing meets the goal)
  "whole process <n> ms|s CPU", "worst <n> ms|s CPU"
                                    the Jw_cad drawing to the first frame:
                                    the whole process's CPU, its slowest run
                                    judged when given (the CPU to the frame
                                    is printed beside it, not judged)
  "the whole process's peak <n> x"  the memory row: the whole process's peak
                                    beside what the open adds; both are
                                    judged
  "<n> ms|s wall ... <n> ms|s CPU a redraw ... slowest <n> ms|s wall"
                                    the redraw rows (Redraw answered by the
                                    running program): the wall, median and
                                    slowest run, is judged; the CPU of all
                                    threads is printed beside
  "first pick <n> ms wall", "index work after the first frame <n> ms CPU"
                                    the first pick of a 1 M DXF drawing
  "zlib before: <n> ms CPU", "size <r> × zlib's", "qpdf --check ok"
                                    the PDF compressor against zlib
Rows measured at two sizes (100 k and 1 M entities; the profile at 5 k and
40 k keys) show in the growth column the larger row's CPU time over the
smaller's, beside both rows.  Where the goal is linear growth it is judged
on that ratio: linear within a quarter (at most 12.5 × for 10 × the
entities, 10 × for 8 × the keys).
"""
import re
import sys

NUM = r"([0-9]+(?:\.[0-9]+)?)"


def seconds(text, kind, before=""):
    """The first "<n> ms|s <kind>" of text (after the words `before`)."""
    m = re.search(before + NUM + r"\s*(ms|s)\s+" + kind, text)
    if not m:
        return None
    v = float(m.group(1))
    return v / 1e3 if m.group(2) == "ms" else v


def file_factor(text):
    """The "adds <n> × the file's size" figure: what an open adds to the
    process's peak over the file's size."""
    m = re.search(r"adds\s+" + NUM + r"\s*[×x]", text)
    return float(m.group(1)) if m else None


def payload_factors(text):
    """(first factor, peak factor) of the "× payload" figures."""
    first = None
    peak = None
    for m in re.finditer(NUM + r"\s*[×x]\s*(?:the\s+)?payload", text):
        v = float(m.group(1))
        around = text[max(0, m.start() - 12):m.end() + 12].lower()
        if "peak" in around and peak is None:
            peak = v
        elif first is None:
            first = v
    if peak is None:
        m = re.search(r"peak[^,;()]*?" + NUM + r"\s*[×x]", text)
        if m:
            peak = float(m.group(1))
    return first, peak


def number(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None


def at_most(v, limit):
    return None if v is None else v <= limit


def all_of(*checks):
    if any(c is False for c in checks):
        return False
    if any(c is None for c in checks):
        return None
    return True


def check_startup(t, rows):
    q = re.search(r"quiet core:(.*)", t)
    wall = seconds(q.group(1), "wall") if q else None
    if wall is None:
        wall = seconds(t, "wall")
    return at_most(wall, 0.300)


def check_tvd_open(t, rows):
    # The median and, when the figure gives it, the slowest run: the goal
    # holds in every run.
    checks = [at_most(seconds(t, "CPU"), 0.3)]
    if re.search(r"\bworst\b", t):
        checks.append(at_most(seconds(t, "CPU", r"worst\s+"), 0.3))
    return all_of(*checks)


def check_memory(t, rows):
    # The goal holds for the document with its index: the figures after
    # "with the index" (the row gives the document alone first), and for
    # the whole process's peak as well, which the user's machine must hold
    # (a figure without it is not judged).
    whole = number(r"whole process'?s? peak\s*" + NUM + r"\s*[×x]", t)
    m = re.search(r"with the index\s*" + NUM + r"\s*[×x]\s*resident,\s*" + NUM + r"\s*[×x]\s*peak",
                  t)
    if not m:
        resident, peak = payload_factors(t)
        return all_of(at_most(resident, 1.5), at_most(peak, 1.5), at_most(whole, 1.5))
    return all_of(at_most(float(m.group(1)), 1.5), at_most(float(m.group(2)), 1.5),
                  at_most(whole, 1.5))


def check_jww_first_frame(t, rows):
    # The goal is the whole process's CPU in every run: its slowest run
    # when the figure gives it, else its median; the CPU to the frame
    # alone is no answer.
    whole = seconds(t, "CPU", r"whole process\s+")
    worst = seconds(t, "CPU", r"worst\s+")
    if whole is None:
        return None
    return all_of(at_most(whole, 1.0), at_most(worst, 1.0))


def check_product_dxf(t, rows):
    # Every pairing of a LibreCAD run with one of ours: its fastest over
    # our slowest, wall and CPU, and the medians beside.
    m = re.search(r"worst pairing[^0-9]*" + NUM + r"\s*[x×]\s+wall,\s*" + NUM + r"\s*[x×]\s+CPU",
                  t)
    wall = number(NUM + r"\s*[x×]\s+wall", t)
    cpu = number(NUM + r"\s*[x×]\s+CPU", t)
    if not m:
        return None
    return all_of(float(m.group(1)) >= 10, float(m.group(2)) >= 10,
                  None if wall is None else wall >= 10, None if cpu is None else cpu >= 10)


def check_redraw(limit):
    # The time the user waits for the picture (wall): the median and the
    # slowest run.  The CPU of all the program's threads is printed beside.
    def check(t, rows):
        return all_of(at_most(seconds(t, "wall"), limit),
                      at_most(seconds(t, "wall", r"slowest\s+"), limit))
    return check


def check_index(t, rows):
    size, _ = payload_factors(t)
    return at_most(size, 0.15)


def dxf_check(peer_failure_meets):
    def check(t, rows):
        wall = number(NUM + r"\s*[x×]\s+wall", t)
        cpu = number(NUM + r"\s*[x×]\s+CPU", t)
        if wall is None and cpu is None and re.search(r"failed|crash", t, re.I):
            return True if peer_failure_meets else None
        return all_of(None if wall is None else wall >= 10, None if cpu is None else cpu >= 10)
    return check


def check_first_pick(t, rows):
    pick = seconds(t, "wall", r"first pick\s+")
    index = seconds(t, "CPU", r"index work after the first frame\s+")
    return all_of(at_most(pick, 0.010), at_most(index, 0.050))


def check_deflate(t, rows):
    ours = seconds(t, "CPU")
    zlib = seconds(t, "CPU", r"zlib before:\s*")
    size = number(r"size\s+" + NUM + r"\s*[×x]\s*zlib", t)
    valid = None
    if re.search(r"qpdf --check\s+ok", t):
        valid = True
    elif "qpdf" in t:
        valid = False
    faster = None if ours is None or zlib is None else ours < zlib
    return all_of(faster, at_most(size, 1.15), valid)


# Rows measured at two sizes: row -> (smaller row, larger row, what the
# growth column calls the ratio).
PAIRS = {}
for small, large, label in [
        ("jww-100k", "jww-1m", "1 M / 100 k"),
        ("sxf-sfc-100k-first-frame", "sxf-sfc-1m-first-frame", "1 M / 100 k"),
        ("sxf-p21-100k-first-frame", "sxf-p21-1m-first-frame", "1 M / 100 k"),
        ("sxf-sfc-100k-write", "sxf-sfc-1m-write", "1 M / 100 k"),
        ("sxf-p21-100k-write", "sxf-p21-1m-write", "1 M / 100 k"),
        ("dxf-100k", "dxf-1m", "1 M / 100 k"),
        ("pdf-100k", "pdf-1m", "1 M / 100 k"),
        ("redraw-100k", "redraw-1m", "1 M / 100 k"),
        ("tevara-dxf-pdf-100k", "tevara-dxf-pdf-1m", "1 M / 100 k"),
        ("profile-5k", "profile-40k", "40 k / 5 k")]:
    PAIRS[small] = PAIRS[large] = (small, large, label)


def growth_ratio(rows, key):
    """The larger row's CPU time over the smaller's, or None."""
    small, large, _ = PAIRS[key]
    a = rows.get(small)
    b = rows.get(large)
    if a is None or b is None:
        return None
    ta = seconds(a, "CPU")
    tb = seconds(b, "CPU")
    if not ta or tb is None:
        return None
    return tb / ta


def growth_text(rows, key):
    if key not in PAIRS or any(k not in rows for k in PAIRS[key][:2]):
        return ""
    r = growth_ratio(rows, key)
    return "%s %s" % (PAIRS[key][2], "?" if r is None else "%.1f ×" % r)


def linear(limit):
    return lambda t, rows, key: at_most(growth_ratio(rows, key), limit)


def plain(check):
    return lambda t, rows, key: check(t, rows)


def cpu_at_most(limit):
    return plain(lambda t, rows: at_most(seconds(t, "CPU"), limit))


DXF_GOAL = "≥ 10 × LibreCAD in wall and CPU (moonshot 20 ×)"
LINEAR = "linear (1 M ≤ 12.5 × 100 k by CPU)"
PRODUCT_DXF_GOAL = ("≥ 10 × LibreCAD in wall and CPU in every pairing, Tevara7's own "
                    "conversion, whole process")
SFC_1M = "≤ 2 s CPU to the first frame, peak ≤ 3 × payload; " + LINEAR

# (key, goal as text, check of the figure, all rows and the row's key)
ROWS = [
    ("tvd-open-1m", "≤ 0.3 s CPU in every run (moonshot 0.2 s)", plain(check_tvd_open)),
    ("memory-1m", "≤ 1.5 × payload with the index, peak ≤ 1.5 ×, whole process's peak ≤ 1.5 ×",
     plain(check_memory)),
    ("index-first-pick-1m", "no pause at the first pick, index ≤ 0.15 × payload",
     plain(check_index)),
    ("dxf-100k", DXF_GOAL, plain(dxf_check(False))),
    ("dxf-250k", DXF_GOAL, plain(dxf_check(False))),
    ("dxf-1m", DXF_GOAL, plain(dxf_check(False))),
    ("dxf-mixed", DXF_GOAL + "; LibreCAD's failure meets it", plain(dxf_check(True))),
    ("tevara-dxf-pdf-100k", PRODUCT_DXF_GOAL, plain(check_product_dxf)),
    ("tevara-dxf-pdf-250k", PRODUCT_DXF_GOAL, plain(check_product_dxf)),
    ("tevara-dxf-pdf-1m", PRODUCT_DXF_GOAL, plain(check_product_dxf)),
    ("dxf-1m-first-pick",
     "no pick waits: first pick ≤ 10 ms wall, index work after the first frame ≤ 50 ms CPU",
     plain(check_first_pick)),
    ("jww-100k", LINEAR, linear(12.5)),
    ("jww-1m", LINEAR, linear(12.5)),
    ("jww-1m-first-frame", "≤ 1 s CPU, whole process, in every run", plain(check_jww_first_frame)),
    ("sxf-sfc-100k-first-frame", LINEAR, linear(12.5)),
    ("sxf-sfc-1m-first-frame", SFC_1M,
     lambda t, rows, key: all_of(at_most(seconds(t, "CPU"), 2.0),
                                 at_most(payload_factors(t)[1], 3.0),
                                 linear(12.5)(t, rows, key))),
    ("sxf-p21-100k-first-frame",
     "≤ 0.5 s CPU whole process, adds ≤ 1.5 × the file's size; " + LINEAR,
     lambda t, rows, key: all_of(at_most(seconds(t, "CPU"), 0.5),
                                 at_most(file_factor(t), 1.5),
                                 linear(12.5)(t, rows, key))),
    ("sxf-p21-1m-first-frame", "≤ 5 s CPU whole process; " + LINEAR,
     lambda t, rows, key: all_of(at_most(seconds(t, "CPU"), 5.0),
                                 linear(12.5)(t, rows, key))),
    ("sxf-sfc-100k-write", LINEAR, linear(12.5)),
    ("sxf-sfc-1m-write", LINEAR, linear(12.5)),
    ("sxf-p21-100k-write", LINEAR, linear(12.5)),
    ("sxf-p21-1m-write", LINEAR, linear(12.5)),
    ("pdf-100k", "≤ 0.3 s CPU", cpu_at_most(0.3)),
    ("pdf-1m", "≤ 3 s wall",
     plain(lambda t, rows: at_most(seconds(t, "wall") or seconds(t, "CPU"), 3.0))),
    ("redraw-100k", LINEAR, linear(12.5)),
    ("redraw-1m", "< 100 ms wall, median and slowest run, every line on the paper, whole "
                  "program (CPU of all threads beside)",
     plain(check_redraw(0.1))),
    ("pdf-deflate-1m", "faster than zlib by CPU, size ≤ 1.15 × zlib's, qpdf --check ok",
     plain(check_deflate)),
    ("startup-first-frame", "≤ 300 ms wall on an idle machine, whole process",
     plain(check_startup)),
    ("profile-5k", "linear (40 k ≤ 10 × 5 k by CPU)", linear(10.0)),
    ("profile-40k", "linear (40 k ≤ 10 × 5 k by CPU)", linear(10.0)),
    ("lumeno-start-empty", "≤ 300 ms CPU and wall to idle, whole process",
     plain(lambda t, rows: all_of(at_most(seconds(t, "CPU"), 0.3),
                                  at_most(seconds(t, "wall"), 0.3)))),
    ("lumeno-start-200", "first page of previews ≤ 0.5 s CPU and wall to idle",
     plain(lambda t, rows: all_of(at_most(seconds(t, "CPU"), 0.5),
                                  at_most(seconds(t, "wall"), 0.5)))),
]


def read_rows(lines):
    rows = {}
    for line in lines:
        line = line.rstrip("\n")
        at = line.find("GOAL-ROW|")
        if at < 0:
            continue
        parts = line[at:].split("|", 2)
        if len(parts) == 3 and parts[1]:
            rows[parts[1].strip()] = parts[2].strip()
    return rows


def table(rows):
    known = {k for k, _, _ in ROWS}
    lines = []
    for key, goal, check in ROWS:
        if key not in rows:
            lines.append((key, "not measured", goal, growth_text(rows, key), "—"))
            continue
        fig = rows[key]
        try:
            met = check(fig, rows, key)
        except (ValueError, ZeroDivisionError):
            met = None
        mark = "?" if met is None else ("yes" if met else "no")
        lines.append((key, fig, goal, growth_text(rows, key), mark))
    for key in sorted(set(rows) - known):
        lines.append((key, rows[key], "(no goal)", "", "—"))
    head = ("row", "figure", "goal", "growth (CPU)", "met")
    widths = [max(len(r[i]) for r in lines + [head]) for i in range(4)]

    def fmt(r):
        return "  ".join("%-*s" % (w, c) for w, c in zip(widths, r[:4])) + "  " + r[4]
    out = [fmt(head), "-" * (sum(widths) + 8 + len("met"))]
    out.extend(fmt(r) for r in lines)
    return "\n".join(out)


def main(argv):
    lines = []
    if len(argv) > 1:
        for name in argv[1:]:
            with open(name, encoding="utf-8", errors="replace") as f:
                lines.extend(f)
    else:
        lines = sys.stdin.read().splitlines()
    print(table(read_rows(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
