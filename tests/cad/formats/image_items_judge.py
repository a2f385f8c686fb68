"""Prints what a drawing file holds for its placed pictures, read with
olefile: the stream names, the Contents header, the last int32 of Contents
(the embedded item count) and the ImageItems count and byte lengths."""
import struct
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
print("streams", " ".join(sorted("/".join(e) for e in ole.listdir())))
contents = ole.openstream("Contents").read()
print("header", contents[:8].decode("ascii"), *contents[8:12])
print("section22", struct.unpack("<i", contents[-4:])[0])
if ole.exists("ImageItems"):
    data = ole.openstream("ImageItems").read()
    (count,) = struct.unpack_from("<I", data, 0)
    pos = 4
    out = []
    for _ in range(count):
        tag, length = struct.unpack_from("<II", data, pos)
        pos += 8
        out.append("%d:%d" % (tag, length))
        pos += length + 48 + 16 + 4 + 4
        if contents[9] != 0:
            pos += 2
    print("items", count, " ".join(out), "end", pos == len(data))
