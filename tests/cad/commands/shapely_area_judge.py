"""Areas of outlines given as point lists, by shapely (GEOS).

Each line of the question file is "x0 y0 x1 y1 ..." of one closed ring;
the answer file receives one area a line."""
import sys

from shapely.geometry import Polygon

with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
    for line in f:
        v = [float(t) for t in line.split()]
        ring = list(zip(v[0::2], v[1::2]))
        out.write("%.17g\n" % Polygon(ring).area)
