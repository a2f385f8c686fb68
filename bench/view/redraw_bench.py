#!/usr/bin/python3
"""The redraw of a whole drawing in the running Tevara7, as a user waits
for it: the program shown (maximized on a private Xvfb display with
openbox, or offscreen without them), a drawing opened over its automation
interface on a private session bus, then Redraw asked over the bus and the
next call (GetVersion) answered once the picture is drawn again: the wall
time from the call to that answer and the CPU the program spent meanwhile
(all its threads, from /proc/PID/task/*/schedstat).

The drawings: LINE entities of a DXF file written here, every line on the
paper at a visible length (5 to 40 units long, the paper fitted to them
by the open), in seven colours over eight layers; 100 k and 1 M lines.

  redraw_bench.py PROGRAM [--base PROGRAM] [--sizes 100000,1000000]
                  [--runs 7] [--platform xvfb|offscreen] [--compare FILE ...]

With --base, another build's program runs in turns with PROGRAM (before /
after in one run) and the screens of the two after the same redraw are
compared byte for byte (Xvfb's frame buffer): the picture must not change.
--compare names further drawings (by default the Jw_cad drawings of the
shared test data, with varied pens, colours, line types and texts) whose
screens are compared the same way without timing.  The rows of the goal table are printed for PROGRAM:
  GOAL-ROW|redraw-100k|...   GOAL-ROW|redraw-1m|...
"""
import argparse
import math
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import dbus


def write_lines_dxf(path, count, seed=1):
    """count LINE entities in a box of 400 x 280 units, 5 to 40 long."""
    rnd = random.Random(seed)
    chunks = []
    with open(path, "w", encoding="ascii") as f:
        f.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            x, y = rnd.uniform(20, 380), rnd.uniform(20, 260)
            a = rnd.uniform(0, 6.283185307179586)
            length = rnd.uniform(5, 40)
            x2 = min(max(x + length * math.cos(a), 0.0), 400.0)
            y2 = min(max(y + length * math.sin(a), 0.0), 280.0)
            chunks.append("0\nLINE\n8\nL%d\n62\n%d\n10\n%.4f\n20\n%.4f\n11\n%.4f\n21\n%.4f\n" % (
                i % 8, 1 + i % 7, x, y, x2, y2))
            if len(chunks) >= 10000:
                f.write("".join(chunks))
                chunks = []
        f.write("".join(chunks))
        f.write("0\nENDSEC\n0\nEOF\n")


def thread_cpu(pid):
    """CPU seconds of all the process's threads (ns resolution)."""
    total = 0
    base = "/proc/%d/task" % pid
    for t in os.listdir(base):
        try:
            with open(os.path.join(base, t, "schedstat")) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


