#!/usr/bin/env python3
"""Tevara7 from its start to its first painted frame, as whole processes.

Each run starts the program with -startup-time -quit-after-start on a
private home (its own profile, one warm-up start first, so that the runs
are ordinary starts, not the first start of a day), reads the line the
program prints when the first frame with the start's drawing is painted,
and waits for it to end.  Reported per program: the median wall time to
that line (seen from outside, the loading of the program included), the
program's own figure (from its main function), the CPU time of the process
up to that frame (printed by the program; all threads, the loading
included) and the CPU time of the whole process to its end (from its
resource usage; the Jw_cad row's figure, with its slowest run, since its
goal holds for the whole process in every run).

The starts timed:
  start-up       the program on a new drawing;
  JWW 1 M        the program opening a Jw_cad drawing of 1 M records
                 (tests/cad/formats/jww_gen.py repeats a test drawing's
                 records), to the first frame that shows it;
  SXF            the program opening SXF drawings of 100 k and 1 M features
                 (lines and circles on the sheet), as ".sfc" and as ".p21",
                 made before the runs by `bench_formats --sxf-make` of the
                 build (the same drawings as bench/formats/bench_sxf.cpp).
                 Beside CPU and wall, the peak resident size of the process
                 (ru_maxrss) over the drawing's payload: the size of the
                 "Contents" stream of the same drawing saved in our own
                 format (as bench/formats/bench_native.cpp counts it).
                 The ".p21" rows are judged as whole processes (the CPU to
                 the exit), with what the open adds to the peak of the
                 start on a new drawing over the file's size.

  first_frame_bench.py PROGRAM [--base PROGRAM] [--runs 5] [--jww 1000000]
                       [--no-jww] [--no-quiet-core] [--platform offscreen]
                       [--sxf 100000,1000000] [--sxf-runs 3] [--no-sxf]
                       [--sxf-maker BENCH_FORMATS]

With --base, the other build's program runs in turns with PROGRAM (before /
after in one run).  The start-up is also timed pinned to the quietest core
(the core with the most idle time over half a second), the figure of an
idle machine.  The rows of the goal table are printed for PROGRAM:
  GOAL-ROW|startup-first-frame|...   GOAL-ROW|jww-1m-first-frame|...
  GOAL-ROW|sxf-sfc-100k-first-frame|...  GOAL-ROW|sxf-sfc-1m-first-frame|...
  GOAL-ROW|sxf-p21-100k-first-frame|...  GOAL-ROW|sxf-p21-1m-first-frame|...
"""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))


def testdata_dir():
    env = os.environ.get("CW_TESTDATA_DIR")
    if env:
        return env
    return os.path.normpath(os.path.join(ROOT, "..", "shared", "testdata"))


def quietest_core():
    """The core that was idle longest over half a second."""
    def idle_times():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                parts = line.split()
                if parts and parts[0].startswith("cpu") and parts[0] != "cpu":
                    out[int(parts[0][3:])] = int(parts[4]) + int(parts[5])
        return out
    allowed = os.sched_getaffinity(0)
    a = idle_times()
    time.sleep(0.5)
    b = idle_times()
    cores = [c for c in b if c in a and c in allowed]
    if not cores:
        return None
    return max(cores, key=lambda c: b[c] - a[c])


