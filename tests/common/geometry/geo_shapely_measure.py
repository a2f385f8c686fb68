"""Reads polygons (one a line: x y x y ..., closed) and prints, one a line,
their area, their outline length and 1 when counter-clockwise, else 0, as
shapely measures them."""
import sys

from shapely.geometry import LinearRing, Polygon


def main(path):
    out = []
    with open(path, encoding="ascii") as f:
        for line in f:
            v = [float(t) for t in line.split()]
            pts = list(zip(v[0::2], v[1::2]))
            ring = LinearRing(pts)
            out.append("%r %r %d" % (Polygon(pts).area, ring.length, 1 if ring.is_ccw else 0))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
