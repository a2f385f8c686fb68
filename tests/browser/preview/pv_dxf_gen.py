"""Writes the DXF cases of the preview tests with ezdxf into a folder.

Each case is one file; extents.txt holds ezdxf's bounding box of
extents.dxf (x1 y1 x2 y2)."""
import sys

import ezdxf
from ezdxf import bbox

out = sys.argv[1]


def new(version="R2000"):
    doc = ezdxf.new(version)
    return doc, doc.modelspace()


doc, msp = new()
msp.add_line((5, 5), (5, 5))
doc.saveas(f"{out}/point.dxf")

doc, msp = new()
msp.add_line((0, 0), (0, 100))
doc.saveas(f"{out}/vertical.dxf")

doc, msp = new()
for c in (1, 7, 130, 254):
    msp.add_line((0, c), (10, c), dxfattribs={"color": c})
doc.saveas(f"{out}/colours.dxf")

doc, msp = new()
msp.add_arc((0, 0), 10, 350, 10)
doc.saveas(f"{out}/arc.dxf")

doc, msp = new()
blk = doc.blocks.new("C")
blk.add_circle((0, 0), 5)
msp.add_blockref("C", (100, 100), dxfattribs={"xscale": 2, "yscale": 1})
doc.saveas(f"{out}/insert_scaled.dxf")

doc, msp = new()
blk = doc.blocks.new("L")
blk.add_line((0, 0), (1, 0))
ref = msp.add_blockref("L", (0, 0), dxfattribs={"rotation": 90})
ref.dxf.column_count = 3
ref.dxf.column_spacing = 10
doc.saveas(f"{out}/columns.dxf")

doc, msp = new()
msp.add_3dface([(0, 0), (10, 0), (10, 10), (0, 10)], dxfattribs={"invisible": 5})
doc.saveas(f"{out}/face.dxf")

doc, msp = new()
msp.add_mtext("A\\PB", dxfattribs={"char_height": 2.5})
msp.add_mtext("A\\P", dxfattribs={"char_height": 2.5, "insert": (0, 20)})
doc.saveas(f"{out}/mtext.dxf")

doc, msp = new()
doc.layers.add("RED", color=1)
blk = doc.blocks.new("B0")
blk.add_line((0, 0), (10, 0), dxfattribs={"layer": "0"})
msp.add_blockref("B0", (0, 0), dxfattribs={"layer": "RED"})
doc.saveas(f"{out}/layer0.dxf")

doc, msp = new()
doc.linetypes.add("Hidden", pattern=[0.375, 0.25, -0.125], description="hidden")
msp.add_line((0, 0), (10, 0), dxfattribs={"linetype": "Hidden"})
doc.saveas(f"{out}/hidden.dxf")

doc, msp = new()
blk = doc.blocks.new("P")
blk.add_line((0, 0), (1234.5678, 0))
msp.add_blockref("P", (0, 0))
doc.saveas(f"{out}/precision.dxf")

doc, msp = new()
msp.add_line((-20, -5), (40, 30))
msp.add_circle((100, 50), 25)
msp.add_arc((-50, 0), 10, 30, 120)
msp.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 0, 0, 1), (10, 10)], format="xyseb")
msp.add_ellipse((200, 0), major_axis=(30, 10), ratio=0.5)
msp.add_solid([(300, 0), (310, 0), (300, 10), (310, 10)])
doc.saveas(f"{out}/extents.dxf")
box = bbox.extents(msp)
with open(f"{out}/extents.txt", "w") as f:
    f.write(f"{box.extmin.x} {box.extmin.y} {box.extmax.x} {box.extmax.y}\n")

doc, msp = new()
msp.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 0, 0, 1), (10, 10)], format="xyseb")
doc.saveas(f"{out}/bulge.dxf")

# Encodings and the binary form.
doc, msp = new("R2000")
msp.add_text("日本語", dxfattribs={"height": 3})
msp.add_line((0, 0), (10, 10))
doc.saveas(f"{out}/utf8.dxf")
doc.saveas(f"{out}/binary.dxf", fmt="bin")
doc, msp = new("R12")
doc.header["$DWGCODEPAGE"] = "ANSI_932"
msp.add_text("日本語", dxfattribs={"height": 3})
doc.saveas(f"{out}/cp932.dxf", encoding="cp932")
doc.saveas(f"{out}/binary12.dxf", fmt="bin")
