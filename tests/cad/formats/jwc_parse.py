#!/usr/bin/env python3
"""An independent reader of the JWC drawings and the viewer (.nvd) files the
program writes, following the published record layouts.  It prints one line
per item so that tests can compare; any inconsistency (a record without its
line feed, a block running past the end, bytes left over) exits non-zero.

    jwc_parse.py jwc FILE
    jwc_parse.py nvd FILE
"""
import struct
import sys


def fail(msg):
    print("error " + msg)
    sys.exit(1)


class R:
    def __init__(self, data, at=0):
        self.d = data
        self.p = at

    def take(self, n):
        if self.p + n > len(self.d):
            fail("short at %d (+%d of %d)" % (self.p, n, len(self.d)))
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f(self):
        return struct.unpack("<f", self.take(4))[0]

    def cstr(self):
        n = self.u8()
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFF:
                n = self.u32()
        return self.take(n).decode("cp932")


def g(v):
    return "%.3f" % v


def zstr(b):
    return b.split(b"\0", 1)[0].decode("cp932", errors="replace").rstrip(" ")


def jwc(data):
    if len(data) < 1709:
        fail("shorter than the header")
    for k in range(4):
        if data[200 * k + 199] != 0x0A:
            fail("record %d without its line feed" % (k + 1))
    if data[800:1709] != bytes(909):
        fail("the gap is not zero")
    recs = [zstr(data[200 * k:200 * k + 199]) for k in range(4)]
    if not data.startswith(b"jw_cad(c)data"):
        fail("no drawing mark")
    floats = chr(data[22]) == "f"
    print("mark " + chr(data[22]))
    print("title " + zstr(data[40:72]))
    print("subject " + zstr(data[72:104]))
    f2 = recs[1].split(",")
    nl, nc, nt, np_ = (int(x) for x in f2[:4])
    print("counts %d %d %d %d" % (nl, nc, nt, np_))
    print("scale " + f2[9])
    print("layer %s paper %s" % (f2[10], f2[11]))
    print("fields2 %d" % len(f2))
    print("width " + (f2[30] if len(f2) >= 31 else "none"))
    print("tail2 " + ",".join(f2[12:]))
    f3 = recs[2].split(",")
    print("record3 " + ",".join(f3[:10]))
    print("tail3 " + ",".join(f3[10:]))
    f4 = recs[3].split(",")
    a, b = f4[0].split(":"), f4[1].split(":")
    start = (int(a[0], 16) << 16) | int(a[1], 16)
    end = (int(b[0], 16) << 16) | int(b[1], 16)
    print("pool %d %d" % (start, end))
    print("tail4 " + ",".join(f4[2:]))
    r = R(data, 1709)
    arrays = []
    for _ in range(4):
        arrays.append([r.u16() for _ in range(11)])
    print("kinds pens " + " ".join(str(v) for v in arrays[0][1:]))
    print("kinds widths " + " ".join(str(v) for v in arrays[1][1:]))
    print("kinds heights " + " ".join(str(v) for v in arrays[2][1:]))
    print("kinds spacings " + " ".join(str(v) for v in arrays[3][1:]))
    if floats:
        scales = [r.f() for _ in range(16)]
    else:
        scales = [r.i16() for _ in range(16)]
    print("scales " + ("float " if floats else "word ") + " ".join(g(s) for s in scales))
    flags = r.take(544)
    print("flags " + ("all-one" if flags == bytes([1]) * 544 else "own"))
    print("group-editable " + " ".join(str(v) for v in flags[0:16]))
    print("group-shown " + " ".join(str(v) for v in flags[272:288]))
    tail = r.take(16)
    if list(tail) != [16 * k for k in range(16)]:
        fail("the 16 marker bytes differ")
    for _ in range(nl):
        x1, y1, x2, y2 = r.f(), r.f(), r.f(), r.f()
        st, pen, layer = r.u8(), r.u8(), r.u8()
        r.take(3)
        print("line %s %s %s %s %d %d %d" % (g(x1), g(y1), g(x2), g(y2), st, pen, layer))
    for _ in range(nc):
        cx, cy, rad = r.f(), r.f(), r.f()
        flat = r.u16()
        s, e, t = r.u32(), r.u32(), r.u32()
        st, pen, layer = r.u8(), r.u8(), r.u8()
        r.take(3)
        print("circle %s %s %s %d %s %s %s %d %d %d" % (g(cx), g(cy), g(rad), flat, g(s / 65536.0),
                                                      g(e / 65536.0), g(t / 65536.0), st, pen, layer))
    texts = []
    for _ in range(nt):
        x1, y1, x2, y2 = r.f(), r.f(), r.f(), r.f()
        off = r.u32()
        kind, layer, fl = r.u8(), r.u8(), r.u8()
        r.take(1)
        texts.append((x1, y1, x2, y2, off, kind, layer, fl))
    pool = r.take(end - start)
    for i, (x1, y1, x2, y2, off, kind, layer, fl) in enumerate(texts):
        nxt = texts[i + 1][4] if i + 1 < len(texts) else end
        piece = pool[off - start:nxt - start]
        if not piece.endswith(b"\0"):
            fail("pool piece %d without its terminator" % i)
        print("text %s %s %s %s %d %d %d %d %s" % (g(x1), g(y1), g(x2), g(y2), off, kind, layer, fl,
                                                  piece[:-1].decode("cp932")))
    for _ in range(np_):
        x, y = r.f(), r.f()
        layer, pen = r.u8(), r.u8()
        r.take(2)
        print("point %s %s %d %d" % (g(x), g(y), layer, pen))
    for i in range(256):
        name = zstr(r.take(8))
        if name:
            print("layername %d %s" % (i, name))
    for i in range(16):
        name = zstr(r.take(16))
        if name:
            print("groupname %d %s" % (i, name))
    if r.p != len(data):
        fail("%d bytes left over" % (len(data) - r.p))
    print("size %d" % len(data))


