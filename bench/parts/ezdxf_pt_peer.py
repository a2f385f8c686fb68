#!/usr/bin/python3
"""The peer of the figure text benchmark: the same entities written to a DXF
file and read back by ezdxf, each timed without the interpreter's start and
the reading of the entity list.

  ezdxf_pt_peer.py LIST OUT.dxf
      LIST: one entity a line:
        L x1 y1 x2 y2 | C cx cy r start sweep | W x y x y ... | T x y height text
Prints: write seconds, read seconds, bytes of the DXF file.
"""
import os
import sys
import time

import ezdxf


def main(path, out):
    with open(path) as f:
        rows = [line.split() for line in f if line.strip()]
    t0 = time.perf_counter()
    doc = ezdxf.new()
    msp = doc.modelspace()
    for r in rows:
        k = r[0]
        if k == "L":
            v = list(map(float, r[1:5]))
            msp.add_line((v[0], v[1]), (v[2], v[3]))
        elif k == "C":
            v = list(map(float, r[1:6]))
            if v[4] >= 360:
                msp.add_circle((v[0], v[1]), v[2])
            else:
                msp.add_arc((v[0], v[1]), v[2], v[3], v[3] + v[4])
        elif k == "W":
            v = list(map(float, r[1:]))
            msp.add_lwpolyline(list(zip(v[0::2], v[1::2])))
        else:
            msp.add_text(r[4], dxfattribs={"insert": (float(r[1]), float(r[2])),
                                           "height": float(r[3])})
    doc.saveas(out)
    t1 = time.perf_counter()
    back = ezdxf.readfile(out)
    n = len(back.modelspace())
    t2 = time.perf_counter()
    if n != len(rows):
        sys.exit(1)
    print(f"{t1 - t0:.6f} {t2 - t1:.6f} {os.path.getsize(out)}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