class Home:
    """A private home: profile, data and caches of the runs."""

    def __init__(self, name):
        self.dir = tempfile.mkdtemp(prefix="cw-first-frame-" + name + "-")

    def env(self, platform):
        e = dict(os.environ)
        e["HOME"] = self.dir
        e["XDG_CONFIG_HOME"] = os.path.join(self.dir, ".config")
        e["XDG_DATA_HOME"] = os.path.join(self.dir, ".local", "share")
        e["XDG_CACHE_HOME"] = os.path.join(self.dir, ".cache")
        e["TMPDIR"] = os.path.join(self.dir, "tmp")
        os.makedirs(e["TMPDIR"], exist_ok=True)
        if platform:
            e["QT_QPA_PLATFORM"] = platform
        # No session bus: the start does not wait on one.
        e.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return e

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def run_once(program, args, env, core=None, timeout=180.0):
    """(wall s to the first-frame line, program's own ms, CPU s, CPU s to the
    end, peak resident bytes) or None."""
    pre = None
    if core is not None:
        def pre():
            os.sched_setaffinity(0, {core})
    t0 = time.monotonic()
    p = subprocess.Popen([program, "-startup-time", "-quit-after-start"] + args,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL, env=env, preexec_fn=pre)
    wall = None
    own = None
    buf = b""
    fd = p.stdout.fileno()
    deadline = t0 + timeout
    while wall is None:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            break
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        buf += chunk
        for line in buf.split(b"\n"):
            if b"first frame painted after" in line:
                wall = time.monotonic() - t0
                own = parse_own(line)
                break
    if wall is None:
        p.kill()
    # The rest of the output is not needed; the process ends by itself.
    try:
        _, status, ru = os.wait4(p.pid, 0)
    except ChildProcessError:
        return None
    p.returncode = status
    p.stdout.close()
    if wall is None:
        return None
    total = ru.ru_utime + ru.ru_stime
    # The program's own CPU figure stops at the frame; the whole process's
    # (to its end) stands in for a program that does not print one.
    cpu = own[1] if own[1] is not None else total
    return wall, own[0], cpu, total, ru.ru_maxrss * 1024


def parse_own(line):
    """(ms from main to the frame, CPU s to the frame) of the program's line
    "first frame painted after 301.8 ms (250.2 ms CPU)"; None where absent."""
    text = line.decode("utf-8", "replace")
    after = text.split("after", 1)[1] if "after" in text else ""
    ms_main = None
    cpu = None
    try:
        ms_main = float(after.split()[0])
    except (IndexError, ValueError):
        pass
    if "(" in after and "CPU" in after:
        try:
            cpu = float(after.split("(", 1)[1].split()[0]) / 1e3
        except (IndexError, ValueError):
            pass
    return ms_main, cpu


