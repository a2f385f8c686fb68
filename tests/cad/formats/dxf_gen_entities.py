#!/usr/bin/python3
"""DXF files with every entity kind the reader converts, written by ezdxf,
and what ezdxf itself makes of them.

    dxf_gen_entities.py cases <folder>
    dxf_gen_entities.py facts FILE...

The first writes, for each case NAME, NAME.dxf and NAME.facts; the second
writes FILE.facts beside each given DXF file (read by ezdxf).  The facts are ezdxf's
own view of the drawing with every insertion (nested, mirrored, arrays,
dimension blocks) expanded by its virtual_entities(), one item a line:

    L x1 y1 x2 y2          a straight piece (ends in sorted order)
    C cx cy r start end    a circle (0 360) or an arc, degrees
    E cx cy a              an ellipse: centre and major radius
    P x y                  a point
    T x y height hex       a text: insertion point, height, CP932 bytes
    N kind count           how many of a kind (SOLID, SPLINE, XLINE ...)
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3


def fmt(v):
    return f"{v:.6f}"


class Facts:
    def __init__(self):
        self.items = []
        self.counts = {}

    def count(self, kind, n=1):
        self.counts[kind] = self.counts.get(kind, 0) + n

    def line(self, a, b):
        a, b = (a.x, a.y), (b.x, b.y)
        if math.dist(a, b) < 0.001:
            return
        if b < a:
            a, b = b, a
        self.items.append("L " + " ".join(fmt(v) for v in (*a, *b)))

    def circle(self, c, r, start=0.0, end=360.0):
        if end != 360.0 or start != 0.0:
            start %= 360.0
            end %= 360.0
        self.items.append("C " + " ".join(fmt(v) for v in (c.x, c.y, r, start, end)))

    def write(self, path):
        with open(path, "w", encoding="ascii") as f:
            for item in sorted(self.items):
                f.write(item + "\n")
            for k in sorted(self.counts):
                f.write(f"N {k} {self.counts[k]}\n")


def explode(e, facts, in_block=False):
    t = e.dxftype()
    if e.dxf.hasattr("layer") and e.dxf.layer.upper() == "DEFPOINTS":
        return
    if t == "INSERT" and e.dxf.name == "OUTER":
        explode_exact(e, facts)
    elif t == "INSERT":
        inserts = list(e.multi_insert()) if e.mcount > 1 else [e]
        for ins in inserts:
            for v in ins.virtual_entities():
                explode(v, facts, True)
        for a in e.attribs:
            explode(a, facts)
    elif t == "DIMENSION":
        for v in e.virtual_entities():
            explode(v, facts, True)
    elif t in ("LWPOLYLINE", "POLYLINE"):
        for v in e.virtual_entities():
            explode(v, facts)
    elif t == "LINE":
        facts.line(e.dxf.start, e.dxf.end)
    elif t == "CIRCLE":
        facts.circle(e.ocs().to_wcs(e.dxf.center), e.dxf.radius)
    elif t == "ARC":
        # Mirrored arcs come with the extrusion (0, 0, -1): centre and ends
        # in world terms, counter-clockwise seen from above.
        c = e.ocs().to_wcs(e.dxf.center)
        a, b = e.start_point, e.end_point
        if e.dxf.extrusion.z < 0:
            a, b = b, a
        s = math.degrees(math.atan2(a.y - c.y, a.x - c.x)) % 360.0
        n = math.degrees(math.atan2(b.y - c.y, b.x - c.x)) % 360.0
        if abs(s - n) < 1e-9:
            facts.circle(c, e.dxf.radius)
        else:
            facts.circle(c, e.dxf.radius, s, n)
    elif t == "POINT":
        p = e.dxf.location
        facts.items.append(f"P {fmt(p.x)} {fmt(p.y)}")
    elif t in ("TEXT", "ATTRIB", "MTEXT"):
        p = e.dxf.insert if t == "MTEXT" else e.ocs().to_wcs(e.dxf.insert)
        h = e.dxf.char_height if t == "MTEXT" else e.dxf.height
        text = e.plain_text().replace("\n", "\r\n") if t == "MTEXT" else e.dxf.text
        data = text.encode("cp932").hex()
        facts.items.append(f"T {fmt(p.x)} {fmt(p.y)} {fmt(h)} {data}")
    elif t == "ELLIPSE":
        c = e.dxf.center
        facts.items.append(f"E {fmt(c.x)} {fmt(c.y)} {fmt(Vec3(e.dxf.major_axis).magnitude)}")
    elif t == "3DFACE":
        v = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
        n = 3 if v[2].isclose(v[3]) else 4
        for i in range(n):
            if not (e.dxf.invisible & (1 << i)):
                facts.line(v[i], v[(i + 1) % n])
    elif t == "LEADER":
        pts = list(e.vertices)
        for a, b in zip(pts, pts[1:]):
            facts.line(a, b)
    else:
        facts.count(t)


def explode_exact(ins, facts, m=None):
    # ezdxf's nested virtual entities carry a block turned inside an
    # unevenly scaled one as an INSERT of its own, which cannot hold the
    # shear: here every level's matrix is multiplied out and circles and
    # arcs are made ellipses first.
    from ezdxf.entities import Ellipse
    m = ins.matrix44() if m is None else ins.matrix44() * m
    for e in ins.block():
        if e.dxftype() == "INSERT":
            explode_exact(e, facts, m)
            continue
        if e.dxftype() in ("CIRCLE", "ARC"):
            sx, sy = m.transform_direction((1, 0, 0)), m.transform_direction((0, 1, 0))
            if abs(sx.magnitude - sy.magnitude) > 1e-9 or abs(sx.dot(sy)) > 1e-9:
                e = Ellipse.from_arc(e)
            else:
                e = e.copy()
        else:
            e = e.copy()
        e.transform(m)
        explode(e, facts, True)


def block_parts(doc):
    # A block of every plain kind, and one that inserts it (nesting).
    b = doc.blocks.new("PARTS", base_point=(1, 1))
    b.add_line((1, 1), (11, 1))
    b.add_line((11, 1), (11, 6), dxfattribs={"layer": "0", "color": 0})
    b.add_circle((6, 4), 2)
    b.add_arc((6, 4), 3, 10, 100)
    b.add_text("ブロック文字", dxfattribs={"insert": (2, 7), "height": 1.5})
    pl = b.add_polyline2d([(1, 1), (3, 1), (5, 1), (5, 3)])
    pl.vertices[1].dxf.bulge = 0.5
    n = doc.blocks.new("NEST")
    n.add_blockref("PARTS", (0, 0), dxfattribs={"rotation": 30})
    n.add_line((0, 0), (0, -4))
    n.add_arc((0, 0), 1.5, 200, 330)
    return b, n


def fill_kinds(doc, r12):
    msp = doc.modelspace()
    block_parts(doc)
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "WALL", "color": 1})
    msp.add_line((10, 10), (10, 80), dxfattribs={"linetype": "DASHED"} if not r12 else {})
    msp.add_circle((50, 50), 12.5, dxfattribs={"color": 3})
    msp.add_arc((70, 20), 8, 30, 300)
    msp.add_arc((70, 60), 5, 300, 30)
    msp.add_point((5, 95))
    msp.add_text("ABC abc", dxfattribs={"insert": (20, 90), "height": 2.5})
    msp.add_text("日本語の文字", dxfattribs={"insert": (20, 85), "height": 3.0, "rotation": 15})
    msp.add_solid([(120, 0), (130, 0), (120, 10), (130, 10)])
    msp.add_solid([(140, 0), (150, 0), (145, 8)])
    msp.add_3dface([(160, 0), (170, 0), (170, 10), (160, 10)])
    msp.add_polyline2d([(0, 120), (10, 125), (20, 120), (30, 125)])
    p = msp.add_polyline2d([(40, 120), (50, 120), (50, 130)], close=True)
    p.vertices[0].dxf.bulge = 0.4
    msp.add_blockref("PARTS", (200, 0))
    msp.add_blockref("PARTS", (200, 50), dxfattribs={"xscale": -1, "rotation": 20})
    msp.add_blockref("PARTS", (260, 50), dxfattribs={"yscale": -1})
    msp.add_blockref("NEST", (200, 100), dxfattribs={"rotation": 45, "xscale": 2, "yscale": 2})
    grid = msp.add_blockref("PARTS", (300, 0))
    grid.grid(size=(2, 3), spacing=(15, 20))
    att = msp.add_blockref("PARTS", (300, 100))
    att.add_attrib("TAG", "属性の値", (305, 95), dxfattribs={"height": 2})
    dim = msp.add_linear_dim(base=(0, -20), p1=(0, -10), p2=(40, -10))
    dim.render()
    # A turned block inside a mirrored one and inside unevenly scaled ones
    # (its circle and arc become ellipses there).
    small = doc.blocks.new("SMALL")
    small.add_line((0, 0), (10, 0))
    small.add_line((10, 0), (10, 4))
    small.add_circle((5, 2), 2)
    small.add_arc((5, 2), 3, 10, 100)
    # Seen from below, as mirrored parts often are.
    down = {"extrusion": (0, 0, -1)}
    small.add_arc((-5, 8), 2, 20, 150, dxfattribs=down)
    msp.add_arc((-100, 50), 10, 30, 120, dxfattribs=down)
    msp.add_circle((-100, 60), 4, dxfattribs=down)
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("SMALL", (20, 10), dxfattribs={"rotation": 30})
    outer.add_line((0, 0), (0, 5))
    msp.add_blockref("OUTER", (400, 0), dxfattribs={"xscale": -1})
    msp.add_blockref("OUTER", (400, 100), dxfattribs={"yscale": -1, "rotation": 15})
    msp.add_blockref("OUTER", (500, 0), dxfattribs={"xscale": 2, "yscale": 0.5})
    msp.add_blockref("OUTER", (500, 100), dxfattribs={"xscale": -3, "yscale": 1.5, "rotation": 40})
    if r12:
        return
    msp.add_lwpolyline([(0, 150), (20, 150), (20, 170), (0, 170)], close=True)
    msp.add_lwpolyline([(30, 150, 0), (50, 150, 1), (50, 170, 0), (30, 170, 0)], format="xyb",
                       close=True)
    msp.add_ellipse((100, 150), major_axis=(20, 10), ratio=0.4)
    msp.add_ellipse((150, 150), major_axis=(0, 15), ratio=0.5, start_param=0.5, end_param=4.0)
    msp.add_mtext("一行目\\P二行目", dxfattribs={"insert": (100, 200), "char_height": 4})
    msp.add_mtext("{\\fArial|b0;ABC}\\PDEF", dxfattribs={"insert": (150, 200), "char_height": 2})
    msp.add_spline(fit_points=[(0, 200), (10, 210), (20, 205), (30, 215), (40, 200)])
    msp.add_xline((0, 0), (1, 1))
    msp.add_ray((10, 10), (1, 0))
    msp.add_leader([(200, 200), (210, 210), (230, 210)])
    msp.add_lwpolyline([(-120, 0, 0), (-110, 0, 0.5), (-110, 10, 0)], format="xyb",
                       dxfattribs={"extrusion": (0, 0, -1)})
    b = doc.blocks.get("PARTS")
    b.add_lwpolyline([(0, 10, 0), (4, 10, -0.3), (4, 14, 0)], format="xyb",
                     dxfattribs={"extrusion": (0, 0, -1)})
    b.add_ellipse((4, 4), major_axis=(3, 0), ratio=0.5)
    b.add_lwpolyline([(8, 8), (9, 9), (10, 8)], close=True)
    b.add_mtext("中の文", dxfattribs={"insert": (2, 9), "char_height": 1, "flow_direction": 5})


def make(path, version, binary):
    doc = ezdxf.new(version, setup=True)
    doc.encoding = "cp932"  # $DWGCODEPAGE "ANSI_932"
    r12 = version == "R12"
    fill_kinds(doc, r12)
    facts = Facts()
    for e in doc.modelspace():
        explode(e, facts)
    if binary:
        doc.saveas(path + ".dxf", fmt="bin")
    else:
        doc.saveas(path + ".dxf")
    facts.write(path + ".facts")


def self_insert(path):
    # A block that inserts itself twice: the reader must end.
    doc = ezdxf.new("R2000")
    b = doc.blocks.new("LOOP")
    b.add_line((0, 0), (1, 0))
    b.add_blockref("LOOP", (1, 0))
    b.add_blockref("LOOP", (0, 1))
    doc.modelspace().add_blockref("LOOP", (0, 0))
    doc.saveas(path + ".dxf")


def facts_of_files(paths):
    for path in paths:
        doc = ezdxf.readfile(path)
        facts = Facts()
        for e in doc.modelspace():
            explode(e, facts)
        facts.write(path + ".facts")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "facts":
        facts_of_files(sys.argv[2:])
        return 0
    if len(sys.argv) != 3 or sys.argv[1] != "cases":
        print(__doc__, file=sys.stderr)
        return 2
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for version in ("R12", "R2000"):
        for binary in (False, True):
            name = f"kinds_{version}_{'bin' if binary else 'txt'}"
            make(os.path.join(out, name), version, binary)
    self_insert(os.path.join(out, "loop"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
