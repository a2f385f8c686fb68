"""The peer of the arc benchmark: n arcs through three points with ezdxf's
ConstructionArc.from_3p on the points the benchmark uses; prints the seconds
the loop took."""
import math
import sys
import time

from ezdxf.math import ConstructionArc


def points(i):
    a = (i % 360) * math.pi / 180.0
    r = 10.0 + (i % 97)
    cx, cy = (i % 1000) * 3.0, (i // 1000) * 3.0
    s = (cx + r * math.cos(a), cy + r * math.sin(a))
    e = (cx + r * math.cos(a + 2.0), cy + r * math.sin(a + 2.0))
    p = (cx + r * math.cos(a + 1.0), cy + r * math.sin(a + 1.0))
    return s, e, p


def main():
    n = int(sys.argv[1])
    pts = [points(i) for i in range(n)]
    t0 = time.perf_counter()
    for s, e, p in pts:
        ConstructionArc.from_3p(s, e, p)
    print(time.perf_counter() - t0)


if __name__ == "__main__":
    main()
