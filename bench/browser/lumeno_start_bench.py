#!/usr/bin/env python3
"""Lumeno7 from its start until it is idle, as whole processes.

Each run starts the program on a folder with a private home (its own
profile; one warm-up start first, so the runs are ordinary starts) and
watches the process from outside: it counts as idle once its CPU time has
not grown for IDLE_SPAN seconds.  Reported per folder: the median wall
time to idle (less the idle span itself) and the median CPU time of the
process up to then (user and system, all threads, the loading of the
program included).

Two folders are timed:
  empty        a folder with nothing in it;
  200          a folder of 200 drawings (copies of the Jw_cad, DXF and
               native drawings of the test data), whose first page of
               previews is drawn before the program is idle.

  lumeno_start_bench.py PROGRAM [--base PROGRAM] [--runs 5]
                        [--platform offscreen]

With --base, the other build's program runs in turns with PROGRAM (before /
after in one run).  The rows of the goal table are printed for PROGRAM:
  GOAL-ROW|lumeno-start-empty|...   GOAL-ROW|lumeno-start-200|...
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IDLE_SPAN = 0.4
POLL = 0.01
DEADLINE = 60.0
TICK = os.sysconf("SC_CLK_TCK")


def testdata_dir():
    env = os.environ.get("CW_TESTDATA_DIR")
    if env:
        return env
    return os.path.normpath(os.path.join(ROOT, "..", "shared", "testdata"))


def cpu_seconds(pid):
    """User and system time of the process (all its threads), or None."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICK


def make_drawings(folder, count):
    """count drawings in folder, copies of the test data's drawings."""
    src = testdata_dir()
    pool = []
    for dirpath, _, names in os.walk(src):
        for n in sorted(names):
            if n.lower().endswith((".jww", ".dxf", ".tvd", ".jwc")):
                path = os.path.join(dirpath, n)
                if os.path.getsize(path) < 2_000_000:
                    pool.append(path)
    if not pool:
        sys.exit("no drawings in the test data: " + src)
    pool.sort()
    for i in range(count):
        p = pool[i % len(pool)]
        shutil.copyfile(p, os.path.join(folder, "d%03d%s" % (i, os.path.splitext(p)[1].lower())))


def one_run(program, folder, home, platform):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               QT_QPA_PLATFORM=platform)
    t0 = time.monotonic()
    proc = subprocess.Popen([program, folder], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    last_cpu = None
    last_change = t0
    result = None
    while time.monotonic() - t0 < DEADLINE:
        time.sleep(POLL)
        c = cpu_seconds(proc.pid)
        if c is None or proc.poll() is not None:
            break
        now = time.monotonic()
        if c != last_cpu:
            last_cpu = c
            last_change = now
        elif now - last_change >= IDLE_SPAN and c > 0:
            result = (last_change - t0, c)
            break
    proc.kill()
    proc.wait()
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--base")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--platform", default="offscreen")
    a = ap.parse_args()
    programs = [("new", a.program)] + ([("base", a.base)] if a.base else [])
    with tempfile.TemporaryDirectory(prefix="lumeno-bench-") as tmp:
        folders = {"empty": os.path.join(tmp, "empty"), "200": os.path.join(tmp, "d200")}
        for f in folders.values():
            os.mkdir(f)
        make_drawings(folders["200"], 200)
        homes = {}
        for name, prog in programs:
            homes[name] = os.path.join(tmp, "home-" + name)
            os.makedirs(homes[name])
            one_run(prog, folders["empty"], homes[name], a.platform)  # warm-up, first start
        figures = {(n, k): [] for n, _ in programs for k in folders}
        for _ in range(a.runs):
            for key, folder in folders.items():
                for name, prog in programs:
                    r = one_run(prog, folder, homes[name], a.platform)
                    if r:
                        figures[(name, key)].append(r)
        for key in folders:
            for name, prog in programs:
                runs = figures[(name, key)]
                if not runs:
                    print("%s %s: no idle seen" % (name, key))
                    continue
                wall = statistics.median(r[0] for r in runs)
                cpu = statistics.median(r[1] for r in runs)
                print("%-4s %-5s %s: %.0f ms wall, %.0f ms CPU (median of %d)" % (
                    name, key, prog, wall * 1e3, cpu * 1e3, len(runs)))
            runs = figures[("new", key)]
            if runs:
                print("GOAL-ROW|lumeno-start-%s|%.0f ms CPU, %.0f ms wall to idle (median of %d)" % (
                    key, statistics.median(r[1] for r in runs) * 1e3,
                    statistics.median(r[0] for r in runs) * 1e3, len(runs)))
            else:
                print("GOAL-ROW|lumeno-start-%s|failed: never idle" % key)


if __name__ == "__main__":
    main()
