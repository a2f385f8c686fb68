"""Judges a cut bitmap against the picture it was cut from, reading both
with its own decoder.  Test-only.

Usage:
  bmp_crop_judge.py SOURCE.bmp CUT.bmp LEFT BOTTOM WIDTH HEIGHT
      prints "ok" when CUT is WIDTH x HEIGHT pixels at SOURCE's colour
      depth with SOURCE's palette and masks, the file size in its header is
      its length, and its pixel (x, y) (y from the bottom) is SOURCE's pixel
      (LEFT + x, BOTTOM + y); otherwise one line saying what differs.
"""
import struct
import sys


def decode(data):
    if data[:2] != b"BM":
        raise ValueError("no BM")
    size, offset = struct.unpack_from("<I", data, 2)[0], struct.unpack_from("<I", data, 10)[0]
    dib = struct.unpack_from("<I", data, 14)[0]
    if dib == 12:
        width, height, _planes, bpp = struct.unpack_from("<HHHH", data, 18)
        top_down = False
        compression = 0
    else:
        width, height, _planes, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
        top_down = height < 0
        height = abs(height)
    extra = data[14 + dib:offset]  # masks and palette
    stride = (width * bpp + 31) // 32 * 4
    rows = []
    for k in range(height):
        stored = height - 1 - k if top_down else k
        row = data[offset + stored * stride: offset + (stored + 1) * stride]
        values = []
        for x in range(width):
            if bpp < 8:
                bit = x * bpp
                byte = row[bit // 8]
                values.append((byte >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1))
            else:
                n = bpp // 8
                values.append(bytes(row[x * n:(x + 1) * n]))
        rows.append(values)  # rows[y][x], y from the bottom
    return {"size": size, "length": len(data), "width": width, "height": height, "bpp": bpp,
            "compression": compression, "extra": extra, "rows": rows, "top_down": top_down}


def main():
    source = decode(open(sys.argv[1], "rb").read())
    cut = decode(open(sys.argv[2], "rb").read())
    left, bottom, width, height = (int(v) for v in sys.argv[3:7])
    checks = [
        ("size field", cut["size"], cut["length"]),
        ("width", cut["width"], width),
        ("height", cut["height"], height),
        ("bpp", cut["bpp"], source["bpp"]),
        ("compression", cut["compression"], source["compression"]),
        ("palette and masks", cut["extra"], source["extra"]),
        ("row order", cut["top_down"], source["top_down"]),
    ]
    for name, got, want in checks:
        if got != want:
            print("%s: %r, expected %r" % (name, got, want))
            return 0
    for y in range(height):
        for x in range(width):
            got = cut["rows"][y][x]
            want = source["rows"][bottom + y][left + x]
            if got != want:
                print("pixel %d,%d: %r, expected %r" % (x, y, got, want))
                return 0
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
