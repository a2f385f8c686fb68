#!/usr/bin/python3
"""Transforms ellipses with ezdxf's ConstructionEllipse, the oracle of the
ellipse transform test.

Each input line: cx cy a ratio tilt start sweep sx sy turn (angles in
degrees; the ellipse's point at parameter t is centre + R(tilt)(a cos t,
a ratio sin t)); the ellipse is scaled by sx, sy about its centre along the
axes, then turned by `turn` degrees.  Each output line: the transformed
centre x y, major axis x y, ratio, start point x y, end point x y (the
ends as seen counter-clockwise from +z).
"""
import math
import sys

from ezdxf.math import ConstructionEllipse, Matrix44


def main(src, dst):
    out = []
    with open(src) as f:
        for line in f:
            if not line.strip():
                continue
            cx, cy, a, ratio, tilt, start, sweep, sx, sy, turn = map(float, line.split())
            t = math.radians(tilt)
            major = (a * math.cos(t), a * math.sin(t), 0.0)
            b = a * ratio
            if ratio > 1.0:
                # ezdxf wants the major axis the longer one: the b axis, the
                # parameters shifted by a quarter turn.
                major = (-b * math.sin(t), b * math.cos(t), 0.0)
                ratio = 1.0 / ratio
                start -= 90.0
            e = ConstructionEllipse(
                center=(cx, cy, 0.0), major_axis=major, ratio=ratio,
                start_param=math.radians(start), end_param=math.radians(start + sweep))
            m = (Matrix44.translate(-cx, -cy, 0) @ Matrix44.scale(sx, sy, 1)
                 @ Matrix44.z_rotate(math.radians(turn)) @ Matrix44.translate(cx, cy, 0))
            e.transform(m)
            s, n = e.start_point, e.end_point
            if e.extrusion.z < 0:
                # The arc runs counter-clockwise about its extrusion: seen
                # from +z its start is the other end.
                s, n = n, s
            out.append("%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g" % (
                e.center.x, e.center.y, e.major_axis.x, e.major_axis.y, e.ratio,
                s.x, s.y, n.x, n.y))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
