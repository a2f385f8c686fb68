"""The peer of the text-tally benchmark: the same texts (one a line,
CP932) counted by collections.Counter and sorted case-insensitively.
Prints the seconds the counting and sorting took, without the
interpreter's start, and the number of distinct texts."""
import collections
import sys
import time


def main(path):
    with open(path, "rb") as f:
        texts = f.read().split(b"\n")[:-1]
    t0 = time.perf_counter()
    counts = collections.Counter(t for t in texts if b"\r" not in t)
    rows = sorted(counts.items(), key=lambda kv: kv[0].lower())
    seconds = time.perf_counter() - t0
    print("%.6f %d" % (seconds, len(rows)))


main(sys.argv[1])
