"""Reads a DXF file with ezdxf and prints what the writer tests compare.

Usage: dxf_write_judge.py FILE
One item a line: "error <message>" per audit error, "fixes <n>",
"version <v>", "encoding <e>", "count <type> <n>" per entity type of the
model space, "layer <name>" per layer-table entry other than "0" and the
"Defpoints" ezdxf adds,
"colour <type>:<colour>" and "on <type>:<layer>" per entity, "text <text>"
per TEXT (decoded), "block <name>" per block.
"""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    msp = doc.modelspace()
    lines = ["error %s" % x.message for x in auditor.errors]
    lines.append("fixes %d" % len(auditor.fixes))
    lines.append("version %s" % doc.dxfversion)
    lines.append("encoding %s" % doc.encoding)
    counts = {}
    for e in msp:
        t = e.dxftype()
        counts[t] = counts.get(t, 0) + 1
        lines.append("colour %s:%d" % (t, e.dxf.get("color", 256)))
        lines.append("on %s:%s" % (t, e.dxf.get("layer", "0")))
        if t == "TEXT":
            lines.append("text %s" % e.dxf.text)
    for t in sorted(counts):
        lines.append("count %s %d" % (t, counts[t]))
    for name in sorted(l.dxf.name for l in doc.layers if l.dxf.name not in ("0", "Defpoints")):
        lines.append("layer %s" % name)
    for name in sorted(b.name for b in doc.blocks if not b.name.startswith("*")):
        lines.append("block %s" % name)
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8", "backslashreplace"))


main()
