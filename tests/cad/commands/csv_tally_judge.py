"""Reads a tally file (CP932, CR LF) with Python's csv module and writes,
for each row after the header line, its field count and its fields
(UTF-8, one row a line, fields joined by a tab)."""
import csv
import sys

with open(sys.argv[1], encoding="cp932", newline="") as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for row in rows[1:]:
        out.write("%d\t%s\n" % (len(row), "\t".join(row)))
