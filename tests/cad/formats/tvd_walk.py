"""Independent walker of the drawing program's own files (.tvd).

Opens the compound file with olefile at its strictest, lists the streams,
decodes the summary information as cp932 and walks the "Contents" stream
record by record from the published layout, printing one line per fact:
  stream <name> <size>
  meta <attribute> <value>
  header <magic> <generation> <minor> <b10> <b11>
  settings paper=<n> scale=<g> current=<g> unit=<n>
  settings extended-colours <40 colours, hex>
  settings widths <mm>/<dots> of width indexes 1..16
  count <table> <n>
  subfig <i> <name> <mode> <index> <x> <y> <angle> <scale>
  group <i> <name or -> <link text or ->
  part <i> <path or -> <link text or ->
  line <i> <subfig> <link> <layer> <type> <width> <colour> <x1> <y1> <x2> <y2>
  text <i> <subfig> <link> <text hex or ->
  hatch <i> <first element> <element count>
  end <bytes left>
Usage: tvd_walk.py FILE
Exit status 0 when the file was walked to its end, 1 otherwise.
"""
import struct
import sys

import olefile


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("short at %d (+%d)" % (self.pos, n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f64(self):
        return struct.unpack("<d", self.take(8))[0]

    def count(self):
        n = self.i32()
        if n < 0:
            raise ValueError("negative count at %d" % (self.pos - 4))
        return n

    def string(self):
        """None for a null string, else the bytes before the NUL."""
        n = self.i32()
        if n == 0:
            return None
        b = self.take(n)
        if b[-1] != 0:
            raise ValueError("string without NUL at %d" % self.pos)
        return b[:b.index(0)]


def show(b):
    return "-" if b is None else b.decode("cp932")


def head_a(r):
    subfig, link = r.i32(), r.i32()
    layer, ltype, width, colour = r.u8(), r.u8(), r.u8(), r.u8()
    return subfig, link, layer, ltype, width, colour


def head_b(r):
    subfig, link = r.i32(), r.i32()
    layer, colour = r.u8(), r.u8()
    return subfig, link, layer, colour


def points(r):
    n = r.count()
    r.take(16 * n)
    return n


def text_part(r):
    r.take(3 + 24)
    return r.string()


def walk(data, out):
    r = Reader(data)
    magic = r.take(8)
    gen, minor, b10, b11 = r.u8(), r.u8(), r.u8(), r.u8()
    out("header %s %d %d %d %d" % (magic.decode("ascii", "replace"), gen, minor, b10, b11))
    s = Reader(r.take(2146))
    paper, scale, current, _dec, unit = s.i32(), s.f64(), s.f64(), s.i32(), s.i32()
    out("settings paper=%d scale=%g current=%g unit=%d" % (paper, scale, current, unit))
    # The 40 extended colours follow the figure-attribute items (offset
    # 298); the widths of indexes 1..16 (mm, dots) end before the 320 bytes
    # of print settings, after the 14 line types of 84 bytes.
    s.pos = 298
    colours = [struct.unpack("<I", s.take(4))[0] for _ in range(40)]
    out("settings extended-colours %s" % " ".join("%08x" % c for c in colours))
    s.pos = 298 + 160 + 14 * 84
    widths = []
    for _ in range(16):
        mm = s.f64()
        widths.append("%g/%d" % (mm, s.i32()))
    out("settings widths %s" % " ".join(widths))

    cur, n = r.i32(), r.count()
    out("count subfigs %d" % n)
    out("current-subfig %d" % cur)
    for i in range(1, n):
        name = r.string()
        mode, index = r.u8(), r.i32()
        x, y, angle, sc = r.f64(), r.f64(), r.f64(), r.f64()
        out("subfig %d %s %d %d %g %g %g %g" % (i, show(name), mode, index, x, y, angle, sc))
    r.i32()
    r.take(16 * 30)
    out("write-layer %d" % r.i32())
    long_names = 0
    for _ in range(256):
        r.take(18)
        if r.string() is not None:
            long_names += 1
    out("long-names %d" % long_names)
    r.i32()

    n = r.count()
    out("count parts %d" % n)
    for i in range(n):
        path, link = r.string(), r.string()
        r.take(40 + 4)
        out("part %d %s %s" % (i, show(path), show(link)))
    n = r.count()
    out("count groups %d" % n)
    for i in range(n):
        name, link = r.string(), r.string()
        out("group %d %s %s" % (i, show(name), show(link)))
    n = r.count()
    out("count scale-areas %d" % n)
    for i in range(n):
        r.take(88)
        if minor == 2:
            out("scale-area %d subfig %d" % (i, r.i32()))
    r.i32()
    n = r.count()
    out("count text-formats %d" % n)
    for i in range(n):
        out("text-format %d number %d" % (i, r.i32()))
        r.take(85)

    n = r.count()
    out("count lines %d" % n)
    for i in range(n):
        h = head_a(r)
        xy = struct.unpack("<4d", r.take(32))
        out("line %d %d %d %d %d %d %d %g %g %g %g" % ((i,) + h + xy))
    n = r.count()
    out("count polylines %d" % n)
    for i in range(n):
        head_a(r)
        out("polyline %d points %d" % (i, points(r)))
    for table, size in (("circles", 52), ("ellipses", 68)):
        n = r.count()
        out("count %s %d" % (table, n))
        r.take(size * n)
    n = r.count()
    out("count points %d" % n)
    r.take(43 * n)
    n = r.count()
    out("count texts %d" % n)
    for i in range(n):
        subfig, link, _layer, _colour = head_b(r)
        r.take(4 + 32)
        t = r.string()
        out("text %d %d %d %s" % (i, subfig, link, "-" if t is None else t.hex()))
    for table, tail in (("dims", 32), ("angdims", 40)):
        n = r.count()
        out("count %s %d" % (table, n))
        for _ in range(n):
            head_a(r)
            r.take(2 * 77 + 2)
            r.string(), r.string(), r.string()
            r.take(3 + 24 + tail)
    for table, tail in (("leaders", 0), ("balloons", 40)):
        n = r.count()
        out("count %s %d" % (table, n))
        for _ in range(n):
            head_a(r)
            points(r)
            r.take(2 + 8)
            text_part(r)
            r.take(tail)
    n = r.count()
    out("count hatches %d" % n)
    for i in range(n):
        head_a(r)
        r.take(2 + 40)
        first, cnt = r.i32(), r.i32()
        out("hatch %d %d %d" % (i, first, cnt))
    n = r.count()
    out("count hatch-elements %d" % n)
    r.take(18 * n)
    n = r.count()
    out("count curves %d" % n)
    for i in range(n):
        head_a(r)
        r.take(2 + 4)
        out("curve %d points %d" % (i, points(r)))
    out("count ole-items %d" % r.count())
    out("end %d" % (len(data) - r.pos))


def main(path):
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_UNSURE)
    except Exception as exc:  # noqa: BLE001 - any refusal is the answer
        print("refused: %s" % exc, file=sys.stderr)
        return 1
    lines = []
    for entry in ole.listdir(streams=True, storages=True):
        name = "/".join(entry)
        size = ole.get_size(name) if ole.get_type(name) == olefile.STGTY_STREAM else 0
        lines.append("stream %s %d" % (name.replace("\x05", "\\x05"), size))
    if ole.exists("\x05SummaryInformation"):
        props = ole.getproperties("\x05SummaryInformation", convert_time=False)
        lines.append("codepage %d" % props.get(1, 0))
        meta = ole.get_metadata()
        for attr in ("title", "subject", "author", "creating_application"):
            value = getattr(meta, attr)
            if isinstance(value, bytes):
                value = value.decode("cp932")
            lines.append("meta %s %s" % (attr, value if value is not None else ""))
    try:
        walk(ole.openstream("Contents").read(), lines.append)
    except Exception as exc:  # noqa: BLE001
        print("\n".join(lines))
        print("walk failed: %s" % exc, file=sys.stderr)
        return 1
    ole.close()
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
