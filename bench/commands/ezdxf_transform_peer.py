#!/usr/bin/python3
"""The peer of the transform benchmark: the same entities transformed by
ezdxf's transform(Matrix44), timed here without the interpreter's start,
the reading of the input and the making of the entities.

  ezdxf_transform_peer.py mixed FILE   each line one entity:
      L x1 y1 x2 y2 | A cx cy r start sweep | P x y | W x y x y ... (polyline)
      | E cx cy a ratio tilt start sweep
      moved by (10, 5), then copied by (10, 5) (a second transform of copies)
  ezdxf_transform_peer.py arcs FILE    each line: cx cy r start sweep
      the arc as an ellipse, scaled by x 2, y 1 about the drawing's origin
Prints the seconds the work took and the number of entities.
"""
import math
import sys
import time

from ezdxf.entities import Arc, Ellipse, Line, LWPolyline, Point
from ezdxf.math import ConstructionEllipse, Matrix44


def make(row):
    k, v = row[0], list(map(float, row[1:]))
    if k == "L":
        return Line.new(dxfattribs={"start": (v[0], v[1]), "end": (v[2], v[3])})
    if k == "A":
        return Arc.new(dxfattribs={"center": (v[0], v[1]), "radius": v[2],
                                   "start_angle": v[3], "end_angle": v[3] + v[4]})
    if k == "P":
        return Point.new(dxfattribs={"location": (v[0], v[1])})
    if k == "W":
        p = LWPolyline.new()
        p.set_points(list(zip(v[0::2], v[1::2])), format="xy")
        return p
    t = math.radians(v[4])
    return Ellipse.new(dxfattribs={
        "center": (v[0], v[1]), "major_axis": (v[2] * math.cos(t), v[2] * math.sin(t)),
        "ratio": v[3], "start_param": math.radians(v[5]),
        "end_param": math.radians(v[5] + v[6])})


def main(kind, path):
    with open(path) as f:
        rows = [line.split() for line in f if line.strip()]
    if kind == "mixed":
        ents = [make(r) for r in rows]
        m = Matrix44.translate(10, 5, 0)
        t0 = time.perf_counter()
        for e in ents:
            e.transform(m)
        copies = [e.copy() for e in ents]
        for e in copies:
            e.transform(m)
        elapsed = time.perf_counter() - t0
        print("%.6f %d" % (elapsed, len(ents)))
        return
    m = Matrix44.scale(2, 1, 1)
    rows = [list(map(float, r)) for r in rows]
    t0 = time.perf_counter()
    made = 0
    for cx, cy, r, start, sweep in rows:
        e = ConstructionEllipse.from_arc(center=(cx, cy), radius=r, start_angle=start,
                                         end_angle=start + sweep)
        e.transform(m)
        made += 1
    elapsed = time.perf_counter() - t0
    print("%.6f %d" % (elapsed, made))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
