"""Independent reader of compound files for the platform tests.

Opens a compound file with olefile, refusing it on any defect olefile can
detect (strictest level), and prints one line per fact:
  stream <name escaped> <size> <sha256>
  meta <attribute> <value>          (summary information, texts as cp932)
  codepage <n>
Usage: cfb_judge.py FILE [meta]   (meta: also decode the summary information)
Exit status 0 when the file opened, 1 otherwise (the reason on stderr).
"""
import hashlib
import sys

import olefile


def esc(name):
    return "".join(c if 0x20 < ord(c) < 0x7F else "\\x%02x" % ord(c) for c in name)


def main(path, meta_wanted):
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_UNSURE)
    except Exception as exc:  # noqa: BLE001 - any refusal is the answer
        print("refused: %s" % exc, file=sys.stderr)
        return 1
    for entry in ole.listdir(streams=True, storages=False):
        name = "/".join(entry)
        data = ole.openstream(entry).read()
        print("stream %s %d %s" % (esc(name), len(data), hashlib.sha256(data).hexdigest()))
    if meta_wanted and ole.exists("\x05SummaryInformation"):
        props = ole.getproperties("\x05SummaryInformation", convert_time=False)
        if 1 in props:
            print("codepage %d" % props[1])
        meta = ole.get_metadata()
        for attr in ("title", "subject", "author", "keywords", "comments", "template",
                     "last_saved_by", "revision_number", "creating_application"):
            value = getattr(meta, attr)
            if isinstance(value, bytes):
                value = value.decode("cp932")
            print("meta %s %s" % (attr, value if value is not None else ""))
        for pid in (10, 11, 12, 13, 14, 15, 16):
            if pid in props:
                print("prop %d %d" % (pid, props[pid]))
    ole.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], len(sys.argv) > 2 and sys.argv[2] == "meta"))
