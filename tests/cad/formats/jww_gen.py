"""Writes Jw_cad test drawings (.jww) and parts (.jws) from the published
layout, for the reader's tests and benchmark.  Test-only.

Usage:
  jww_gen.py cases OUTDIR
      writes the fixed cases below into OUTDIR (see CASES)
  jww_gen.py repeat SOURCE.jww COUNT OUT.jww
      writes a drawing with SOURCE's header whose top-level list repeats
      SOURCE's records until it holds COUNT of them
"""
import gzip
import math
import os
import struct
import sys


class Writer:
    """The class library's archive, storing: numbers, strings, counts and
    object tags with one running index for classes and objects."""

    def __init__(self, version, wide=False, big_tags=False, big_counts=False):
        self.b = bytearray()
        self.version = version
        self.wide = wide
        self.big_tags = big_tags
        self.big_counts = big_counts
        self.index = 1
        self.classes = {}

    def raw(self, data):
        self.b += data

    def u8(self, v):
        self.b += struct.pack("<B", v)

    def u16(self, v):
        self.b += struct.pack("<H", v)

    def u32(self, v):
        self.b += struct.pack("<I", v & 0xFFFFFFFF)

    def i32(self, v):
        self.b += struct.pack("<i", v)

    def f64(self, *vs):
        for v in vs:
            self.b += struct.pack("<d", v)

    def zeros(self, n):
        self.b += bytes(n)

    def length(self, n):
        if n < 0xFF:
            self.u8(n)
        elif n < 0xFFFE:
            self.u8(0xFF)
            self.u16(n)
        else:
            self.u8(0xFF)
            self.u16(0xFFFF)
            self.u32(n)

    def string(self, text):
        """text: str (written as CP932, or UTF-16 in the wide form)."""
        if self.wide:
            data = text.encode("utf-16-le")
            self.u8(0xFF)
            self.u16(0xFFFE)
            self.length(len(data) // 2)
            self.raw(data)
        else:
            data = text.encode("cp932")
            self.length(len(data))
            self.raw(data)

    def count(self, n):
        if n >= 0xFFFF or self.big_counts:
            self.u16(0xFFFF)
            self.u32(n)
        else:
            self.u16(n)

    def new_object(self, cls):
        """Writes the tag of a new object of class cls; returns its index."""
        if cls in self.classes:
            idx = self.classes[cls]
            if idx < 0x7FFF and not self.big_tags:
                self.u16(0x8000 | idx)
            else:
                self.u16(0x7FFF)
                self.u32(0x80000000 | idx)
        else:
            self.u16(0xFFFF)
            self.u16(0)  # schema
            self.u16(len(cls))
            self.raw(cls.encode("ascii"))
            self.classes[cls] = self.index
            self.index += 1
        idx = self.index
        self.index += 1
        return idx

    def ref(self, idx):
        if idx < 0x7FFF and not self.big_tags:
            self.u16(idx)
        else:
            self.u16(0x7FFF)
            self.u32(idx)


# -- records -----------------------------------------------------------------

def common(w, style=1, colour=2, width=35, layer=3, group=1, flags=0, attr=0):
    w.u32(attr)
    w.u8(style)
    w.u16(colour)
    if w.version >= 351:
        w.u16(width)
    w.u16(layer)
    w.u16(group)
    w.u16(flags)


def sen(w, x1, y1, x2, y2, **c):
    common(w, **c)
    w.f64(x1, y1, x2, y2)


def enko(w, cx, cy, r, start, sweep, tilt, flat, full, **c):
    common(w, **c)
    w.f64(cx, cy, r, start, sweep, tilt, flat)
    w.u32(full)


def ten(w, x, y, temp=0, code=None, angle=0.0, scale=1.0, **c):
    if code is not None:
        c["style"] = 100
    common(w, **c)
    w.f64(x, y)
    w.u32(temp)
    if code is not None:
        w.i32(code)
        w.f64(angle, scale)


def moji(w, x1, y1, x2, y2, kind, sx, sy, sp, ang, font, text, **c):
    common(w, **c)
    w.f64(x1, y1, x2, y2)
    w.u32(kind)
    w.f64(sx, sy, sp, ang)
    w.string(font)
    w.string(text)


def sunpou(w, arrows=False, **c):
    """arrows: the two end points carry arrow code 1 (pointing outwards)."""
    common(w, **c)
    sen(w, 0, -10, 100, -10)
    moji(w, 40, -9, 60, -9, 1, 2.5, 2.5, 0, 0, "MS Gothic", "100")
    if w.version >= 420:
        w.u16(1)
        sen(w, 0, 0, 0, -12)
        sen(w, 100, 0, 100, -12)
        if arrows:
            ten(w, 0.0, -10.0, code=1, angle=math.pi, scale=1.0)
            ten(w, 100.0, -10.0, code=1, angle=0.0, scale=1.0)
            for i in range(2, 4):
                ten(w, i * 10.0, -10.0)
        else:
            for i in range(4):
                ten(w, i * 10.0, -10.0)


def solid(w, pts, rgb=None, **c):
    if rgb is not None:
        c["colour"] = 10
    common(w, **c)
    w.f64(*pts)
    if rgb is not None:
        w.u32(rgb)


def block_ref(w, x, y, sx, sy, ang, number, **c):
    common(w, **c)
    w.f64(x, y, sx, sy, ang)
    w.u32(number)


def block_def(w, number, name, body, **c):
    """body(w) writes the definition's object list."""
    common(w, **c)
    w.u32(number)
    w.u32(1)  # referenced
    w.u32(0x5F000000)  # time stamp
    w.string(name)
    body(w)


# -- header ------------------------------------------------------------------

PEN_RGB = [0x000000, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
           0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x808080]


def drawing_header(w, memo="", paper=3, layer_names=None, group_names=None, write_group=2):
    w.string(memo)
    w.u32(paper)
    w.u32(write_group)
    for g in range(16):
        w.u32(3 if g != 5 else 0)  # group state
        w.u32(g % 16)  # write layer
        w.f64(float(10 * (g + 1)))  # scale
        w.u32(0)
        for l in range(16):
            w.u32(2 if l != 7 else 1)
            w.u32(1 if l == 4 else 0)
    w.zeros(84)
    w.zeros(72)
    layer_names = layer_names or {}
    for i in range(256):
        w.string(layer_names.get(i, ""))
    group_names = group_names or {}
    for i in range(16):
        w.string(group_names.get(i, ""))
    w.zeros(28)
    if w.version > 230:
        w.zeros(16)
    w.zeros(52)
    w.zeros(96 if w.version < 300 else 280)
    w.zeros(88)
    for i in range(10):
        w.u32(PEN_RGB[i])
        w.u32(i + 1)
    w.zeros(596)
    if w.version >= 420:
        for i in range(257):
            w.u32(0x010203 * (i % 80))
            w.u32(13 + i)
        for i in range(257):
            w.string("c%d" % i if i < 3 else "")
            w.zeros(16)
        w.zeros(33 * 16)
        for j in range(33):
            w.string("lt%d" % j)
            n = 2 if j == 2 else 0
            w.u32(n)
            w.f64(*([3.0, 1.5] + [0.0] * 8))
    for k in range(10):
        w.f64(float(k + 1), float(k + 2), 0.5)
        w.u32(k)
    w.zeros(100)


def part_header(w, ref=(12.5, -7.5), scales=None):
    scales = scales or [50.0 if g == 0 else 100.0 for g in range(16)]
    w.f64(*ref)
    w.f64(*scales)
    w.zeros(104)


# -- whole files -------------------------------------------------------------

def full_drawing(version, big=False, embedded=None, part=False, names=True, block_self=False,
                 text="abc", dim_arrows=False):
    """A drawing (or part) holding every record class; embedded: list of
    (stored name, bytes) written after the lists (version 700 drawings)."""
    wide = version >= 700
    w = Writer(version, wide=wide, big_tags=big, big_counts=big)
    w.raw(b"JwsData." if part else b"JwwData.")
    if part:
        w.zeros(192)
    w.u32(version)
    if part:
        part_header(w)
    else:
        layer_names = {17: "ABCDEFGHIJ", 18: "平面図"} if names else {}
        drawing_header(w, memo="表題\r\n件名", paper=8, layer_names=layer_names,
                       group_names={1: "一階"} if names else {})
    # top-level list: 12 elements
    w.count(12)
    line_idx = w.new_object("CDataSen")
    sen(w, 0, 0, 100, 50)
    w.new_object("CDataEnko")
    enko(w, 10, 20, 5, 0, 2 * math.pi, 0, 1, 1, style=2, colour=3)
    w.new_object("CDataEnko")
    enko(w, 0, 0, 10, math.radians(30), math.radians(-90), 0, 1, 0, colour=103, width=0)
    w.new_object("CDataTen")
    ten(w, 5, 5)
    w.new_object("CDataTen")
    ten(w, 6, 6, code=-4, angle=math.pi / 2, scale=2.0)
    w.new_object("CDataMoji")
    moji(w, 0, 100, 30, 100, 30003, 3.0, 4.0, 0.5, 0.0, "ＭＳ ゴシック", text, flags=0x20)
    w.new_object("CDataSunpou")
    sunpou(w, arrows=dim_arrows)
    w.new_object("CDataSolid")
    solid(w, [0, 10, 0, 0, 10, 0, 10, 10])  # a square, corners in outline order
    w.new_object("CDataSolid")
    solid(w, [1, 1, 5, 5, 5, 5, 1, 1], rgb=0x123456)  # corners 1 = 4, 2 = 3: a line
    w.ref(line_idx)
    w.new_object("CDataBlock")
    block_ref(w, 200, 100, 2, 2, math.pi, 7)
    w.u16(0)  # a null element
    # block definitions
    w.count(1)
    list_idx = w.new_object("CDataList")

    def body(w):
        w.count(3 if block_self else 2)
        w.new_object("CDataSen")
        sen(w, 0, 0, 1, 1)
        w.new_object("CDataEnko")
        enko(w, 0, 0, 1, 0, math.pi, 0, 0.5, 0)
        if block_self:
            w.ref(list_idx)  # the definition itself, named inside its own list

    block_def(w, 7, "部品A", body)
    if version >= 700 and not part:
        files = embedded or []
        w.u32(len(files))
        for name, data in files:
            w.string(name)
            w.u32(len(data))
            w.raw(data)
    return bytes(w.b)


def self_block(version=600):
    """A block definition whose list references its own number."""
    w = Writer(version)
    w.raw(b"JwwData.")
    w.u32(version)
    drawing_header(w)
    w.count(1)
    w.new_object("CDataBlock")
    block_ref(w, 0, 0, 1, 1, 0, 5)
    w.count(1)
    w.new_object("CDataList")

    def body(w):
        w.count(2)
        w.new_object("CDataSen")
        sen(w, 0, 0, 1, 1)
        w.new_object("CDataBlock")
        block_ref(w, 1, 1, 1, 1, 0, 5)

    block_def(w, 5, "self", body)
    return bytes(w.b)


def block_chain(depth, fan, version=600):
    """Definitions 1..depth, each naming the one below it fan times; the
    drawing places the top one."""
    w = Writer(version)
    w.raw(b"JwwData.")
    w.u32(version)
    drawing_header(w)
    w.count(1)
    w.new_object("CDataBlock")
    block_ref(w, 0, 0, 1, 1, 0, depth)
    w.count(depth)
    for number in range(1, depth + 1):
        w.new_object("CDataList")

        def body(w, number=number):
            w.count(1 + (fan if number > 1 else 0))
            w.new_object("CDataSen")
            sen(w, 0, 0, number, 1)
            if number > 1:
                for _ in range(fan):
                    w.new_object("CDataBlock")
                    block_ref(w, 1, 0, 1, 1, 0, number - 1)

        block_def(w, number, "b%d" % number, body)
    return bytes(w.b)


def huge_count(version=600):
    w = Writer(version)
    w.raw(b"JwwData.")
    w.u32(version)
    drawing_header(w)
    w.u16(0xFFFF)
    w.u32(0x7FFFFFFF)
    w.new_object("CDataSen")
    sen(w, 0, 0, 1, 1)
    return bytes(w.b)


def wall(x0, y0, x1, y1):
    """A wall's solid as Jw_cad stores it: its corners in outline order,
    starting at the upper left and going down."""
    return [x0, y1, x0, y0, x1, y0, x1, y1]


def triangle(a, b, c):
    """A triangle's solid as Jw_cad stores it: the third corner repeated."""
    return [*a, *b, *c, *c]


# The solids of walls_drawing, in drawing units around the paper's centre
# (a part: around its reference point): (kind, corners, where).  The block
# is placed at WALL_BLOCK_AT; its wall's corners are given in the block.
WALLS = [wall(-100, -60, -88, 60), wall(-88, 48, 60, 60), wall(48, -60, 60, 48)]
WALL_TRIANGLE = triangle((0, -40), (40, -40), (40, -10))
WALL_BLOCK_AT = (-60, -50)
WALL_IN_BLOCK = wall(0, 0, 10, 40)


def walls_drawing(version=700, part=False):
    """A plan's walls as Jw_cad writes them: three wall solids, a triangle,
    a line, and a block holding a wall placed once."""
    w = Writer(version, wide=version >= 700)
    w.raw(b"JwsData." if part else b"JwwData.")
    if part:
        w.zeros(192)
    w.u32(version)
    if part:
        part_header(w, ref=(0.0, 0.0))
    else:
        drawing_header(w)
    w.count(len(WALLS) + 3)
    for pts in WALLS:
        w.new_object("CDataSolid")
        solid(w, pts, colour=2)
    w.new_object("CDataSolid")
    solid(w, WALL_TRIANGLE, colour=2)
    w.new_object("CDataSen")
    sen(w, -100, -70, 60, -70)
    w.new_object("CDataBlock")
    block_ref(w, WALL_BLOCK_AT[0], WALL_BLOCK_AT[1], 1, 1, 0, 3)
    w.count(1)
    w.new_object("CDataList")

    def body(w):
        w.count(1)
        w.new_object("CDataSolid")
        solid(w, WALL_IN_BLOCK, colour=2)

    block_def(w, 3, "wall", body)
    if version >= 700 and not part:
        w.u32(0)  # no embedded files
    return bytes(w.b)


def versioned_only(version):
    w = Writer(version)
    w.raw(b"JwwData.")
    w.u32(version)
    w.zeros(64)
    return bytes(w.b)


# -- bitmaps and drawings that place them ----------------------------------------

def bmp_pixel(x, y, bpp):
    """The value of pixel (x, y), y counted from the bottom: a palette index
    for 8 bits and less, an (r, g, b) triple above."""
    if bpp <= 8:
        return (x * 3 + y * 5 + 1) % (1 << bpp)
    return ((x * 30) & 0xFF, (y * 60) & 0xFF, (x * 7 + y * 11) & 0xFF)


def bmp(width, height, bpp, top_down=False, masks=False, core=False):
    """An uncompressed Windows bitmap of bmp_pixel values."""
    palette = b""
    if bpp <= 8:
        for i in range(1 << bpp):
            palette += bytes(((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 13) & 0xFF)) + (b"" if core else b"\0")
    stride = (width * bpp + 31) // 32 * 4
    rows = []
    for y in range(height):
        bits = 0
        nbits = 0
        row = bytearray()
        for x in range(width):
            v = bmp_pixel(x, y, bpp)
            if bpp <= 8:
                bits = (bits << bpp) | v
                nbits += bpp
                while nbits >= 8:
                    row.append((bits >> (nbits - 8)) & 0xFF)
                    nbits -= 8
            elif bpp == 16:
                r, g, b = v
                row += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
            elif bpp == 24:
                r, g, b = v
                row += bytes((b, g, r))
            else:
                r, g, b = v
                row += bytes((b, g, r, 0x80))
        if nbits:
            row.append((bits << (8 - nbits)) & 0xFF)
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    if top_down:
        rows.reverse()
    data = b"".join(rows)
    if core:
        dib = struct.pack("<IHHHH", 12, width, height, 1, bpp)
    else:
        compression = 3 if masks else 0
        dib = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bpp,
                          compression, len(data), 2835, 2835, 0, 0)
        if masks:
            dib += struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    offset = 14 + len(dib) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    return head + dib + palette + data


