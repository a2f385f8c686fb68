"""Independent walker of Jw_cad drawings (.jww) and parts (.jws).

Walks the file from the published layout, byte by byte, without the
program's reader, and prints one line per fact:
  version <n>
  paper <code>
  writegroup <n>
  count <class> <n>          records of each class in the top-level list
  blockcount <class> <n>     records of each class inside block definitions
  blocks <n>                 block definitions
  block <number> <name hex> <record count>
  layername <index> <hex>    non-empty layer names
  embedded <name> <size>
  end <bytes left>
Usage: jww_walk.py FILE [part]
Exit status 0 when the file was walked to its end, 1 otherwise.
"""
import struct
import sys


class Walk:
    def __init__(self, data):
        self.d = data
        self.p = 0
        self.table = [None]  # index 0: the null entry; then classes and objects
        self.version = 0

    def take(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise ValueError("short at %d (+%d)" % (self.p, n))
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def f64(self, n=1):
        v = struct.unpack("<%dd" % n, self.take(8 * n))
        return v if n > 1 else v[0]

    def string(self):
        n = self.u8()
        wide = False
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFE:
                wide = True
                n = self.u8()
                if n == 0xFF:
                    n = self.u16()
                    if n == 0xFFFF:
                        n = self.u32()
            elif n == 0xFFFF:
                n = self.u32()
        if wide:
            return self.take(2 * n).decode("utf-16-le").encode("cp932", "replace")
        return self.take(n)

    def count(self):
        n = self.u16()
        return self.u32() if n == 0xFFFF else n

    # -- records
    def common(self):
        self.u32()  # group attribute
        style = self.u8()
        colour = self.u16()
        if self.version >= 351:
            self.u16()
        self.u16()  # layer
        self.u16()  # group
        self.u16()  # flags
        return style, colour

    def sen(self):
        self.common()
        self.f64(4)

    def moji(self):
        self.common()
        self.f64(4)
        self.u32()
        self.f64(4)
        self.string()
        self.string()

    def ten(self):
        style, _ = self.common()
        self.f64(2)
        self.u32()
        if style == 100:
            self.u32()
            self.f64(2)

    def body(self, name, counts):
        if name == "CDataSen":
            self.sen()
        elif name == "CDataEnko":
            self.common()
            self.f64(7)
            self.u32()
        elif name == "CDataTen":
            self.ten()
        elif name == "CDataMoji":
            self.moji()
        elif name == "CDataSunpou":
            self.common()
            self.sen()
            self.moji()
            if self.version >= 420:
                self.u16()
                self.sen()
                self.sen()
                for _ in range(4):
                    self.ten()
        elif name == "CDataSolid":
            _, colour = self.common()
            self.f64(8)
            if colour == 10:
                self.u32()
        elif name == "CDataBlock":
            self.common()
            self.f64(5)
            self.u32()
        elif name == "CDataList":
            self.common()
            number = self.u32()
            self.u32()  # referenced
            self.u32()  # time stamp
            label = self.string()
            inner = {}
            n = self.objlist(inner)
            self.blocks.append((number, label, n, inner))
        else:
            raise ValueError("unknown class " + name)

    def obj(self, counts, spans=None):
        tag = self.u16()
        if tag == 0:
            return
        if tag == 0xFFFF:
            self.u16()  # schema
            n = self.u16()
            name = self.take(n).decode("ascii")
            self.table.append(("class", name))
        else:
            full = self.u32() if tag == 0x7FFF else ((tag & 0x8000) << 16) | (tag & 0x7FFF)
            if not full & 0x80000000:
                if full >= len(self.table) or self.table[full][0] != "object":
                    raise ValueError("bad object reference %d" % full)
                counts[self.table[full][1]] = counts.get(self.table[full][1], 0) + 1
                return
            idx = full & 0x7FFFFFFF
            if idx >= len(self.table) or self.table[idx] is None or self.table[idx][0] != "class":
                raise ValueError("bad class index %d" % idx)
            name = self.table[idx][1]
        self.table.append(("object", name))
        counts[name] = counts.get(name, 0) + 1
        start = self.p
        self.body(name, counts)
        if spans is not None:
            spans.append((name, self.d[start:self.p]))

    def objlist(self, counts):
        n = self.count()
        for _ in range(n):
            self.obj(counts)
        return n


def walk_header(w, part, out=None):
    """Walks magic, version and the header; out (a list) receives facts."""
    out = [] if out is None else out
    w.take(8)
    if part:
        w.take(192)
    w.version = w.u32()
    out.append("version %d" % w.version)
    if part:
        w.f64(2)
        w.f64(16)
        w.take(104)
    else:
        w.string()  # memo
        out.append("paper %d" % w.u32())
        out.append("writegroup %d" % w.u32())
        for _ in range(16):
            w.u32()
            w.u32()
            w.f64()
            w.u32()
            for _ in range(16):
                w.u32()
                w.u32()
        w.take(84 + 72)
        for i in range(256):
            s = w.string()
            if s:
                out.append("layername %d %s" % (i, s.hex()))
        for _ in range(16):
            w.string()
        w.take(28)
        if w.version > 230:
            w.take(16)
        w.take(52)
        w.take(96 if w.version < 300 else 280)
        w.take(88)
        w.take(10 * 8)
        w.take(596)
        if w.version >= 420:
            w.take(257 * 8)
            for _ in range(257):
                w.string()
                w.take(16)
            w.take(33 * 16)
            for _ in range(33):
                w.string()
                w.u32()
                w.f64(10)
        w.take(10 * 28)
        w.take(100)
    return out


def walk(data, part=False):
    w = Walk(data)
    w.blocks = []
    out = walk_header(w, part)
    top = {}
    w.objlist(top)
    for k in sorted(top):
        out.append("count %s %d" % (k, top[k]))
    defs = {}
    w.objlist(defs)
    inner = {}
    for number, label, n, c in w.blocks:
        out.append("block %d %s %d" % (number, label.hex(), n))
        for k, v in c.items():
            inner[k] = inner.get(k, 0) + v
    out.append("blocks %d" % len(w.blocks))
    for k in sorted(inner):
        out.append("blockcount %s %d" % (k, inner[k]))
    if not part and w.version >= 700:
        n = w.u32()
        for _ in range(n):
            name = w.string()
            size = w.u32()
            w.take(size)
            out.append("embedded %s %d" % (name.hex(), size))
    out.append("end %d" % (len(data) - w.p))
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    try:
        lines = walk(data, len(sys.argv) > 2 and sys.argv[2] == "part")
    except ValueError as e:
        print("error", e)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
