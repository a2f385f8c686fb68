#!/usr/bin/python3
"""Outside judge of the hatch region tests: shapely on the same outlines.

Input (argv[1]), one record a line:
  ring                       starts a ring (the first is the outer one)
  L x1 y1 x2 y2              a straight edge of the current ring
  A cx cy r start sweep      an arc edge (degrees, counter-clockwise from start;
                             the ring runs along it in the direction `dir`)
  D dir                      direction of the previous arc: 1 from start, -1 toward start
  family ox oy angle pitch   pattern lines through (ox, oy) at angle, pitch apart
  point x y                  where a point lies
Output (argv[2]):
  valid 0|1
  per family line that meets the region: k degenerate count x1 y1 x2 y2 ...
  (pieces ordered along the line), then `end`
  per point: 2 on the outline (within 0.001), 1 inside, 0 outside
"""
import math
import sys

from shapely.geometry import LineString, Point, Polygon

ARC_STEPS = 40000  # pieces of a full circle


def arc_points(cx, cy, r, start, sweep, direction):
    n = max(2, int(ARC_STEPS * abs(sweep) / 360.0))
    pts = []
    for i in range(n + 1):
        f = i / n if direction > 0 else 1 - i / n
        a = (start + sweep * f) / 57.29577951471995  # the degrees of the drawing
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def main():
    rings, arcs, families, points = [], [], [], []
    with open(sys.argv[1]) as f:
        for raw in f:
            w = raw.split()
            if not w:
                continue
            if w[0] == "ring":
                rings.append([])
            elif w[0] == "L":
                x1, y1, x2, y2 = map(float, w[1:5])
                rings[-1].append(("L", [(x1, y1), (x2, y2)]))
            elif w[0] == "A":
                rings[-1].append(("A", list(map(float, w[1:6]))))
                arcs.append(list(map(float, w[1:6])))
            elif w[0] == "D":
                kind, data = rings[-1][-1]
                rings[-1][-1] = ("P", arc_points(*data, int(w[1])))
            elif w[0] == "family":
                families.append(list(map(float, w[1:5])))
            elif w[0] == "point":
                points.append((float(w[1]), float(w[2])))
    shapes = []
    for ring in rings:
        pts = []
        for kind, data in ring:
            for p in data:
                # Ends of neighbouring edges computed apart join exactly.
                if not pts or math.hypot(pts[-1][0] - p[0], pts[-1][1] - p[1]) > 1e-6:
                    pts.append(p)
        if math.hypot(pts[-1][0] - pts[0][0], pts[-1][1] - pts[0][1]) <= 1e-6:
            pts[-1] = pts[0]
        shapes.append(pts)
    poly = Polygon(shapes[0], shapes[1:])
    out = ["valid %d" % (1 if poly.is_valid else 0)]
    if not poly.is_valid:
        with open(sys.argv[2], "w") as f:
            f.write(out[0] + "\n")
        return
    minx, miny, maxx, maxy = poly.bounds
    span = 4 * (abs(minx) + abs(miny) + abs(maxx) + abs(maxy) + (maxx - minx) + (maxy - miny)) + 10

    def refine(p, ux, uy, bx, by):
        # An end on an arc moved onto the true circle along the line.
        best = p
        for cx, cy, r, s, sw in arcs:
            if abs(math.hypot(p[0] - cx, p[1] - cy) - r) > 1e-3:
                continue
            wx, wy = cx - bx, cy - by
            tc = wx * ux + wy * uy
            d = wx * uy - wy * ux
            h2 = r * r - d * d
            if h2 < 0:
                continue
            h = math.sqrt(h2)
            for t in (tc - h, tc + h):
                q = (bx + ux * t, by + uy * t)
                if math.hypot(q[0] - p[0], q[1] - p[1]) < 1e-2:
                    best = q
        return best

    for ox, oy, angle, pitch in families:
        a = math.radians(angle)
        ux, uy = math.cos(a), math.sin(a)
        nx, ny = -uy, ux
        ds = [(x - ox) * nx + (y - oy) * ny for x, y in poly.exterior.coords]
        k0 = math.floor(min(ds) / pitch) - 1
        k1 = math.ceil(max(ds) / pitch) + 1
        for k in range(k0, k1 + 1):
            bx, by = ox + nx * k * pitch, oy + ny * k * pitch
            line = LineString([(bx - ux * span, by - uy * span), (bx + ux * span, by + uy * span)])
            cut = poly.intersection(line)
            parts = getattr(cut, "geoms", [cut])
            pieces = []
            for g in parts:
                if g.is_empty or g.geom_type != "LineString":
                    continue
                c = list(g.coords)
                p, q = refine(c[0], ux, uy, bx, by), refine(c[-1], ux, uy, bx, by)
                tp = (p[0] - bx) * ux + (p[1] - by) * uy
                tq = (q[0] - bx) * ux + (q[1] - by) * uy
                if tp > tq:
                    p, q, tp, tq = q, p, tq, tp
                pieces.append((tp, tq, p, q))
            pieces.sort()
            if not pieces:
                continue
            # Pieces or gaps shorter than the coincidence tolerance (and lines
            # through a vertex) are left out of the comparison.
            degenerate = 0
            for i, (tp, tq, p, q) in enumerate(pieces):
                if tq - tp < 0.002:
                    degenerate = 1
                if i > 0 and tp - pieces[i - 1][1] < 0.002:
                    degenerate = 1
            row = ["%d %d %d" % (k, degenerate, len(pieces))]
            for tp, tq, p, q in pieces:
                row.append("%.17g %.17g %.17g %.17g" % (p[0], p[1], q[0], q[1]))
            out.append(" ".join(row))
    out.append("end")
    boundary = poly.boundary
    for x, y in points:
        pt = Point(x, y)
        if boundary.distance(pt) <= 1e-3:
            out.append("2")
        else:
            out.append("1" if poly.contains(pt) else "0")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


main()
