"""Answers the line commands' geometry questions with shapely, one answer
line per question line.

Questions (numbers separated by blanks):
  E xmin ymin xmax ymax px py angle
      the line through (px, py) at angle (degrees) clipped to the box inset
      by 0.01: "x1 y1 x2 y2"
  R xmin ymin xmax ymax x1 y1 x2 y2
      the segment less the box: "k a b c d ..." (k pieces)
  A xmin ymin xmax ymax cx cy r start sweep
      the arc (sampled) less the box: its length
usage: shapely_cut_judge.py QUESTIONS ANSWERS
"""
import math
import sys

from shapely.geometry import LineString, box
from shapely.ops import clip_by_rect


def pieces(geom):
    if geom.is_empty:
        return []
    if geom.geom_type == "LineString":
        parts = [geom]
    else:
        parts = [g for g in geom.geoms if g.geom_type == "LineString"]
    out = []
    for g in parts:
        c = list(g.coords)
        out.append((c[0][0], c[0][1], c[-1][0], c[-1][1]))
    return out


def answer(words):
    kind, v = words[0], [float(w) for w in words[1:]]
    if kind == "E":
        x0, y0, x1, y1, px, py, a = v
        d = 10 * (abs(x1 - x0) + abs(y1 - y0))
        t = math.radians(a)
        line = LineString([(px - d * math.cos(t), py - d * math.sin(t)),
                           (px + d * math.cos(t), py + d * math.sin(t))])
        clipped = clip_by_rect(line, x0 + 0.01, y0 + 0.01, x1 - 0.01, y1 - 0.01)
        ps = pieces(clipped)
        if not ps:
            return "none"
        return " ".join(repr(w) for w in ps[0])
    if kind == "R":
        b = box(v[0], v[1], v[2], v[3])
        seg = LineString([(v[4], v[5]), (v[6], v[7])])
        ps = pieces(seg.difference(b))
        return " ".join([str(len(ps))] + [repr(w) for p in ps for w in p])
    if kind == "A":
        b = box(v[0], v[1], v[2], v[3])
        cx, cy, r, start, sweep = v[4:9]
        n = 4000
        pts = [(cx + r * math.cos(math.radians(start + sweep * i / n)),
                cy + r * math.sin(math.radians(start + sweep * i / n))) for i in range(n + 1)]
        return repr(LineString(pts).difference(b).length)
    return "?"


def main():
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            words = line.split()
            if words:
                out.write(answer(words) + "\n")


if __name__ == "__main__":
    main()
