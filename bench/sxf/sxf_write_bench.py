#!/usr/bin/env python3
"""SXF writing as a user waits for it: whole processes of sxf_convert.

Each run is one new process that opens the mixed native drawing (.tvd) as
the program opens a drawing and saves it as ".sfc" (feature comments) or
".p21" (the AP202 instance graph) through the program's save hub, timed
from the process's start to its exit with the file on disk: the wall time
seen from outside and the CPU time of the whole process (user + system,
from its resource usage).  The drawings of 100 k and 1 M entities are made
once (sxf_convert --make); each case runs --runs times and the medians are
printed, with the growth 1 M / 100 k beside them.

  sxf_write_bench.py CONVERTER [--base BASE] [--runs 5]
                     [--sizes 100000,1000000] [--forms sfc,p21] [--keep DIR]

With --base, another build's converter runs in turns with CONVERTER (before
/ after in one run, alternating), and the two files of each case are
compared: byte for byte but the time in the header.  BASE is a converter
program, or a build folder of another tree: its bench/sxf/sxf_convert, or,
when that build has none (a tree from before the converter), this
converter's source compiled with this build's compile and link lines
against that build's tree and libraries, in BUILD/sxf-base-convert (BUILD:
the folder CONVERTER was built in).

The rows of the goal table are printed for CONVERTER:
  GOAL-ROW|sxf-sfc-100k-write|<n> s CPU, <n> s wall (median of N)
  GOAL-ROW|sxf-sfc-1m-write|...   GOAL-ROW|sxf-p21-100k-write|...
  GOAL-ROW|sxf-p21-1m-write|...
"""
import argparse
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def build_dir_of(program):
    """The build folder a program under bench/sxf was built in."""
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(program))))


def cache_value(build, key):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith(key + ":"):
                return line.split("=", 1)[1].strip()
    return None


def base_converter(base, converter):
    """The converter of the base: a program, or one built against a build folder."""
    if os.path.isfile(base) and os.access(base, os.X_OK):
        return base
    own = os.path.join(base, "bench", "sxf", "sxf_convert")
    if os.path.isfile(own):
        return own
    build = build_dir_of(converter)
    src_root = cache_value(build, "CMAKE_HOME_DIRECTORY")
    base_root = cache_value(base, "CMAKE_HOME_DIRECTORY")
    if not src_root or not base_root:
        sys.exit("sxf_write_bench: %s is neither a converter nor a build folder" % base)
    scratch = os.path.join(build, "sxf-base-convert")
    os.makedirs(scratch, exist_ok=True)
    out = os.path.join(scratch, "sxf_convert")
    source = os.path.join(src_root, "bench", "sxf", "sxf_convert.cpp")
    if os.path.isfile(out) and os.path.getmtime(out) >= os.path.getmtime(source):
        return out
    with open(os.path.join(build, "compile_commands.json")) as f:
        cmd = next(e["command"] for e in json.load(f) if e["file"].endswith("bench/sxf/sxf_convert.cpp"))
    args = shlex.split(cmd)
    compile_args = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a.startswith("-I"):
            path = a[2:]
            if path.startswith(build):
                path = base + path[len(build):]
            elif path.startswith(src_root):
                path = base_root + path[len(src_root):]
            a = "-I" + path
        compile_args.append(a)
    obj = os.path.join(scratch, "sxf_convert.o")
    subprocess.run(compile_args + ["-c", source, "-o", obj], check=True)
    # The link line of this build's converter, its libraries taken from the base.
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        text = f.read()
    at = text.index("build bench/sxf/sxf_convert:")
    block = text[at:text.index("\nbuild ", at + 1)]
    libs = shlex.split(re.search(r"LINK_LIBRARIES = (.*)", block).group(1))
    flags = shlex.split(re.search(r"LINK_FLAGS = (.*)", block).group(1)) if "LINK_FLAGS" in block else []
    libs = [l if os.path.isabs(l) else os.path.join(base, l) for l in libs]
    subprocess.run([compile_args[0], "-O2"] + flags + [obj, "-o", out] + libs, check=True)
    return out


