#!/usr/bin/python3
"""The oracle of the transform engine's judge: lines, arcs and ellipses
transformed by ezdxf's transform(Matrix44).

Each input line starts with the affine map a b c d e f (x' = a x + b y + c,
y' = d x + e y + f), then one of
  L x1 y1 x2 y2                      a line
  A cx cy r start sweep              a circle or arc (degrees)
  E cx cy a ratio tilt start sweep   an ellipse: the point at parameter t
                                     is centre + R(tilt)(a cos t, a ratio sin t)
Each output line: for a line its two points; for arcs and ellipses the
centre x y, major axis x y, ratio, start point x y, end point x y (the ends
as seen counter-clockwise from +z).
"""
import math
import sys

from ezdxf.entities import Line
from ezdxf.math import ConstructionEllipse, Matrix44


def matrix(a, b, c, d, e, f):
    # ezdxf multiplies row vectors from the left: p' = p M.
    return Matrix44([a, d, 0, 0, b, e, 0, 0, 0, 0, 1, 0, c, f, 0, 1])


def ellipse_row(e):
    s, n = e.start_point, e.end_point
    if e.extrusion.z < 0:
        s, n = n, s
    return "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g" % (
        e.center.x, e.center.y, e.major_axis.x, e.major_axis.y, e.ratio, s.x, s.y, n.x, n.y)


def main(src, dst):
    out = []
    with open(src) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            m = matrix(*map(float, parts[:6]))
            kind, v = parts[6], list(map(float, parts[7:]))
            if kind == "L":
                ln = Line.new(dxfattribs={"start": (v[0], v[1], 0), "end": (v[2], v[3], 0)})
                ln.transform(m)
                out.append("%.17g %.17g %.17g %.17g" % (
                    ln.dxf.start.x, ln.dxf.start.y, ln.dxf.end.x, ln.dxf.end.y))
                continue
            if kind == "A":
                cx, cy, r, start, sweep = v
                e = ConstructionEllipse(center=(cx, cy, 0), major_axis=(r, 0, 0), ratio=1.0,
                                        start_param=math.radians(start),
                                        end_param=math.radians(start + sweep))
            else:
                cx, cy, a, ratio, tilt, start, sweep = v
                t = math.radians(tilt)
                major = (a * math.cos(t), a * math.sin(t), 0.0)
                if ratio > 1.0:
                    # ezdxf wants the longer axis as the major one.
                    b = a * ratio
                    major = (-b * math.sin(t), b * math.cos(t), 0.0)
                    ratio = 1.0 / ratio
                    start -= 90.0
                e = ConstructionEllipse(center=(cx, cy, 0), major_axis=major, ratio=ratio,
                                        start_param=math.radians(start),
                                        end_param=math.radians(start + sweep))
            e.transform(m)
            out.append(ellipse_row(e))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
