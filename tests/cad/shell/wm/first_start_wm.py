#!/usr/bin/env python3
"""The first start of a program of the family (Tevara7 unless told) under a
window manager on a virtual X server.

Starts Xvfb on a free display, openbox on it, then the program with a fresh
home and settings folder; waits for the main window, reads the geometry of
the window manager's frame around it (title bar and borders included) and
checks that it lies inside the screen.  Everything started is ended again,
and every wait has a deadline.

Usage: first_start_wm.py <executable> [<main window title pattern>]
The pattern is a regular expression searched in the window titles; by
default " - Tevara7$" (Tevara7's splash window is called "Tevara7" alone).
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, window manager or X tools).
"""

import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN_W, SCREEN_H = 1024, 768
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop")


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


def start_xvfb(log, display_number=None):
    """Xvfb on display `display_number`, or on one it picks itself; (process,
    display) or None."""
    rfd, wfd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb"] + ([f":{display_number}"] if display_number is not None else []) +
        ["-displayfd", str(wfd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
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
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)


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


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    program = sys.argv[1]
    title = re.compile(sys.argv[2] if len(sys.argv) == 3 else r" - Tevara7$")
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    if not os.access(program, os.X_OK):
        print("no program at " + program)
        return 1

    procs = []
    with tempfile.TemporaryDirectory(prefix="cw-wm-") as home:
        log_path = os.path.join(home, "x.log")
        with open(log_path, "w") as log:
            try:
                result = check(program, title, home, log, procs)
            finally:
                for p in reversed(procs):
                    stop(p)
        if result != 0:
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-20:]))
        return result


def start_desktop(home, log, procs):
    """Xvfb and openbox on it; the environment of its clients, or None.

    Servers started side by side (the tests run in parallel) can race for
    a display: one that does not answer, or on which the window manager
    cannot open it, is ended and a fresh one started on another display,
    up to three times."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LC_ALL": "C.UTF-8"}
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(home, name.lower())
    env["XDG_RUNTIME_DIR"] = os.path.join(home, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    for attempt in range(3):
        # A retry takes a display of its own choosing, away from the low
        # numbers the first picks.
        started = start_xvfb(log, None if attempt == 0 else random.randint(100, 899))
        if not started:
            print("Xvfb did not start", file=log, flush=True)
            continue
        xvfb, display = started
        env["DISPLAY"] = display
        wm = None
        # The display answers, then the window manager announces itself on
        # the root window.
        if wait_for(lambda: run(["xprop", "-root"], env), time.monotonic() + 10, poll=0.1):
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)

            def announced():
                if "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env):
                    return "up"
                return "gone" if wm.poll() is not None else None

            if wait_for(announced, time.monotonic() + 15) == "up":
                procs.extend([xvfb, wm])
                return env
        print("attempt %d: the desktop on %s did not come up" % (attempt + 1, display), file=log,
              flush=True)
        stop(wm)
        stop(xvfb)
    return None


def check(program, title, home, log, procs):
    env = start_desktop(home, log, procs)
    if env is None:
        print("the window manager did not start")
        return 1

    app_env = dict(env, QT_QPA_PLATFORM="xcb")
    app = subprocess.Popen([program], env=app_env, stdout=log, stderr=log)
    procs.append(app)

    def main_window():
        ids = run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env).split()
        for wid in ids:
            if title.search(run(["xdotool", "getwindowname", wid], env).rstrip("\n")):
                return wid
        return None

    wid = wait_for(main_window, time.monotonic() + 20, poll=0.1)
    if not wid:
        print("no main window (program %s)" %
              ("running" if app.poll() is None else "exited %d" % app.returncode))
        return 1

    screen = (0, 0, SCREEN_W, SCREEN_H)

    def inside(g):
        return (g[0] >= screen[0] and g[1] >= screen[1] and g[0] + g[2] <= screen[0] + screen[2]
                and g[1] + g[3] <= screen[1] + screen[3])

    def frame_geometry():
        frame = outer_frame(wid, env)
        return window_geometry(frame, env) if frame else None

    # The program fits its frame once the window manager has reported it;
    # the geometry must be inside then and stay there.
    last = None
    deadline = time.monotonic() + 5
    settled = 0
    while time.monotonic() < deadline and settled < 5:
        last = frame_geometry()
        settled = settled + 1 if last and inside(last) else 0
        time.sleep(0.1)
    client = window_geometry(wid, env)
    print("screen %s, frame %s, client %s" % (screen, last, client))
    if not last or not client:
        print("no geometry")
        return 1
    if last == client:
        print("the window manager put no frame around the window")
        return 1
    if not inside(last):
        print("the frame does not lie inside the screen")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
