#!/usr/bin/env python3
"""The placement of a program's main window under a window manager on a
virtual X server: its frame (title bar and borders included) lies inside the
work area once the window manager has placed it.

One table of cases per program: two screen sizes; started directly from the
build folder, or as the installed family starts it (the installer's payload,
made with "cmake --install --component payload", the program started from
Halvion7's tray menu, Halvion7 itself started from the payload with its own
working folder); with a window manager that frames the window at once, or
late (the window manager stopped until the window has asked to be mapped,
as a busy desktop does); on a first start and again with the placement the
program saved (the window moved and resized through the window manager,
closed with its close button, started again).

Every case starts Xvfb and openbox with a fresh home, and ends everything it
started; every wait has a deadline.

Usage: first_start_wm.py <program> <executable> <build folder>
<program> is a row of PROGRAMS (Tevara7, Lumeno7, Orvix7, setup).
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, window manager or X tools).
"""

import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "trayer", "cmake")

# program: the main window's title (a regular expression searched in the
# window names), whether it keeps its placement for the next start, its
# place in Halvion7's programs menu (None: not started from there), and
# whether the test puts its window back outside once the program has fitted
# its frame into the work area (the program must fit it again).
PROGRAMS = {
    "Tevara7": {"title": r" - Tevara7$", "saved": True, "menu": 0, "put_back": True},
    "Lumeno7": {"title": r"^Lumeno7", "saved": True, "menu": 1, "put_back": True},
    "Orvix7": {"title": r"^Orvix7", "saved": True, "menu": 2, "put_back": True},
    # As root setup says in a message box that it does not install for
    # root; the test then runs it as an ordinary user when it can.  It does
    # not fit its own frame.
    "setup": {"title": r"セットアップ|インストール", "saved": False, "menu": None,
              "put_back": False},
}

# screen, way of starting, window manager framing late.  On the first case's
# first start the window manager also puts the window back where the program
# first asked for, just after the program has fitted it (as openbox may when
# it is still placing the window).
CASES = [
    ((1024, 768), "direct", False),
    ((1600, 1000), "direct", True),
    ((1600, 1000), "installed", True),
    ((1024, 768), "installed", False),
]

# The window is put back at the corner only this many seconds after the
# program was started at the most: its watch of the frame lasts 15 s from
# the window's show.
REPLACE_WITHIN = 8

# Where the saved-placement start leaves the window: the client moved and
# resized, inside either screen.
MOVED = (40, 60, 700, 480)


def run(args, env, timeout=5):
    """The output of a short X tool run, or "" when it fails."""
    try:
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return ""
    return r.stdout if r.returncode == 0 else ""


def wait_for(what, deadline, poll=0.05):
    """Polls what() until it gives a true value or the deadline passes."""
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(poll)
    return None


def start_xvfb(log, size, display_number=None):
    """Xvfb of the given screen size on display `display_number`, or on one
    it picks itself; (process, display) or None."""
    rfd, wfd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb"] + ([f":{display_number}"] if display_number is not None else []) +
        # No reset when the last client goes: a probe's disconnect would
        # otherwise refuse the next client (the window manager) while the
        # server starts over.
        ["-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % size, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(wfd,), stdout=log, stderr=log)
    os.close(wfd)
    number = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        ready, _, _ = select.select([rfd], [], [], 0.2)
        if ready:
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            number += chunk
    os.close(rfd)
    if not number.strip().isdigit():
        stop(proc)
        return None
    return proc, ":" + number.strip().decode()


def stop(proc, grace=3):
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.send_signal(signal.SIGCONT)
    except OSError:
        pass
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)