BMP_CASES = {
    "crop1.bmp": lambda: bmp(21, 5, 1),
    "crop4.bmp": lambda: bmp(13, 6, 4),
    "crop8.bmp": lambda: bmp(9, 7, 8),
    "crop8core.bmp": lambda: bmp(9, 7, 8, core=True),
    "crop16.bmp": lambda: bmp(7, 5, 16),
    "crop24.bmp": lambda: bmp(8, 4, 24),
    "crop24down.bmp": lambda: bmp(8, 4, 24, top_down=True),
    "crop32masks.bmp": lambda: bmp(6, 6, 32, masks=True),
}

IMAGE_PIC = lambda: bmp(8, 4, 24)  # noqa: E731
IMAGE_SMALL = lambda: bmp(3, 3, 8)  # noqa: E731


def image_drawing():
    """A version 700 drawing whose texts place embedded bitmaps: a whole
    picture, part of it, one whose name ends in the byte of a backslash,
    one inside a block, and texts that place nothing (a missing file, a
    picture of another kind, a turned one)."""
    w = Writer(700, wide=True)
    w.raw(b"JwwData.")
    w.u32(700)
    drawing_header(w, paper=3)
    texts = [
        (10, 20, "^@BM%temp%pic.bmp,40,30"),
        (-50, -60, "^@BM%temp%\\pic.bmp,40,20,0.25,0,0.5"),
        (0, 0, "^@BM%temp%ソ表.bmp,12"),
        (5, 5, "^@BM%temp%missing.bmp,10,10"),
        (6, 6, "^@BM%temp%pic.png,10,10"),
        (7, 7, "^@BM%temp%pic.bmp,10,10,0,0,1,30"),
    ]
    w.count(2 + len(texts))
    w.new_object("CDataSen")
    sen(w, 0, 0, 100, 50)
    for x, y, text in texts:
        w.new_object("CDataMoji")
        moji(w, x, y, x + 10, y, 1, 2.5, 2.5, 0, 0, "MS Gothic", text)
    w.new_object("CDataBlock")
    block_ref(w, 100, 50, 1, 1, 0, 3)
    w.count(1)
    w.new_object("CDataList")

    def body(w):
        w.count(1)
        w.new_object("CDataMoji")
        moji(w, 1, 2, 11, 2, 1, 2.5, 2.5, 0, 0, "MS Gothic", "^@BM%temp%pic.bmp,16,8")

    block_def(w, 3, "画像", body)
    files = [("C:\\jw\\pic.bmp.gz", gzip.compress(IMAGE_PIC(), mtime=0)),
             ("C:\\図面\\ソ表.bmp", IMAGE_SMALL())]
    w.u32(len(files))
    for name, data in files:
        w.string(name)
        w.u32(len(data))
        w.raw(data)
    return bytes(w.b)