class Display:
    """A private Xvfb (with openbox when present) whose frame buffer is a
    file, or nothing (offscreen)."""

    def __init__(self, platform, work):
        self.procs = []
        self.env = {}
        self.fb = None
        if platform != "xvfb" or not shutil.which("Xvfb"):
            self.env = {"QT_QPA_PLATFORM": "offscreen"}
            return
        fbdir = os.path.join(work, "fb")
        os.makedirs(fbdir)
        r, w = os.pipe()
        x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24",
                              "-fbdir", fbdir, "-nolisten", "tcp"], pass_fds=(w,),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                break
            number += c
        os.close(r)
        self.procs.append(x)
        display = ":" + number.decode().strip()
        self.env = {"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"}
        self.fb = os.path.join(fbdir, "Xvfb_screen0")
        if shutil.which("openbox"):
            self.procs.append(subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
            time.sleep(0.5)

    def screen(self):
        if not self.fb:
            return None
        with open(self.fb, "rb") as f:
            return f.read()

    def close(self):
        for p in reversed(self.procs):
            p.send_signal(signal.SIGTERM)
            p.wait()


class Program:
    """Tevara7 -Automation on its own bus, with its own home."""

    def __init__(self, program, name, work, display):
        self.program = program
        self.home = os.path.join(work, "home-" + name)
        os.makedirs(os.path.join(self.home, "tmp"), exist_ok=True)
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + os.path.join(work, "bus-" + name)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        self.bus = dbus.bus.BusConnection(self.address)
        self.env = dict(os.environ, HOME=self.home, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        TMPDIR=os.path.join(self.home, "tmp"))
        self.env.update(display.env)
        self.proc = None
        self.doc = None

    def start(self, drawing):
        self.proc = subprocess.Popen([self.program, "-Automation"], env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not self.bus.name_has_owner("Tevara.Document"):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("%s did not take its name on the bus" % self.program)
            time.sleep(0.01)
        self.doc = dbus.Interface(self.bus.get_object("Tevara.Document", "/Tevara/Document"),
                                  "Tevara.Document")
        self.doc.Init(timeout=60)
        self.doc.SetVisible(3, timeout=60)
        ok, message = self.doc.OpenChecked(drawing, timeout=600)
        if not ok:
            raise RuntimeError("OpenChecked %s: %s" % (drawing, message))
        # The first frame and a redraw before the timed ones.
        for _ in range(2):
            self.redraw()
        time.sleep(0.3)
        self.redraw()

    def redraw(self):
        """(wall, cpu) of Redraw until the next call is answered."""
        cpu0 = thread_cpu(self.proc.pid)
        t0 = time.perf_counter()
        self.doc.Redraw(timeout=600)
        self.doc.GetVersion(timeout=600)
        wall = time.perf_counter() - t0
        return wall, thread_cpu(self.proc.pid) - cpu0

    def stop(self):
        if self.proc is None:
            return
        try:
            self.doc.Quit(timeout=60)
        except dbus.DBusException:
            pass
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc = None

    def close(self):
        self.stop()
        self.bus.close()
        self.daemon.terminate()
        self.daemon.wait()


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def size_name(count):
    if count % 1000000 == 0:
        return "%dm" % (count // 1000000)
    if count % 1000 == 0:
        return "%dk" % (count // 1000)
    return str(count)


def ms(v):
    return "%.1f ms" % (v * 1e3)


def where_screens_differ(a, b):
    """How many pixels of two XWD screens differ and their box."""
    import struct
    header, = struct.unpack(">I", a[:4])
    width, height = struct.unpack(">II", a[16:24])
    bpl, = struct.unpack(">I", a[48:52])
    ncolors, = struct.unpack(">I", a[76:80])
    start = header + 12 * ncolors
    if len(a) != len(b):
        return "(sizes %d and %d)" % (len(a), len(b))
    count, box = 0, [width, height, -1, -1]
    for y in range(height):
        ra = a[start + y * bpl:start + (y + 1) * bpl]
        rb = b[start + y * bpl:start + (y + 1) * bpl]
        if ra == rb:
            continue
        for x in range(width):
            if ra[4 * x:4 * x + 4] != rb[4 * x:4 * x + 4]:
                count += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    return "(%d pixels in x %d..%d, y %d..%d)" % (count, box[0], box[2], box[1], box[3])


def screens_agree(display, programs, drawing, label):
    """The screen of each program after a redraw of drawing, compared."""
    shots = []
    for name, p in programs:
        p.start(drawing)
        p.redraw()
        time.sleep(0.5)  # the window system shows the last picture
        shots.append((name, display.screen()))
        p.stop()
    if len(shots) < 2 or shots[0][1] is None:
        return None
    same = shots[0][1] == shots[1][1]
    text = "the same in both builds (%d bytes)" % len(shots[0][1])
    if not same:
        text = "DIFFERENT " + where_screens_differ(shots[0][1], shots[1][1])
    print("screen after the redraw of %s: %s" % (label, text))
    sys.stdout.flush()
    return same


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program")
    ap.add_argument("--base", help="the program of another build, timed in turns")
    ap.add_argument("--sizes", default="100000,1000000")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--platform", default="xvfb", choices=["xvfb", "offscreen"])
    ap.add_argument("--compare", nargs="*", default=None,
                    help="further drawings whose screens the two builds must draw alike "
                         "(default: the Jw_cad test drawings of the shared test data)")
    a = ap.parse_args()
    if a.compare is None:
        data = os.environ.get("CW_TESTDATA_DIR") or os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "testdata")
        a.compare = [os.path.join(data, "jww", n) for n in ("木造平面例.jww", "Test7.jww", "敷地図.jww")
                     if os.path.exists(os.path.join(data, "jww", n))]
    if not shutil.which("dbus-daemon"):
        print("no dbus-daemon: the redraw is not timed")
        return 0
    work = tempfile.mkdtemp(prefix="cw-redraw-")
    display = Display(a.platform, work)
    programs = [("after", Program(os.path.abspath(a.program), "after", work, display))]
    if a.base:
        programs.append(("before", Program(os.path.abspath(a.base), "before", work, display)))
    status = 0
    try:
        print("== load at the start: %s" % uptime())
        for count in [int(n) for n in a.sizes.split(",") if n]:
            drawing = os.path.join(work, "lines%s.dxf" % size_name(count))
            write_lines_dxf(drawing, count)
            results = {}
            for name, p in programs:
                results[name] = []
            # One program at a time holds the display; turns of a few
            # redraws each keep the pairing close.
            rounds = max(1, (a.runs + 2) // 3)
            for r in range(rounds):
                for name, p in programs:
                    p.start(drawing)
                    for _ in range(3):
                        if len(results[name]) < a.runs:
                            results[name].append(p.redraw())
                    p.stop()
            load = " ".join("%.2f" % v for v in os.getloadavg())
            key = "redraw-%s" % size_name(count)
            for name, _ in programs:
                rs = results[name]
                w = statistics.median(x for x, _ in rs)
                c = statistics.median(x for _, x in rs)
                print("%-6s %d lines: %s wall, %s CPU a redraw (median of %d; slowest %s wall, "
                      "%s CPU; load average %s)" % (name, count, ms(w), ms(c), len(rs),
                                                     ms(max(x for x, _ in rs)),
                                                     ms(max(x for _, x in rs)), load))
                if name == "after":
                    print("GOAL-ROW|%s|%s wall, %s CPU a redraw (Redraw answered by the running "
                          "Tevara7, %s, median of %d; slowest %s wall; %d lines on the paper, "
                          "5 to 40 units long; load average %s)" % (
                              key, ms(w), ms(c),
                              "shown on Xvfb" if display.fb else "offscreen", len(rs),
                              ms(max(x for x, _ in rs)), count, load))
            sys.stdout.flush()
            if a.base and display.fb:
                if screens_agree(display, programs, drawing, "%d lines" % count) is False:
                    status = 1
            os.remove(drawing)
        if a.base and display.fb:
            for drawing in a.compare:
                if screens_agree(display, programs, os.path.abspath(drawing),
                                 os.path.basename(drawing)) is False:
                    status = 1
        print("== load at the end: %s" % uptime())
    finally:
        for _, p in programs:
            p.close()
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