def run_once(program, args):
    """Wall and CPU seconds of one process, from its start to its exit."""
    start = time.perf_counter()
    proc = subprocess.Popen([program] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("sxf_write_bench: %s %s failed (%d): %s" % (program, " ".join(args), proc.returncode, err))
    return wall, usage.ru_utime + usage.ru_stime


HEADER_TIME = re.compile(rb"(FILE_NAME\('(?:[^']|'')*',)'[^']*'")


def same_but_time(a, b):
    """Whether two written files agree byte for byte but the header's time."""
    with open(a, "rb") as fa, open(b, "rb") as fb:
        ha, hb = fa.read(4096), fb.read(4096)
        ea, eb = ha.find(b"DATA;"), hb.find(b"DATA;")
        if ea < 0 or eb < 0:
            return ha == hb and fa.read() == fb.read()
        if HEADER_TIME.sub(rb"\1''", ha[:ea]) != HEADER_TIME.sub(rb"\1''", hb[:eb]):
            return False
        if ha[ea:] != hb[eb:]:
            return False
        while True:
            ca, cb = fa.read(1 << 22), fb.read(1 << 22)
            if ca != cb:
                return False
            if not ca:
                return True


def label(n):
    return "%dk" % (n // 1000) if n < 1000000 else "%dm" % (n // 1000000)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("converter")
    ap.add_argument("--base")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="100000,1000000")
    ap.add_argument("--forms", default="sfc,p21")
    ap.add_argument("--keep", help="folder for the drawings (made there once and kept)")
    args = ap.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    forms = args.forms.split(",")
    programs = [("new", os.path.abspath(args.converter))]
    if args.base:
        programs.append(("base", os.path.abspath(base_converter(args.base, args.converter))))

    work = args.keep or tempfile.mkdtemp(prefix="sxfwrite-")
    os.makedirs(work, exist_ok=True)
    try:
        print("load before: %.2f %.2f %.2f" % os.getloadavg())
        drawings = {}
        for n in sizes:
            path = os.path.join(work, "mixed-%d.tvd" % n)
            if not os.path.exists(path):
                run_once(programs[0][1], ["--make", str(n), path])
            drawings[n] = path
        results = {}  # (who, form, n) -> [(wall, cpu)]
        for form in forms:
            for n in sizes:
                outs = {}
                for who, _ in programs:
                    os.makedirs(os.path.join(work, who), exist_ok=True)
                    outs[who] = os.path.join(work, who, "drawing.%s" % form)
                for _ in range(args.runs):
                    for who, program in programs:  # in turns
                        if os.path.exists(outs[who]):
                            os.remove(outs[who])
                        results.setdefault((who, form, n), []).append(
                            run_once(program, [drawings[n], outs[who]]))
                size_mb = os.path.getsize(outs["new"]) / 1e6
                same = ""
                if args.base:
                    same = "same bytes as base" if same_but_time(outs["new"], outs["base"]) else "DIFFERENT FROM BASE"
                print("%s %s: %.1f MB written %s" % (form, label(n), size_mb, same))
                for who in outs:
                    os.remove(outs[who])
        print("load after: %.2f %.2f %.2f" % os.getloadavg())

        def med(who, form, n, k):
            return statistics.median(r[k] for r in results[(who, form, n)])

        print()
        print("%-5s %-6s %-5s %10s %10s %12s %12s" % ("form", "size", "build", "CPU s", "wall s",
                                                     "CPU growth", "wall growth"))
        for form in forms:
            for who, _ in programs:
                for n in sizes:
                    cpu, wall = med(who, form, n, 1), med(who, form, n, 0)
                    growth = ""
                    if n != sizes[0]:
                        growth = "%11.1fx %11.1fx" % (cpu / med(who, form, sizes[0], 1),
                                                      wall / med(who, form, sizes[0], 0))
                    print("%-5s %-6s %-5s %10.3f %10.3f %s" % (form, label(n), who, cpu, wall, growth))
            if args.base:
                for n in sizes:
                    print("%-5s %-6s base/new CPU %.2fx, wall %.2fx" % (
                        form, label(n), med("base", form, n, 1) / med("new", form, n, 1),
                        med("base", form, n, 0) / med("new", form, n, 0)))
        print()
        for form in forms:
            for n in sizes:
                print("GOAL-ROW|sxf-%s-%s-write|%.2f s CPU, %.2f s wall (median of %d)" % (
                    form, label(n), med("new", form, n, 1), med("new", form, n, 0), args.runs))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