EMBEDDED_SMALL = bytes(range(256)) * 3 + b"tail"  # 772 bytes
EMBEDDED_PLAIN = bytes((i * 7) & 0xFF for i in range(40000))


def embedded_files():
    return [("C:\\jw\\img\\small.bmp", EMBEDDED_SMALL),
            ("pic.bmp.gz", gzip.compress(EMBEDDED_PLAIN, mtime=0)),
            ("..\\..\\escape.bin", b"xyz"),
            ("C:\\図面\\ソ表.bmp", b"trail")]  # both characters end in the byte 0x5C


CASES = {
    "v230.jww": lambda: full_drawing(230),
    "v300.jww": lambda: full_drawing(300),
    "v351.jww": lambda: full_drawing(351),
    "v420.jww": lambda: full_drawing(420),
    "v600.jww": lambda: full_drawing(600),
    "v600big.jww": lambda: full_drawing(600, big=True),
    "v700.jww": lambda: full_drawing(700, embedded=embedded_files(), text="añb😀"),
    "v700bomb.jww": lambda: full_drawing(
        700, embedded=[("bomb.gz", gzip.compress(bytes(300000), mtime=0)),
                       ("after.bmp", b"later")]),
    "v700cut.jww": lambda: full_drawing(700, embedded=embedded_files())[:-2],
    "v250.jww": lambda: versioned_only(250),
    "v701.jww": lambda: versioned_only(701),
    "part600.jws": lambda: full_drawing(600, part=True),
    "part700.jws": lambda: full_drawing(700, part=True),
    "partarrows.jws": lambda: full_drawing(600, part=True, dim_arrows=True),
    "selfref.jww": lambda: full_drawing(600, block_self=True),
    "selfblock.jww": lambda: self_block(),
    "hugecount.jww": lambda: huge_count(),
    "chain20.jww": lambda: block_chain(20, 1),
    "deepchain.jww": lambda: block_chain(1200, 1),
    "fanbomb.jww": lambda: block_chain(30, 10),
    "image700.jww": image_drawing,
    "walls.jww": lambda: walls_drawing(),
    "walls.jws": lambda: walls_drawing(600, part=True),
    "pic.bmp": IMAGE_PIC,
}
CASES.update(BMP_CASES)


# -- repeating a real file's records -------------------------------------------

def split_top_level(data):
    """Returns (bytes before the top-level list, [(class, body bytes)]) of a
    drawing whose top-level list holds new objects only."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import jww_walk
    w = jww_walk.Walk(data)
    w.blocks = []
    spans = []
    w.spans = spans
    jww_walk.walk_header(w, False)
    head = data[:w.p]
    n = w.count()
    for _ in range(n):
        w.obj({}, spans)
    return head, spans


def repeat(source, count, out):
    data = open(source, "rb").read()
    head, spans = split_top_level(data)
    version = struct.unpack("<I", data[8:12])[0]
    w = Writer(version)
    w.raw(head)
    w.count(count)
    bodies = [s for s in spans if s[0] != "CDataList"]
    for i in range(count):
        cls, body = bodies[i % len(bodies)]
        w.new_object(cls)
        w.raw(body)
    w.count(0)
    if version >= 700:
        w.u32(0)
    with open(out, "wb") as f:
        f.write(w.b)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "cases":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, make in CASES.items():
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(make())
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "repeat":
        repeat(sys.argv[2], int(sys.argv[3]), sys.argv[4])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