def nvd(data):
    r = R(data)
    if r.take(6) != b"[Nuvo]":
        fail("no magic")
    version, pairs = r.u16(), r.u16()
    print("version %d pairs %d" % (version, pairs))
    for _ in range(pairs):
        k = r.cstr()
        v = r.cstr()
        print("prop %s=%s" % (k, v))
    print("paper %d" % r.i32())
    print("scale " + g(r.f()))
    print("frame " + " ".join(g(r.f()) for _ in range(4)))
    back = r.take(3)
    print("background %02x%02x%02x" % tuple(back))
    n = r.u16()
    print("palette %d" % n)
    pal = [r.take(3) for _ in range(n)]
    for i, c in enumerate(pal):
        print("pal %d %02x%02x%02x" % ((i,) + tuple(c)))
    colour = n != 1

    def head():
        layer = r.u8()
        c = r.u8() if colour else -1
        lt = r.u8()
        return "%d %d %d" % (layer, c, lt)

    nl = r.i32()
    print("lines %d" % nl)
    for _ in range(nl):
        h = head()
        print("line %s %s" % (h, " ".join(g(r.f()) for _ in range(4))))
    npl = r.i32()
    print("polylines %d" % npl)
    for _ in range(npl):
        h = head()
        k = r.i32()
        print("polyline %s %d %s" % (h, k, " ".join(g(r.f()) for _ in range(2 * k))))
    nc, ne = r.i32(), r.i32()
    print("circles %d ellipses %d" % (nc, ne))
    for _ in range(nc):
        h = head()
        print("circle %s %s" % (h, " ".join(g(r.f()) for _ in range(5))))
    for _ in range(ne):
        h = head()
        print("ellipse %s %s" % (h, " ".join(g(r.f()) for _ in range(6))))
    npt = r.i32()
    print("points %d" % npt)
    if npt > 0:
        print("pointsize " + g(r.f()))
        for _ in range(npt):
            layer = r.u8()
            c = r.u8() if colour else -1
            print("point %d %d %s %s" % (layer, c, g(r.f()), g(r.f())))
    nf = r.i32()
    print("fonts %d" % nf)
    for _ in range(nf):
        print("font %s %s %s %d" % (g(r.f()), g(r.f()), g(r.f()), r.u8()))
    npc = r.i32()
    print("pieces %d" % npc)
    for _ in range(npc):
        layer = r.u8()
        c = r.u8() if colour else -1
        font = r.u8()
        vals = " ".join(g(r.f()) for _ in range(4))
        print("piece %d %d %d %s %s" % (layer, c, font, vals, r.cstr()))
    print("extents " + " ".join(g(r.f()) for _ in range(4)))
    for i in range(16):
        name = r.cstr()
        scale = r.f()
        fl = r.u8()
        print("group %d %s %s %d" % (i, name, g(scale), fl))
    for i in range(256):
        name = r.cstr()
        fl = r.u8()
        if fl or name:
            print("layer %d %s %d" % (i, name, fl))
    if r.p != len(data):
        fail("%d bytes left over" % (len(data) - r.p))
    print("end")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as fh:
        data = fh.read()
    {"jwc": jwc, "nvd": nvd}[kind](data)


if __name__ == "__main__":
    main()
