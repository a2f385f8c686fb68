"""Answers polyline offset questions with ezdxf, one answer line per
question line.

Question: "closed d x0 y0 x1 y1 ..." (closed 0 or 1; a closed list does not
repeat its first point; d > 0 offsets to the right of the direction).
Answer: "x0 y0 x1 y1 ..." the offset vertices, one per input vertex.
usage: ezdxf_offset_judge.py QUESTIONS ANSWERS
"""
import sys

from ezdxf.math import offset_vertices_2d


def answer(line):
    nums = line.split()
    closed = nums[0] == "1"
    d = float(nums[1])
    xy = [float(v) for v in nums[2:]]
    pts = list(zip(xy[0::2], xy[1::2]))
    # ezdxf offsets to the left for a positive distance.
    out = offset_vertices_2d(pts, offset=-d, closed=closed)
    return " ".join("%.17g %.17g" % (p.x, p.y) for p in out)


def main():
    with open(sys.argv[1]) as q, open(sys.argv[2], "w") as a:
        for line in q:
            line = line.strip()
            if line:
                a.write(answer(line) + "\n")


if __name__ == "__main__":
    main()