def median_or_none(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def ms(v):
    return "—" if v is None else "%.0f ms" % (v * 1e3)


def figure(res):
    return "%s wall, %s CPU" % (ms(res["wall"]), ms(res["cpu"]))


def series(programs, args, runs, platform, core=None):
    """Runs each program `runs` times in turns; medians per program."""
    results = {name: {"wall": [], "own": [], "cpu": [], "total": [], "peak": [], "failed": 0}
               for name, _, _ in programs}
    for _ in range(runs):
        for name, program, home in programs:
            r = run_once(program, args, home.env(platform), core)
            if r is None:
                results[name]["failed"] += 1
                continue
            results[name]["wall"].append(r[0])
            results[name]["own"].append(None if r[1] is None else r[1] / 1e3)
            results[name]["cpu"].append(r[2])
            results[name]["total"].append(r[3])
            results[name]["peak"].append(r[4])
    out = {}
    for name, rs in results.items():
        out[name] = {"wall": median_or_none(rs["wall"]), "own": median_or_none(rs["own"]),
                     "cpu": median_or_none(rs["cpu"]), "total": median_or_none(rs["total"]),
                     "total_worst": max(rs["total"]) if rs["total"] else None,
                     "peak": median_or_none(rs["peak"]),
                     "failed": rs["failed"],
                     "runs": len(rs["wall"])}
    return out


def print_series(title, out):
    for name, r in out.items():
        extra = "" if not r["failed"] else " (%d runs failed)" % r["failed"]
        peak = "" if r.get("peak") is None else "  peak %6.1f MB" % (r["peak"] / 2**20)
        print("%-34s %-6s wall %8s  from main %8s  CPU %8s  CPU to exit %8s%s  (median of %d)%s" % (
            title, name, ms(r["wall"]), ms(r["own"]), ms(r["cpu"]), ms(r["total"]), peak,
            r["runs"], extra))
    sys.stdout.flush()


def sxf_maker(program, given):
    """bench_formats of the program's build (it makes the SXF drawings)."""
    if given:
        return given
    build = os.path.dirname(os.path.dirname(os.path.abspath(program)))
    path = os.path.join(build, "bench", "formats", "bench_formats")
    return path if os.access(path, os.X_OK) else None


def make_sxf(maker, form, count, folder):
    """(path, payload bytes) of the drawing of count features in form."""
    out = os.path.join(folder, "bench%d.%s" % (count, form))
    r = subprocess.run([maker, "--sxf-make", form, str(count), out], check=True,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    payload = None
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("payload "):
            payload = int(line.split()[1])
    return out, payload


def size_name(count):
    if count % 1000000 == 0:
        return "%dm" % (count // 1000000)
    if count % 1000 == 0:
        return "%dk" % (count // 1000)
    return str(count)


def sxf_rows(programs, maker, sizes, runs, platform, data, start=None):
    """The SXF drawings opened to the first frame: rows and growth (start:
    the start-up's series, whose peaks the .p21 rows take off theirs)."""
    for form in ("sfc", "p21"):
        cpu_by_size = {}
        for count in sizes:
            key = "sxf-%s-%s-first-frame" % (form, size_name(count))
            try:
                path, payload = make_sxf(maker, form, count, data)
            except (subprocess.CalledProcessError, OSError) as e:
                print("GOAL-ROW|%s|failed: the drawing could not be made (%s)" % (key, e))
                continue
            for _, program, home in programs:
                run_once(program, [path], home.env(platform), timeout=600.0)
            out = series(programs, [path], runs, platform)
            print_series("SXF .%s %d features" % (form, count), out)
            print("payload of the %d-feature .%s drawing: %.2f MB (%d bytes, the Contents "
                  "stream of the same drawing in our own format)" % (
                      count, form, (payload or 0) / 2**20, payload or 0))
            ours = out["after"]
            if ours["cpu"] is None or not payload:
                print("GOAL-ROW|%s|failed: no first frame reported" % key)
                continue
            size = os.path.getsize(path)

            def added(r, name):
                # What the open adds to the peak of the program's start on a
                # new drawing, over the file's size.
                base = (start or {}).get(name, {}).get("peak")
                return None if base is None or r["peak"] is None else (r["peak"] - base) / size
            if form == "p21":
                # Judged as the whole process: the CPU to its exit first.
                cpu_by_size[count] = ours["total"]
                a = added(ours, "after")
                print("GOAL-ROW|%s|%.2f s CPU to exit (%.2f s CPU to the frame), %.2f s wall, "
                      "adds %s × the file's size (%.1f MB), peak %.2f × payload (median of %d)" % (
                          key, ours["total"], ours["cpu"], ours["wall"],
                          "?" if a is None else "%.2f" % a, size / 2**20, ours["peak"] / payload,
                          ours["runs"]))
            else:
                cpu_by_size[count] = ours["cpu"]
                print("GOAL-ROW|%s|%.2f s CPU, %.2f s wall, peak %.2f × payload (median of %d)" % (
                    key, ours["cpu"], ours["wall"], ours["peak"] / payload, ours["runs"]))
            if "before" in out and out["before"]["cpu"] is not None:
                b = out["before"]
                print("  before: %.2f s CPU, %.2f s wall, peak %.2f × payload; after/before CPU "
                      "%.2f" % (b["cpu"], b["wall"], b["peak"] / payload, ours["cpu"] / b["cpu"]))
                if form == "p21":
                    a = added(b, "before")
                    print("  before: %.2f s CPU to exit, adds %s × the file's size; after/before "
                          "CPU to exit %.2f" % (b["total"], "?" if a is None else "%.2f" % a,
                                                ours["total"] / b["total"]))
            os.remove(path)
            sys.stdout.flush()
        if len(cpu_by_size) >= 2:
            small, large = min(cpu_by_size), max(cpu_by_size)
            print("SXF .%s growth: CPU %d / %d features = %.2f (size ratio %.0f)" % (
                form, large, small, cpu_by_size[large] / cpu_by_size[small], large / small))


def make_jww(count, folder):
    out = os.path.join(folder, "repeat%d.jww" % count)
    gen = os.path.join(ROOT, "tests", "cad", "formats", "jww_gen.py")
    src = os.path.join(testdata_dir(), "jww", "Test7.jww")
    subprocess.run([sys.executable, gen, "repeat", src, str(count), out], check=True,
                   stdout=subprocess.DEVNULL)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program")
    ap.add_argument("--base", help="the program of another build, timed in turns")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--jww", type=int, default=1000000, help="records of the Jw_cad drawing")
    ap.add_argument("--no-jww", action="store_true")
    ap.add_argument("--no-quiet-core", action="store_true")
    ap.add_argument("--sxf", default="100000,1000000", help="features of the SXF drawings")
    ap.add_argument("--sxf-runs", type=int, default=3)
    ap.add_argument("--no-sxf", action="store_true")
    ap.add_argument("--sxf-maker", help="bench_formats that makes the SXF drawings")
    ap.add_argument("--platform", default="offscreen",
                    help="QT_QPA_PLATFORM of the runs ('' keeps the environment's)")
    a = ap.parse_args()

    programs = [("after", os.path.abspath(a.program), Home("after"))]
    if a.base:
        programs.append(("before", os.path.abspath(a.base), Home("before")))
    data = tempfile.mkdtemp(prefix="cw-first-frame-data-")
    try:
        # The warm-up start writes each home's profile (the first start).
        for _, program, home in programs:
            run_once(program, [], home.env(a.platform))
        start = series(programs, [], a.runs, a.platform)
        print_series("start-up, new drawing", start)
        quiet = None
        core = None if a.no_quiet_core else quietest_core()
        if core is not None:
            quiet = series(programs, [], a.runs, a.platform, core)
            print_series("start-up, pinned to core %d" % core, quiet)
        ours = start["after"]
        if ours["wall"] is not None:
            text = figure(ours) + " (median of %d" % ours["runs"]
            if quiet and quiet["after"]["wall"] is not None:
                text += "; quiet core: " + figure(quiet["after"])
            text += ")"
            print("GOAL-ROW|startup-first-frame|" + text)
        else:
            print("GOAL-ROW|startup-first-frame|failed: no first frame reported")
        if not a.no_jww:
            path = make_jww(a.jww, data)
            for _, program, home in programs:
                run_once(program, [path], home.env(a.platform))
            jww = series(programs, [path], a.runs, a.platform)
            print_series("JWW %d records to the first frame" % a.jww, jww)
            ours = jww["after"]
            key = "jww-1m-first-frame" if a.jww == 1000000 else None
            if key:
                # The goal is the whole process's CPU in every run: its
                # median and slowest run, the CPU to the frame beside.
                if ours["cpu"] is not None and ours["total"] is not None:
                    print("GOAL-ROW|%s|%s CPU to the first frame, %s wall; whole process %s CPU "
                          "(worst %s CPU of %d), median of %d" % (
                              key, ms(ours["cpu"]), ms(ours["wall"]), ms(ours["total"]),
                              ms(ours["total_worst"]), ours["runs"], ours["runs"]))
                else:
                    print("GOAL-ROW|%s|failed: no first frame reported" % key)
        if not a.no_sxf:
            maker = sxf_maker(a.program, a.sxf_maker)
            sizes = [int(n) for n in a.sxf.split(",") if n]
            if maker is None:
                for form in ("sfc", "p21"):
                    for count in sizes:
                        print("GOAL-ROW|sxf-%s-%s-first-frame|failed: no bench_formats to make "
                              "the drawing" % (form, size_name(count)))
            else:
                sxf_rows(programs, maker, sizes, a.sxf_runs, a.platform, data, start)
    finally:
        shutil.rmtree(data, ignore_errors=True)
        for _, _, home in programs:
            home.remove()
    return 0


if __name__ == "__main__":
    sys.exit(main())
