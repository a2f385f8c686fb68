#!/usr/bin/env python3
"""The goal table of the benchmarks: reads the benchmark programs' output
(files named on the command line, or standard input), takes the lines

  GOAL-ROW|<row key>|<figure>

(the last line of a row wins) and prints one line a row: the row, its
figure, the goal and whether the figure meets it.  A row without a line is
"not measured"; a figure the check cannot read is shown with "?".

What each check reads in the figure text:
  "<n> ms|s CPU", "<n> ms|s wall"  times (the first of each; for the
                                    start-up the "quiet core:" figure's wall
                                    when there is one)
  "<n> × payload"                  sizes against the payload: the first is
                                    the resident memory (the index's size
                                    in index-first-pick-1m), one followed by
                                    "peak" (or after "peak") the peak
  "ratio <n>", "<n>x wall", "× <n>" or "<n> ×"
                                    the DXF rows' ratio of LibreCAD's time to
                                    ours; a figure with "failed" or "crash"
                                    and no ratio is LibreCAD's failure
Rows measured in pairs (jww-100k and jww-1m, profile-5k and profile-40k)
are judged on the growth from the smaller to the larger: linear within a
quarter (at most 12.5 × for 10 × the entities, 10 × for 8 × the keys).
"""
import re
import sys

NUM = r"([0-9]+(?:\.[0-9]+)?)"


def seconds(text, kind):
    m = re.search(NUM + r"\s*(ms|s)\s+" + kind, text)
    if not m:
        return None
    v = float(m.group(1))
    return v / 1e3 if m.group(2) == "ms" else v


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


def ratio(text):
    m = (re.search(r"ratio\D{0,3}" + NUM, text) or re.search(NUM + r"\s*[x×]\s+wall", text) or
         re.search(r"×\s*" + NUM, text) or re.search(NUM + r"\s*×", text))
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


def check_memory(t, rows):
    # The goal holds for the document with its index: the figures after
    # "with the index" (the row gives the document alone first).
    m = re.search(r"with the index\s*" + NUM + r"\s*[×x]\s*resident,\s*" + NUM + r"\s*[×x]\s*peak",
                  t)
    if not m:
        resident, peak = payload_factors(t)
        return all_of(at_most(resident, 1.5), at_most(peak, 2.0))
    return all_of(at_most(float(m.group(1)), 1.5), at_most(float(m.group(2)), 2.0))


def check_index(t, rows):
    size, _ = payload_factors(t)
    return at_most(size, 0.15)


def check_dxf(t, rows):
    r = ratio(t)
    return None if r is None else r >= 10


def growth(rows, small, large, limit):
    a = rows.get(small)
    b = rows.get(large)
    if a is None or b is None:
        return None
    ta = seconds(a, "CPU") or seconds(a, "wall")
    tb = seconds(b, "CPU") or seconds(b, "wall")
    if not ta or tb is None:
        return None
    return tb / ta <= limit


# (key, goal as text, check of the figure and all rows)
ROWS = [
    ("tvd-open-1m", "≤ 0.3 s CPU (moonshot 0.2 s)",
     lambda t, rows: at_most(seconds(t, "CPU"), 0.3)),
    ("memory-1m", "≤ 1.5 × payload with the index, peak ≤ 2 ×", check_memory),
    ("index-first-pick-1m", "no pause at the first pick, index ≤ 0.15 × payload", check_index),
    ("dxf-100k", "≥ 10 × LibreCAD (moonshot 20 ×)", check_dxf),
    ("dxf-250k", "≥ 10 × LibreCAD (moonshot 20 ×)", check_dxf),
    ("dxf-1m", "≥ 10 × LibreCAD (moonshot 20 ×)", check_dxf),
    ("dxf-mixed", "≥ 10 × LibreCAD (moonshot 20 ×)", check_dxf),
    ("jww-100k", "linear (1 M ≤ 12.5 × 100 k)",
     lambda t, rows: growth(rows, "jww-100k", "jww-1m", 12.5)),
    ("jww-1m", "linear (1 M ≤ 12.5 × 100 k)",
     lambda t, rows: growth(rows, "jww-100k", "jww-1m", 12.5)),
    ("jww-1m-first-frame", "≤ 1 s CPU, whole process",
     lambda t, rows: at_most(seconds(t, "CPU"), 1.0)),
    ("pdf-100k", "≤ 0.3 s CPU", lambda t, rows: at_most(seconds(t, "CPU"), 0.3)),
    ("pdf-1m", "≤ 3 s wall", lambda t, rows: at_most(seconds(t, "wall") or seconds(t, "CPU"), 3.0)),
    ("startup-first-frame", "≤ 300 ms wall on an idle machine, whole process", check_startup),
    ("profile-5k", "linear (40 k ≤ 10 × 5 k)",
     lambda t, rows: growth(rows, "profile-5k", "profile-40k", 10.0)),
    ("profile-40k", "linear (40 k ≤ 10 × 5 k)",
     lambda t, rows: growth(rows, "profile-5k", "profile-40k", 10.0)),
    ("lumeno-start-empty", "≤ 300 ms CPU and wall to idle, whole process",
     lambda t, rows: all_of(at_most(seconds(t, "CPU"), 0.3), at_most(seconds(t, "wall"), 0.3))),
    ("lumeno-start-200", "first page of previews ≤ 0.5 s CPU and wall to idle",
     lambda t, rows: all_of(at_most(seconds(t, "CPU"), 0.5), at_most(seconds(t, "wall"), 0.5))),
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
    out = []
    kw = max(len(k) for k, _, _ in ROWS)
    fw = max([len("figure")] + [len(rows.get(k, "not measured")) for k, _, _ in ROWS])
    gw = max(len(g) for _, g, _ in ROWS)
    out.append("%-*s  %-*s  %-*s  %s" % (kw, "row", fw, "figure", gw, "goal", "met"))
    out.append("-" * (kw + fw + gw + 10))
    for key, goal, check in ROWS:
        if key not in rows:
            out.append("%-*s  %-*s  %-*s  %s" % (kw, key, fw, "not measured", gw, goal, "—"))
            continue
        fig = rows[key]
        try:
            met = check(fig, rows)
        except (ValueError, ZeroDivisionError):
            met = None
        mark = "?" if met is None else ("yes" if met else "no")
        out.append("%-*s  %-*s  %-*s  %s" % (kw, key, fw, fig, gw, goal, mark))
    known = {k for k, _, _ in ROWS}
    for key in sorted(set(rows) - known):
        out.append("%-*s  %-*s  %-*s  %s" % (kw, key, fw, rows[key], gw, "(no goal)", "—"))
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
