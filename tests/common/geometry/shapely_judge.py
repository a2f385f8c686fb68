"""Answers geometry questions with shapely, one answer line per question line.

Questions (numbers separated by blanks):
  S x1 y1 x2 y2 x3 y3 x4 y4   crossing of two segments: "0", "1 x y", or "2" (more than a point)
  P n px py x1 y1 ... xn yn   point strictly inside the polygon: "1" or "0"
  C xmin ymin xmax ymax x1 y1 x2 y2
                              segment against a rectangle: "k a b c d ... ; m a b c d ..."
                              with the k pieces inside and the m pieces outside
usage: shapely_judge.py QUESTIONS ANSWERS
"""
import sys

from shapely.geometry import LineString, Point, Polygon, box


def pieces(geom):
    if geom.is_empty:
        return []
    if geom.geom_type == "LineString":
        parts = [geom]
    elif geom.geom_type in ("MultiLineString", "GeometryCollection"):
        parts = [g for g in geom.geoms if g.geom_type == "LineString"]
    else:
        return []
    out = []
    for g in parts:
        c = list(g.coords)
        out.append((c[0][0], c[0][1], c[-1][0], c[-1][1]))
    return out


def fmt(ps):
    return " ".join([str(len(ps))] + [repr(v) for p in ps for v in p])


def answer(words):
    kind, v = words[0], [float(w) for w in words[1:]]
    if kind == "S":
        a = LineString([(v[0], v[1]), (v[2], v[3])])
        b = LineString([(v[4], v[5]), (v[6], v[7])])
        x = a.intersection(b)
        if x.is_empty:
            return "0"
        if x.geom_type == "Point":
            return "1 %r %r" % (x.x, x.y)
        return "2"
    if kind == "P":
        n = int(v[0])
        pt = Point(v[1], v[2])
        poly = Polygon([(v[3 + 2 * i], v[4 + 2 * i]) for i in range(n)])
        return "1" if poly.contains(pt) else "0"
    if kind == "C":
        r = box(v[0], v[1], v[2], v[3])
        s = LineString([(v[4], v[5]), (v[6], v[7])])
        return fmt(pieces(s.intersection(r))) + " ; " + fmt(pieces(s.difference(r)))
    raise ValueError("unknown question " + kind)


def main():
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            words = line.split()
            if words:
                out.write(answer(words) + "\n")


if __name__ == "__main__":
    main()
