#!/usr/bin/python3
"""The peer of the ellipse benchmark: the same work done with ezdxf's
ConstructionEllipse, timed here without the interpreter's start and the
reading of the input.

  ezdxf_ellipse_peer.py arcs FILE      each line: cx cy r start sweep n
      the arc (degrees) scaled by x 2, y 1, then n outline points
  ezdxf_ellipse_peer.py ellipses FILE  each line: cx cy a ratio tilt start sweep n
      the ellipse scaled by x 2, y 1 about its centre, then n outline points
Prints the seconds the work took.
"""
import math
import sys
import time

from ezdxf.math import ConstructionEllipse, Matrix44


def main(kind, path):
    with open(path) as f:
        rows = [list(map(float, line.split())) for line in f if line.strip()]
    t0 = time.perf_counter()
    points = 0
    if kind == "arcs":
        for cx, cy, r, start, sweep, n in rows:
            e = ConstructionEllipse.from_arc(center=(cx, cy), radius=r, start_angle=start,
                                             end_angle=start + sweep)
            m = Matrix44.translate(-cx, -cy, 0) @ Matrix44.scale(2, 1, 1) @ Matrix44.translate(
                cx, cy, 0)
            e.transform(m)
            points += len(list(e.vertices(e.params(int(n)))))
    else:
        for cx, cy, a, ratio, tilt, start, sweep, n in rows:
            t = math.radians(tilt)
            e = ConstructionEllipse(center=(cx, cy, 0), major_axis=(a * math.cos(t), a * math.sin(t), 0),
                                    ratio=ratio, start_param=math.radians(start),
                                    end_param=math.radians(start + sweep))
            m = Matrix44.translate(-cx, -cy, 0) @ Matrix44.scale(2, 1, 1) @ Matrix44.translate(
                cx, cy, 0)
            e.transform(m)
            points += len(list(e.vertices(e.params(int(n)))))
    elapsed = time.perf_counter() - t0
    print("%.6f %d" % (elapsed, points))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
