"""The peer of the coordinate-file benchmark: the same file read into an
ezdxf model space (two-word points joined into lines, a blank line ends a
run, four words make a line).  Prints the seconds the reading took, without
the interpreter's start and the module import."""
import sys
import time

import ezdxf


def main(path, x0, y0, scale):
    doc = ezdxf.new()
    msp = doc.modelspace()
    t0 = time.perf_counter()
    prev = None
    with open(path, "rb") as f:
        for raw in f:
            words = raw.split()[:4]
            if not words:
                prev = None
                continue
            if len(words) == 2:
                p = (x0 + scale * float(words[0]), y0 + scale * float(words[1]))
                if prev is not None:
                    msp.add_line(prev, p)
                prev = p
            elif len(words) == 4:
                a = (x0 + scale * float(words[0]), y0 + scale * float(words[1]))
                b = (x0 + scale * float(words[2]), y0 + scale * float(words[3]))
                msp.add_line(a, b)
                prev = b
    print("%.6f %d" % (time.perf_counter() - t0, len(msp)))


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]))
