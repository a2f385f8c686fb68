"""Answers the inside cut's questions with shapely, one answer line per
question line.

Question: n x1 y1 ... xn yn ax ay bx by
    the segment a-b less the polygon of n corners: "k length" (k pieces,
    their total length)
usage: shapely_inside_cut_judge.py QUESTIONS ANSWERS
"""
import sys

from shapely.geometry import LineString, Polygon


def answer(words):
    v = [float(w) for w in words]
    n = int(v[0])
    poly = Polygon([(v[1 + 2 * i], v[2 + 2 * i]) for i in range(n)])
    a = v[1 + 2 * n:]
    rest = LineString([(a[0], a[1]), (a[2], a[3])]).difference(poly)
    if rest.is_empty:
        return "0 0"
    parts = [rest] if rest.geom_type == "LineString" else list(rest.geoms)
    parts = [p for p in parts if p.geom_type == "LineString" and p.length > 0]
    return "%d %r" % (len(parts), sum(p.length for p in parts))


def main():
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            words = line.split()
            if words:
                out.write(answer(words) + "\n")


if __name__ == "__main__":
    main()
