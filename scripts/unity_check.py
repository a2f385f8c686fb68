#!/usr/bin/env python3
"""Finds the sources that cannot share a unity unit and records them.

Builds the tree (build/ or the folder given) with `ninja -k 0`, reads the
compiler's errors of every failed unity unit, and adds to
cmake/unity_apart.txt each pair of sources of one unit where one defines a
file-local name the other defines too (the error in one source, the note
"previously defined here" or the other candidate in the other).  A source
whose errors name no other source of its unit is recorded alone, to be
compiled on its own.  The build then configures itself again (the list is a
configure dependency) and the next round goes on from there, until a round
adds nothing.  Before the first round, a scan with universal-ctags pairs
the sources of one target that define the same name at namespace scope
(file-local or not, macros included), which finds most pairs at once.

    scripts/unity_check.py [build folder] [jobs]
"""
import collections
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APART = os.path.join(ROOT, "cmake", "unity_apart.txt")

STEP = re.compile(r"^\[\d+/\d+\] ")
DIAG = re.compile(r"^(\S+?):(\d+)(?::\d+)?: (error|note|warning)")


def members(unit):
    with open(unit, encoding="utf-8") as f:
        return [m.group(1) for m in re.finditer(r'#include "([^"]+)"', f.read())]


def member_of(path, names):
    path = path.replace("\\", "/")
    for n in names:
        if path.endswith("/" + n) or path == n:
            return n
    return None


def failed_blocks(log):
    """(unit path, lines of its compiler output) of every failed unity unit."""
    blocks = []
    cur = None
    for line in log.splitlines():
        if line.startswith("FAILED: "):
            cur = None
            out = line[len("FAILED: "):].strip()
            if "_unity/unity_" in out:
                cur = (out, [])
                blocks.append(cur)
        elif STEP.match(line) or line.startswith("ninja: "):
            cur = None
        elif cur is not None:
            cur[1].append(line)
    return blocks


def pairs_of(block, build):
    out, lines = block
    # <dir>/CMakeFiles/<target>.dir/<target>_unity/unity_N.cpp.o
    m = re.match(r"(.*)/CMakeFiles/[^/]+\.dir/(.+_unity/unity_\d+\.cpp)\.o$", out)
    if not m:
        return set(), set()
    unit = os.path.join(build, m.group(1), m.group(2))
    names = members(unit)
    pairs, alone, culprits = set(), set(), set()
    current = None      # the member whose error is being read
    chain = None        # the member named by the last "In file included from"
    for line in lines:
        inc = re.match(r"^(?:In file included from|\s+from) (\S+?):\d+[:,]", line)
        if inc:
            who = member_of(inc.group(1), names)
            if who:
                chain = who
            continue
        d = DIAG.match(line)
        if not d:
            continue
        path, kind = d.group(1), d.group(3)
        who = member_of(path, names)
        if kind == "error":
            current = who or chain
            if current:
                culprits.add(current)
        elif kind == "note" and current and who and who != current:
            pairs.add(tuple(sorted((current, who))))
        chain = None
    paired = {p for pair in pairs for p in pair}
    for c in culprits:
        if c not in paired:
            alone.add(c)
    return pairs, alone


SKIP = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE",
        "INSTANTIATE_TEST_SUITE_P", "main"}
KINDS = {"function", "variable", "struct", "class", "typedef", "enum", "union", "macro",
         "alias"}


def scope_names(path):
    """Names a source defines at namespace scope, with their named namespaces."""
    run = subprocess.run(["ctags-universal", "--output-format=json", "--languages=C++",
                          "--language-force=C++", "--fields=+ZsF", "-f", "-", path],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    names = set()
    for line in run.stdout.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if tag.get("kind") not in KINDS or tag.get("name") in SKIP:
            continue
        if tag.get("scopeKind") not in (None, "namespace"):
            continue
        scope = [p for p in tag.get("scope", "").split("::") if p and not p.startswith("__anon")]
        names.add("::".join(scope + [tag["name"]]))
    return names


def scan(build):
    """Pairs of sources of one target (by the build's compile commands) that
    define a name in common."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    targets = collections.defaultdict(set)
    for c in commands:
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", c.get("output", c["command"]))
        if not m:
            continue
        if "_unity/unity_" in c["file"]:
            srcs = members(c["file"])
        else:
            srcs = [os.path.relpath(c["file"], ROOT)]
        targets[m.group(1)].update(s for s in srcs if s.endswith(".cpp") and not s.startswith(".."))
    pairs = set()
    for srcs in targets.values():
        defined = collections.defaultdict(set)
        for s in sorted(srcs):
            for n in scope_names(os.path.join(ROOT, s)):
                defined[n].add(s)
        for files in defined.values():
            files = sorted(files)
            for i, a in enumerate(files):
                for b in files[i + 1:]:
                    pairs.add((a, b))
    return pairs


def recorded():
    lines = []
    if os.path.exists(APART):
        with open(APART, encoding="utf-8") as f:
            lines = f.read().splitlines()
    return lines


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    jobs = sys.argv[2] if len(sys.argv) > 2 else str(os.cpu_count())
    known = recorded()
    have = {tuple(sorted(l.split())) for l in known if l and not l.startswith("#")}
    new = [" ".join(p) for p in sorted(scan(build)) if p not in have]
    if new:
        with open(APART, "w", encoding="utf-8") as f:
            f.write("\n".join(known + new) + "\n")
        print(f"scan: {len(new)} new line(s)", flush=True)
    for round_ in range(1, 40):
        run = subprocess.run(["ninja", "-C", build, "-k", "0", "-j", jobs],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode == 0:
            print(f"round {round_}: the build passes")
            return 0
        known = recorded()
        have = {tuple(sorted(l.split())) for l in known if l and not l.startswith("#")}
        new = []
        for block in failed_blocks(run.stdout):
            pairs, alone = pairs_of(block, build)
            for p in sorted(pairs) + [(a,) for a in sorted(alone)]:
                if p not in have:
                    have.add(p)
                    new.append(" ".join(p))
        if not new:
            sys.stdout.write(run.stdout[-6000:])
            print(f"round {round_}: failures that are not unity clashes")
            return 1
        with open(APART, "w", encoding="utf-8") as f:
            f.write("\n".join(known + new) + "\n")
        print(f"round {round_}: {len(new)} new line(s)", flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
