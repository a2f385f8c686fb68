#!/usr/bin/python3
"""Independent curve points for the curve tests.

Reads questions from argv[1], one a line, and writes one answer a line to
argv[2]:
  spline open|closed COUNT x0 y0 x1 y1 ...  -> COUNT samples "x y x y ..." of
      scipy's CubicSpline on the chord-length parameter (zero end slopes,
      or periodic), at COUNT equal parameter steps from the first knot to
      the last
  bezier T x0 y0 x1 y1 x2 y2 x3 y3          -> "x y", ezdxf's Bezier4P at T
"""
import sys

import numpy as np
from scipy.interpolate import CubicSpline
from ezdxf.math import Bezier4P


def spline(kind, count, values):
    pts = np.array(values, dtype=float).reshape(-1, 2)
    s = np.concatenate([[0.0], np.cumsum(np.hypot(*np.diff(pts, axis=0).T))])
    bc = "periodic" if kind == "closed" else ((1, [0.0, 0.0]), (1, [0.0, 0.0]))
    cs = CubicSpline(s, pts, bc_type=bc)
    t = s[-1] * np.arange(count) / (count - 1)
    t[-1] = s[-1]
    out = cs(t)
    return " ".join("%.17g %.17g" % (x, y) for x, y in out)


def bezier(t, values):
    p = [tuple(values[i:i + 2]) for i in range(0, 8, 2)]
    q = Bezier4P(p).point(t)
    return "%.17g %.17g" % (q.x, q.y)


def main():
    answers = []
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "spline":
                answers.append(spline(w[1], int(w[2]), [float(v) for v in w[3:]]))
            elif w[0] == "bezier":
                answers.append(bezier(float(w[1]), [float(v) for v in w[2:]]))
            else:
                answers.append("?")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(answers) + "\n")


if __name__ == "__main__":
    main()
