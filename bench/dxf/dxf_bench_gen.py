#!/usr/bin/python3
"""The drawings of the DXF open benchmark, written by ezdxf (R2000, CP932):

    dxf_bench_gen.py <folder> [name ...]

  lines100k.dxf   80 000 LINE and 20 000 CIRCLE (about 13 MB)
  lines250k.dxf  200 000 LINE and 50 000 CIRCLE (about 32 MB)
  lines1m.dxf    800 000 LINE and 200 000 CIRCLE (about 130 MB)
  mixed.dxf      60 000 entities: nested and mirrored insertions of blocks,
                 bulged LWPOLYLINEs, arcs, lines and CP932 TEXT / MTEXT

Names (e.g. lines100k.dxf mixed.dxf) make only those; a file already in the
folder is kept.  The same seed gives the same files on every run.
"""
import os
import random
import sys

import ezdxf


def lines(path, count):
    rnd = random.Random(1)
    doc = ezdxf.new("R2000")
    doc.encoding = "cp932"  # $DWGCODEPAGE "ANSI_932"
    msp = doc.modelspace()
    def r(v):
        return round(v, 4)

    for _ in range(count * 4 // 5):
        x, y = rnd.uniform(0, 1600), rnd.uniform(0, 900)
        msp.add_line((r(x), r(y)), (r(x + rnd.uniform(-30, 30)), r(y + rnd.uniform(-30, 30))),
                     dxfattribs={"layer": f"L{rnd.randrange(8)}", "color": rnd.randrange(1, 8)})
    for _ in range(count // 5):
        msp.add_circle((r(rnd.uniform(0, 1600)), r(rnd.uniform(0, 900))), r(rnd.uniform(1, 20)),
                       dxfattribs={"layer": "C"})
    doc.saveas(path)


def mixed(path):
    rnd = random.Random(2)
    doc = ezdxf.new("R2000")
    doc.encoding = "cp932"  # $DWGCODEPAGE "ANSI_932"
    msp = doc.modelspace()
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (0, 9))
    door.add_arc((0, 0), 9, 0, 90)
    door.add_lwpolyline([(0, 0, 0), (1, 0, 0), (1, 9, 0), (0, 9, 0)], format="xyb", close=True)
    door.add_text("扉", dxfattribs={"insert": (2, 2), "height": 1.5})
    room = doc.blocks.new("ROOM")
    room.add_lwpolyline([(0, 0), (40, 0), (40, 30), (0, 30)], close=True)
    room.add_blockref("DOOR", (5, 0))
    room.add_blockref("DOOR", (35, 30), dxfattribs={"xscale": -1, "rotation": 180})
    room.add_text("居室", dxfattribs={"insert": (15, 15), "height": 3})
    made = 0
    while made < 60_000:
        k = rnd.randrange(10)
        x, y = rnd.uniform(0, 3000), rnd.uniform(0, 2000)
        if k == 0:
            msp.add_blockref("ROOM", (x, y), dxfattribs={"rotation": rnd.choice((0, 90, 180, 270))})
            made += 1
        elif k <= 2:
            pts = [(x + rnd.uniform(-40, 40), y + rnd.uniform(-40, 40),
                    rnd.choice((0, 0, 0.4, -0.7))) for _ in range(6)]
            msp.add_lwpolyline(pts, format="xyb", close=rnd.random() < 0.5)
            made += 1
        elif k <= 4:
            msp.add_arc((x, y), rnd.uniform(1, 30), rnd.uniform(0, 360), rnd.uniform(0, 360))
            made += 1
        elif k <= 6:
            msp.add_line((x, y), (x + rnd.uniform(-50, 50), y + rnd.uniform(-50, 50)))
            made += 1
        elif k <= 8:
            msp.add_text(f"寸法{made}ｍｍ", dxfattribs={"insert": (x, y), "height": 2.5,
                                                     "rotation": rnd.choice((0, 90))})
            made += 1
        else:
            msp.add_mtext(f"図面{made}\\P注記", dxfattribs={"insert": (x, y), "char_height": 2})
            made += 1
    doc.saveas(path)


MAKERS = {
    "lines100k.dxf": lambda path: lines(path, 100_000),
    "lines250k.dxf": lambda path: lines(path, 250_000),
    "lines1m.dxf": lambda path: lines(path, 1_000_000),
    "mixed.dxf": mixed,
}


def main():
    if len(sys.argv) < 2 or any(n not in MAKERS for n in sys.argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    for name in sys.argv[2:] or MAKERS:
        path = os.path.join(sys.argv[1], name)
        if not os.path.exists(path):
            MAKERS[name](path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