def stop_pid(pid, grace=3):
    """Ends a process the test did not start itself (one Halvion7 started)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and os.path.exists("/proc/%d" % pid):
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass


def window_geometry(wid, env):
    """(x, y, width, height) of a window in root coordinates, border included."""
    out = run(["xwininfo", "-id", wid], env)
    fields = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height",
                "Border width"):
        m = re.search(r"^\s*" + re.escape(key) + r":\s*(-?\d+)", out, re.M)
        if not m:
            return None
        fields[key] = int(m.group(1))
    b = fields["Border width"]
    return (fields["Absolute upper-left X"] - b, fields["Absolute upper-left Y"] - b,
            fields["Width"] + 2 * b, fields["Height"] + 2 * b)


def outer_frame(wid, env):
    """The window manager's frame around a client: its ancestor just below
    the root window (the client itself when not reparented)."""
    current = wid
    for _ in range(10):
        out = run(["xwininfo", "-id", current, "-tree"], env)
        root = re.search(r"Root window id:\s*(0x[0-9a-f]+)", out)
        parent = re.search(r"Parent window id:\s*(0x[0-9a-f]+)", out)
        if not root or not parent:
            return None
        if parent.group(1) == root.group(1):
            return current
        current = parent.group(1)
    return None


def work_area(env, size):
    m = re.search(r"=\s*(-?\d+),\s*(-?\d+),\s*(\d+),\s*(\d+)",
                  run(["xprop", "-root", "_NET_WORKAREA"], env))
    return tuple(int(v) for v in m.groups()) if m else (0, 0) + size


def inside(g, area):
    return (g[0] >= area[0] and g[1] >= area[1] and g[0] + g[2] <= area[0] + area[2]
            and g[1] + g[3] <= area[1] + area[3])


class Desktop:
    """Xvfb and openbox on it, for one case; the environment of its clients."""

    def __init__(self, home, log, size):
        self.log = log
        self.size = size
        self.procs = []
        self.wm = None
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LC_ALL": "C.UTF-8"}
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[name] = os.path.join(home, name.lower())
        env["XDG_RUNTIME_DIR"] = os.path.join(home, "run")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.env = env

    def start(self):
        """Servers started side by side (the tests run in parallel) can race
        for a display: one that does not answer, or on which the window
        manager cannot open it, is ended and a fresh one started on another
        display, up to three times."""
        env = self.env
        for attempt in range(3):
            # A retry takes a display of its own choosing, away from the low
            # numbers the first picks.
            started = start_xvfb(self.log, self.size,
                                 None if attempt == 0 else random.randint(100, 899))
            if not started:
                print("Xvfb did not start", file=self.log, flush=True)
                continue
            xvfb, display = started
            env["DISPLAY"] = display
            wm = None
            # The display answers, then the window manager announces itself
            # on the root window.
            if wait_for(lambda: run(["xprop", "-root"], env), time.monotonic() + 10, poll=0.1):
                # A window manager that could not open the display answering
                # the probe (a busy machine) is tried again on it, a little later.
                for pause in (0, 0.5, 1.5):
                    time.sleep(pause)
                    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=self.log,
                                          stderr=self.log)

                    def announced():
                        if "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env):
                            return "up"
                        return "gone" if wm.poll() is not None else None

                    state = wait_for(announced, time.monotonic() + 15)
                    if state == "up":
                        self.procs.extend([xvfb, wm])
                        self.wm = wm
                        return True
                    if state is None or xvfb.poll() is not None:
                        break
                    print("the window manager ended at once (exit %s)" % wm.returncode,
                          file=self.log, flush=True)
            print("attempt %d: the desktop on %s did not come up" % (attempt + 1, display),
                  file=self.log, flush=True)
            stop(wm)
            stop(xvfb)
        return False

    def settle(self):
        """Waits until the window manager has finished starting and answers
        requests: it takes a change of the number of desktops."""
        want = 3 if "= 2" in run(["xprop", "-root", "_NET_NUMBER_OF_DESKTOPS"], self.env) else 2
        run(["xdotool", "set_num_desktops", str(want)], self.env)
        return wait_for(lambda: "= %d" % want in run(["xprop", "-root", "_NET_NUMBER_OF_DESKTOPS"],
                                                     self.env), time.monotonic() + 10, poll=0.05)

    def add(self, proc):
        self.procs.append(proc)
        return proc

    def close(self):
        for p in reversed(self.procs):
            stop(p)


def start_desktop(home, log, procs, size=(1024, 768)):
    """Xvfb and openbox on it for the other window-manager tests; the
    environment of its clients, or None.  The servers started are appended to
    procs, for the caller to end."""
    desktop = Desktop(home, log, size)
    if not desktop.start():
        return None
    procs.extend(desktop.procs)
    return desktop.env


def windows_of(pid, env, visible):
    args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)]
    return run(args, env).split()


def find_window(title, env, pid=None, visible=True):
    """A window whose name matches: of the process, or of any process (its
    process id is then read from the window)."""
    args = ["xdotool", "search"] + (["--onlyvisible"] if visible else [])
    if pid:
        for wid in run(args + ["--pid", str(pid)], env).split():
            if re.search(title, run(["xdotool", "getwindowname", wid], env).rstrip("\n")):
                return wid
        return None
    ids = run(args + ["--name", title], env).split()
    return ids[0] if ids else None


def find_window_wait(title, env, pid, visible, seconds):
    return wait_for(lambda: find_window(title, env, pid, visible), time.monotonic() + seconds,
                    poll=0.1)


def window_pid(wid, env):
    out = run(["xdotool", "getwindowpid", wid], env).strip()
    return int(out) if out.isdigit() else None


def open_menu(env, pid, key="alt+f", before_each=None):
    """Opens a menu of the process with its key: True once the menu shows (a
    new window of the process).  A key a loaded machine lost is pressed
    again (Escape between), before_each() run before each press."""
    for _ in range(3):
        if before_each:
            before_each()
        before = set(windows_of(pid, env, True))
        run(["xdotool", "key", key], env)
        if wait_for(lambda: set(windows_of(pid, env, True)) - before, time.monotonic() + 5,
                    poll=0.1):
            return True
        run(["xdotool", "key", "Escape"], env)
    return False


def tray_icon(env):
    """The absolute centre of Halvion7's icon in the tray, or None."""
    out = run(["xwininfo", "-root", "-tree"], env)
    for line in out.splitlines():
        m = re.search(r'\("Halvion7" "Halvion7"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                      line)
        if m:
            w, h, x, y = (int(v) for v in m.groups())
            if 0 < w <= 64 and 0 < h <= 64 and x >= 0 and y >= 0:
                return x + w // 2, y + h // 2
    return None


def launcher_menu(env):
    """The shown menu of Halvion7 (a window of the launcher larger than its
    icon), or None."""
    for wid in run(["xdotool", "search", "--onlyvisible", "--classname", "Halvion7"], env).split():
        g = window_geometry(wid, env)
        if g and g[2] > 64 and g[3] > 40:
            return wid
    return None


class Case:
    def __init__(self, program, exe, payload, size, way, late, home, log):
        self.name = program
        self.row = PROGRAMS[program]
        self.title = self.row["title"]
        self.exe = exe
        self.payload = payload
        self.size = size
        self.way = way
        self.late = late
        self.home = home
        self.log = log
        self.desk = Desktop(home, log, size)
        self.launcher = None
        self.user = None  # (uid, gid) the program runs as, None: as the test
        self.started_at = None  # when the program was last asked to start

    def label(self, start):
        return "%s %dx%d %s%s, %s" % (self.name, self.size[0], self.size[1], self.way,
                                       " (late window manager)" if self.late else "", start)

    def app_env(self):
        return dict(self.desk.env, QT_QPA_PLATFORM="xcb")

    def prepare(self):
        if not self.desk.start():
            return "the window manager did not start"
        env = self.desk.env
        if self.name == "setup" and os.geteuid() == 0 and shutil.which("setpriv"):
            # setup refuses root: an ordinary user's home.
            self.user = (65534, 65534)
            for dirpath, dirnames, filenames in os.walk(self.home):
                for n in dirnames + filenames:
                    os.lchown(os.path.join(dirpath, n), *self.user)
            os.chown(self.home, *self.user)
        if self.way == "installed" and self.row["menu"] is not None:
            tray = self.desk.add(subprocess.Popen(
                ["trayer", "--edge", "bottom", "--widthtype", "pixel", "--width", "120",
                 "--height", "24"], env=env, stdout=self.log, stderr=self.log))
            self.launcher = self.desk.add(subprocess.Popen(
                [os.path.join(self.payload, "Program", "Halvion7")], env=self.app_env(),
                cwd=self.home, stdout=self.log, stderr=self.log))
            if not wait_for(lambda: tray_icon(env), time.monotonic() + 15, poll=0.1):
                return "Halvion7's icon did not show in the tray (trayer %s)" % (
                    "running" if tray.poll() is None else "exited")
        return None

    def command(self):
        if self.way == "direct":
            return [self.exe]
        if self.name == "setup":
            return [os.path.join(self.payload, "setup")]
        return [os.path.join(self.payload, "Program", self.name)]

    def start(self, stop_wm):
        """Starts the program the case's way, calling stop_wm() just before
        its window can ask to be mapped; its process id (None when the
        launcher started it), or a text saying what failed."""
        env = self.desk.env
        self.started_at = time.monotonic()
        if self.way == "installed" and self.row["menu"] is not None:
            # The programs menu opens on a click on the icon and takes the
            # keys: down to the program's entry.  A click a busy launcher
            # missed is repeated.
            # A loaded machine may leave a look at the tray unanswered: the
            # icon is looked for again, for a while.
            for _ in range(3):
                at = wait_for(lambda: tray_icon(env), time.monotonic() + 15, poll=0.1)
                if not at:
                    return "Halvion7's icon is no longer in the tray"
                run(["xdotool", "mousemove", str(at[0]), str(at[1]), "click", "1"], env)
                if wait_for(lambda: launcher_menu(env), time.monotonic() + 5, poll=0.1):
                    break
            keys = ["Down"] * (self.row["menu"] + 1) + ["Return"]
            run(["xdotool", "key", "--delay", "60"] + keys, env)
            stop_wm()
            return None
        pre = []
        if self.user:
            pre = ["setpriv", "--reuid=%d" % self.user[0], "--regid=%d" % self.user[1],
                   "--clear-groups", "--"]
        stop_wm()
        proc = self.desk.add(subprocess.Popen(pre + self.command(), env=self.app_env(),
                                              cwd=self.home, stdout=self.log, stderr=self.log))
        return proc.pid

    def launch(self):
        """Starts the program and waits for its main window, placed by the
        window manager; (window, process id) or a text saying what failed."""
        wm = self.desk.wm
        env = self.desk.env
        stopped = []

        def stop_wm():
            if self.late and self.desk.settle():
                wm.send_signal(signal.SIGSTOP)
                stopped.append(True)

        try:
            pid = self.start(stop_wm)
            if isinstance(pid, str):
                return pid
            if stopped:
                # The window has asked to be mapped (or is about to); the
                # window manager frames it a moment later.
                if find_window_wait(self.title, env, pid, False, 30):
                    time.sleep(1.5)
        finally:
            if stopped:
                wm.send_signal(signal.SIGCONT)
        wid = find_window_wait(self.title, env, pid, True, 30)
        if not wid:
            return "no main window"
        pid = pid or window_pid(wid, env)
        if not pid:
            return "no process id on the main window"
        return wid, pid

    def check_frame(self, wid, label, replace=False):
        """The frame inside the work area once placed, and staying there.
        With replace, the window is put back at the top left corner (its
        title bar above the screen) the first time it is seen inside after
        it was seen outside, as a window manager still placing it would; the
        program fits it again.  A frame the window manager put inside from
        the first look was never the program's to fit: the program leaves
        later moves of it to the user, so it is not put back."""
        env = self.desk.env
        area = work_area(env, self.size)
        last = None
        client = None
        settled = 0
        seen_outside = False
        deadline = time.monotonic() + 10
        # Framed and fitted: five looks in a row inside, and no change.
        while time.monotonic() < deadline and settled < 5:
            frame = outer_frame(wid, env)
            g = window_geometry(frame, env) if frame and frame != wid else None
            client = window_geometry(wid, env)
            if g and not inside(g, area):
                seen_outside = True
            if replace and g and inside(g, area):
                replace = False
                # The program watches its frame for 15 s from its show: on a
                # machine so loaded that this look comes late, there is
                # nothing to check.
                since = time.monotonic() - self.started_at
                if not seen_outside:
                    print("%s: not put back, the frame was inside from the first look" % label)
                elif since > REPLACE_WITHIN:
                    print("%s: not put back, %.1f s after the start" % (label, since))
                else:
                    run(["xdotool", "windowmove", wid, "0", "0"], env)
                    print("%s: put back at the corner from frame %s, %.1f s after the start" % (
                        label, g, since))
                    last, settled = None, 0
                    continue
            settled = settled + 1 if g and inside(g, area) and g == last else 0
            last = g
            time.sleep(0.1)
        print("%s: work area %s, frame %s, client %s" % (label, area, last, client))
        if not last or not client:
            return "no frame around the window"
        if last[1] < area[1]:
            return "the title bar is above the work area"
        if not inside(last, area):
            return "the frame does not lie inside the work area"
        return None

    def quit(self, wid, pid):
        """Moves and resizes the window as a user would, then closes it with
        the close button of its title bar and waits for the program to end."""
        env = self.desk.env
        x, y, w, h = MOVED
        run(["xdotool", "windowsize", wid, str(w), str(h)], env)
        run(["xdotool", "windowmove", wid, str(x), str(y)], env)

        def ended():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().split()[2] == "Z"
            except OSError:
                return True

        # On a loaded machine the move may still be under way when the frame
        # is read, and the click then misses the button: the frame is read
        # again and the button clicked again, a few times at the most.
        for attempt in range(3):
            frame = wait_for(lambda: window_geometry(outer_frame(wid, env) or wid, env),
                             time.monotonic() + 5)
            time.sleep(0.3)
            frame = window_geometry(outer_frame(wid, env) or wid, env) or frame
            if not frame:
                if attempt == 0:
                    return "the window went away"
                break  # gone after a click: the program is ending
            # openbox's close button is the last one on the right of the title bar.
            run(["xdotool", "mousemove", str(frame[0] + frame[2] - 11), str(frame[1] + 9),
                 "click", "1"], env)
            if wait_for(ended, time.monotonic() + (15 if attempt == 2 else 6), poll=0.1):
                return None
        return None if wait_for(ended, time.monotonic() + 5, poll=0.1) else (
            "the program did not end on its close button")

    def run_case(self, replace=False):
        failures = []
        try:
            why = self.prepare()
            if why:
                return [self.label("setup") + ": " + why]
            starts = ["first start", "saved placement"] if self.row["saved"] else ["first start"]
            for start in starts:
                label = self.label(start)
                got = self.launch()
                if isinstance(got, str):
                    failures.append(label + ": " + got)
                    break
                wid, pid = got
                why = self.check_frame(wid, label, replace and start == "first start")
                if why:
                    failures.append(label + ": " + why)
                if start == "first start" and len(starts) > 1:
                    why = self.quit(wid, pid)
                    if why:
                        failures.append(label + ": " + why)
                        stop_pid(pid)
                        break
                else:
                    stop_pid(pid)
        finally:
            self.desk.close()
        return failures


def install_payload(build, prefix, log):
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix, "--component", "payload"],
                       stdout=log, stderr=log, timeout=120)
    return r.returncode == 0 and os.access(os.path.join(prefix, "Program", "Halvion7"), os.X_OK)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in PROGRAMS:
        print(__doc__)
        return 2
    program, exe, build = sys.argv[1:]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    if not os.access(exe, os.X_OK):
        print("no program at " + exe)
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="cw-wm-") as top:
        os.chmod(top, 0o755)
        log_path = os.path.join(top, "x.log")
        payload = os.path.join(top, "payload")
        with open(log_path, "w") as log:
            if any(way == "installed" for _, way, _ in CASES) and not install_payload(
                    build, payload, log):
                failures.append("the payload could not be installed from " + build)
            else:
                for i, (size, way, late) in enumerate(CASES):
                    home = os.path.join(top, "home%d" % i)
                    os.makedirs(home)
                    case = Case(program, exe, payload, size, way, late, home, log)
                    failures += case.run_case(i == 0 and PROGRAMS[program]["put_back"])
        if failures:
            print("\n".join(["FAILED: " + f for f in failures]))
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-30:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
