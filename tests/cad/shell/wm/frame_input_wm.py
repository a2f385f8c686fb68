#!/usr/bin/env python3
"""Tevara7 and Orvix7 side by side under a window manager on a virtual X
server, driven with real X events (xdotool):

- a symbol dragged out of Orvix7 (press, moves in steps, release) and
  dropped on Tevara7's drawing starts the fitting command there: Tevara7
  comes to the front and its option strip shows the command's controls;
- Esc then ends the command wherever the focus is in Tevara7's frame (the
  drawing, the command tree, the option strip's edit box): the option strip
  goes back to the one shown before the drop;
- a drawing dragged out of one of Lumeno7's preview panes (pressed while not
  yet selected) and dropped on Tevara7 opens there: a window of Tevara7 is
  called by the drawing's name.

Usage: frame_input_wm.py <Tevara7> <Orvix7> <folder of JW_OPT files>
                         <Lumeno7> <drawing file>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, window manager or X tools).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_start_wm as wm  # noqa: E402

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "compare")
SIZE = (1600, 1000)
# Client areas: Tevara7 on the left, Orvix7 on the right.
TEVARA = (1, 20, 880, 900)
ORVIX = (910, 40, 680, 900)
# Points in the client areas: the first symbol's cell of Orvix7, the
# drawing of Tevara7, the first edit box of the fitting command's strip.
SYMBOL = (330, 110)
DRAWING = (540, 440)
STRIP_EDIT = (144, 63)
# The first preview pane of Lumeno7 (placed where Orvix7 was).
PANE = (334, 160)
# The first group row of the command tree (a click opens or closes it).
TREE_GROUP = (65, 109)
# The band of Tevara7's client area that holds the option strip.
STRIP_BAND = (0, 44, 880, 28)


def image(env, wid, band, path):
    x, y, w, h = band
    subprocess.run(["import", "-window", wid, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                    path], env=env, capture_output=True, timeout=20)
    return path


def same(env, a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=env, capture_output=True,
                       text=True, timeout=20)
    try:
        return float(r.stderr.split()[0]) == 0
    except (ValueError, IndexError):
        return False


def active(env):
    out = wm.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env)
    return out.rsplit(" ", 1)[-1].strip().lower() if "#" in out else ""


def frame_of(env, wid):
    frame = wm.outer_frame(wid, env)
    return wm.window_geometry(frame, env) if frame and frame != wid else None


def place(env, wid, g):
    """Once the window manager has framed the window and the program has
    fitted it, the client area moved and sized to g."""
    seen = []

    def settled():
        seen.append(frame_of(env, wid))
        return len(seen) >= 5 and seen[-1] and all(f == seen[-1] for f in seen[-5:])

    wm.wait_for(settled, time.monotonic() + 10, poll=0.1)
    for _ in range(3):
        wm.run(["xdotool", "windowsize", wid, str(g[2]), str(g[3])], env)
        wm.run(["xdotool", "windowmove", wid, str(g[0]), str(g[1])], env)
        if wm.wait_for(lambda: wm.window_geometry(wid, env) == g, time.monotonic() + 3, poll=0.1):
            return True
    return False


def at(g, p):
    return g[0] + p[0], g[1] + p[1]


def drag(env, start, end):
    """Press, small moves past the drag distance, then steps to the target
    and release, as a hand does."""
    x, y = start
    wm.run(["xdotool", "mousemove", str(x), str(y)], env)
    time.sleep(0.2)
    wm.run(["xdotool", "mousedown", "1"], env)
    time.sleep(0.2)
    for i in range(1, 9):
        wm.run(["xdotool", "mousemove", str(x - 4 * i), str(y + 2 * i)], env)
        time.sleep(0.04)
    x, y = x - 32, y + 16
    steps = 16
    for i in range(1, steps + 1):
        wm.run(["xdotool", "mousemove", str(x + (end[0] - x) * i // steps),
                str(y + (end[1] - y) * i // steps)], env)
        time.sleep(0.06)
    time.sleep(0.4)
    wm.run(["xdotool", "mouseup", "1"], env)


def check(tevara, orvix, options, lumeno, drawing, top, log):
    failures = []
    home = os.path.join(top, "home")
    os.makedirs(home)
    folder = os.path.join(home, "opt")
    shutil.copytree(options, folder)
    desk = wm.Desktop(home, log, SIZE)
    try:
        if not desk.start():
            return ["the window manager did not start"]
        env = desk.env
        app_env = dict(env, QT_QPA_PLATFORM="xcb")
        t = desk.add(subprocess.Popen([tevara], env=app_env, cwd=home, stdout=log, stderr=log))
        tw = wm.find_window_wait(r" - Tevara7$", env, t.pid, True, 30)
        o = desk.add(subprocess.Popen([orvix, folder], env=app_env, cwd=folder, stdout=log,
                                      stderr=log))
        ow = wm.find_window_wait(r"^Orvix7", env, o.pid, True, 30)
        if not tw or not ow:
            return ["no main window (Tevara7 %s, Orvix7 %s)" % (tw, ow)]
        if not place(env, tw, TEVARA) or not place(env, ow, ORVIX):
            return ["the windows could not be placed side by side"]
        time.sleep(1.0)
        idle = image(env, tw, STRIP_BAND, os.path.join(top, "idle.png"))
        focus_ways = [
            ("the drawing", lambda: wm.run(["xdotool", "key", "ctrl+e"], env)),
            ("the command tree", lambda: wm.run(["xdotool", "mousemove"] + [
                str(v) for v in at(TEVARA, TREE_GROUP)] + ["click", "1"], env)),
            ("the option strip's edit box", lambda: wm.run(["xdotool", "mousemove"] + [
                str(v) for v in at(TEVARA, STRIP_EDIT)] + ["click", "1"], env)),
        ]
        for n, (where, focus) in enumerate(focus_ways):
            wm.run(["xdotool", "windowactivate", "--sync", ow], env)
            drag(env, at(ORVIX, SYMBOL), at(TEVARA, DRAWING))
            shot = os.path.join(top, "drop%d.png" % n)
            started = wm.wait_for(
                lambda: active(env) == hex(int(tw)) and not same(
                    env, image(env, tw, STRIP_BAND, shot), idle), time.monotonic() + 10, poll=0.2)
            if not started:
                failures.append("drop %d: the symbol dropped on Tevara7 started no command "
                                "(active window %s)" % (n + 1, active(env)))
                continue
            wm.run(["xdotool", "windowactivate", "--sync", tw], env)
            focus()
            time.sleep(0.4)
            wm.run(["xdotool", "key", "Escape"], env)
            shot = os.path.join(top, "esc%d.png" % n)
            ended = wm.wait_for(lambda: same(env, image(env, tw, STRIP_BAND, shot), idle),
                                time.monotonic() + 5, poll=0.2)
            print("drop %d started the fitting command; Esc in %s %s it" % (
                n + 1, where, "ended" if ended else "did NOT end"))
            if not ended:
                failures.append("Esc with the focus in %s did not end the command" % where)
                wm.run(["xdotool", "key", "ctrl+e", "Escape"], env)
        # A drawing of Lumeno7 dropped on Tevara7.
        wm.stop(o)
        drawings = os.path.join(home, "drawings")
        os.makedirs(drawings)
        name = "plan" + os.path.splitext(drawing)[1]
        shutil.copyfile(drawing, os.path.join(drawings, name))
        lum = desk.add(subprocess.Popen([lumeno, drawings], env=app_env, cwd=drawings, stdout=log,
                                        stderr=log))
        lw = wm.find_window_wait(r"^Lumeno7", env, lum.pid, True, 30)
        if not lw or not place(env, lw, ORVIX):
            return failures + ["Lumeno7 did not show its window beside Tevara7"]
        time.sleep(1.0)
        wm.run(["xdotool", "windowactivate", "--sync", lw], env)
        drag(env, at(ORVIX, PANE), at(TEVARA, DRAWING))
        title = "^" + name.replace(".", "\\.") + " - Tevara7$"
        opened = wm.find_window_wait(title, env, None, True, 15)
        print("the drawing dragged from Lumeno7 %s in Tevara7" % (
            "opened" if opened else "did NOT open"))
        if not opened:
            failures.append("the drawing dragged from Lumeno7 did not open in Tevara7")
    finally:
        desk.close()
    return failures


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="cw-wm-input-") as top:
        log_path = os.path.join(top, "x.log")
        with open(log_path, "w") as log:
            failures = check(*sys.argv[1:6], top, log)
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-20:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
