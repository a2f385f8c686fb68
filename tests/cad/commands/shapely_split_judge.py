"""Judges line splits with shapely: each input line holds an original
segment (4 numbers), a strip polygon (4 corners, 8 numbers) and the pieces a
command kept (4 numbers each).  The expected pieces are the original minus
the strip; the answer line is the larger of the Hausdorff distance between
them and the kept pieces and the difference of their total lengths (0 when
they agree; exact set operations on lines that differ by rounding would
report everything)."""
import sys

from shapely.geometry import LineString, MultiLineString, Polygon
from shapely.ops import unary_union


def main(src, dst):
    with open(src) as f, open(dst, "w") as out:
        for line in f:
            v = [float(x) for x in line.split()]
            if len(v) < 12:
                continue
            original = LineString([(v[0], v[1]), (v[2], v[3])])
            strip = Polygon([(v[4 + 2 * i], v[5 + 2 * i]) for i in range(4)])
            expected = original.difference(strip)
            rest = v[12:]
            pieces = [LineString([(rest[i], rest[i + 1]), (rest[i + 2], rest[i + 3])])
                      for i in range(0, len(rest), 4)]
            kept = unary_union(pieces) if pieces else MultiLineString()
            if expected.is_empty or kept.is_empty:
                gap = 0.0 if expected.is_empty and kept.is_empty else float("inf")
            else:
                gap = max(expected.hausdorff_distance(kept), abs(expected.length - kept.length))
            out.write("%.12g\n" % gap)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
