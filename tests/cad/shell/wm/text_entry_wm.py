#!/usr/bin/env python3
"""Typing into the text window under a window manager, as a user does.

Starts Xvfb and openbox (as first_start_wm.py does), then Tevara7 with a
fresh home whose key table puts 文字 on the key M.  M opens the text window
over the drawing; the user clicks into the drawing where the text goes (on
the window, which stands there), types with real key events and presses
Enter; the next click places the text and opens the window again for a
second text.  The drawing is then saved as DXF through 名前を付けて保存
(F12), the name typed into the file dialog, and both texts must be in the
file.  Every wait has a deadline; everything started is ended.  With
CW_WM_SHOT=<path> screenshots are left at <path>.N.png.

Usage: text_entry_wm.py <Tevara7 executable>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, openbox or X tools).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_start_wm import SKIP, TOOLS, run, start_desktop, stop, wait_for  # noqa: E402

TEXTS = ("Room1 5400x3600", "Second2")
KEY_M = 22  # the key table's entry of M (0-9 digits, 10-35 letters)
CMD_TEXT = 32872  # 文字


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    procs = []
    with tempfile.TemporaryDirectory(prefix="cw-text-wm-") as home:
        log_path = os.path.join(home, "x.log")
        with open(log_path, "w") as log:
            try:
                result = check(program, home, log, procs)
            finally:
                for p in reversed(procs):
                    stop(p)
        if result != 0:
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-30:]))
        return result


def visible_windows(env, pid):
    """(id, name) of the program's visible windows."""
    out = []
    for wid in run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env).split():
        out.append((wid, run(["xdotool", "getwindowname", wid], env).rstrip("\n")))
    return out


def window_named(env, pid, test):
    for wid, name in visible_windows(env, pid):
        if test(name):
            return wid
    return None


def geometry(env, wid):
    """(x, y, width, height) of a window on the screen."""
    out = run(["xdotool", "getwindowgeometry", "--shell", wid], env)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    except (KeyError, ValueError):
        return None


def check(program, home, log, procs):
    env = start_desktop(home, log, procs)
    if env is None:
        print("the window manager did not start")
        return 1
    # The key M runs 文字 (the user's key table).
    profile = os.path.join(env["XDG_CONFIG_HOME"], "CW")
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "Tevara7.ini"), "w") as f:
        f.write("[Keys]\nKey#%d=%d\n" % (KEY_M, CMD_TEXT))
    app = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb"), stdout=log, stderr=log)
    procs.append(app)

    def fail(what):
        print(what)
        print("windows: %s" % visible_windows(env, app.pid))
        if os.environ.get("CW_WM_SHOT"):
            run(["import", "-window", "root", os.environ["CW_WM_SHOT"] + ".fail.png"], env, timeout=10)
        return 1

    main = wait_for(lambda: window_named(env, app.pid, lambda n: n.endswith(" - Tevara7")),
                    time.monotonic() + 30, poll=0.1)
    if not main:
        return fail("no main window")
    # The splash goes, the main window settles.
    wait_for(lambda: len(visible_windows(env, app.pid)) == 1, time.monotonic() + 10, poll=0.1)
    g = wait_for(lambda: geometry(env, main), time.monotonic() + 5)
    if not g:
        return fail("no geometry of the main window")
    x, y, w, h = g
    def xdo(*args):
        subprocess.run(["xdotool"] + list(args), env=env, stdout=log, stderr=log, timeout=10)

    def entry_window():
        return window_named(env, app.pid, lambda s: s == "文字")

    def shot(name):
        if os.environ.get("CW_WM_SHOT"):
            run(["import", "-window", "root", os.environ["CW_WM_SHOT"] + name], env, timeout=10)

    # M in the drawing starts 文字 and its text window opens.  The user
    # clicks into the drawing where the text goes (the middle, where the
    # window stands), types and presses Enter: the text hangs on the
    # pointer; the next click places it and opens the window for the next
    # text.
    xdo("key", "m")
    if not wait_for(entry_window, time.monotonic() + 10, poll=0.05):
        return fail("no text window for 文字")
    first = (x + w * 6 // 10, y + h // 2)
    wg = geometry(env, entry_window())
    if not wg or not (wg[0] <= first[0] < wg[0] + wg[2] and wg[1] <= first[1] < wg[1] + wg[3]):
        print("note: the click into the drawing misses the text window %s" % (wg,))
    places = [first, (x + w * 6 // 10, y + h * 3 // 10), (x + w * 6 // 10, y + h * 7 // 10)]
    for n, text in enumerate(TEXTS):
        xdo("mousemove", str(places[n][0]), str(places[n][1]))
        xdo("click", "1")
        if not wait_for(entry_window, time.monotonic() + 10, poll=0.05):
            return fail("text %d: no text window after the click" % (n + 1))
        # As the user: the window is there and has the keyboard (the window
        # manager gave it), typing starts.
        entry = entry_window()
        wait_for(lambda: run(["xdotool", "getwindowfocus"], env).strip() == entry,
                 time.monotonic() + 5, poll=0.05)
        time.sleep(0.3)
        xdo("type", "--delay", "20", text)
        shot(".%d.png" % n)
        xdo("key", "Return")
        if not wait_for(lambda: entry_window() is None, time.monotonic() + 10, poll=0.05):
            return fail("text %d: the text window stays after Enter" % (n + 1))
    # The last text placed; its window left with Esc, the command with another.
    xdo("mousemove", str(places[-1][0]), str(places[-1][1]))
    xdo("click", "1")
    if not wait_for(entry_window, time.monotonic() + 10, poll=0.05):
        return fail("no text window after placing the last text")
    xdo("key", "Escape")
    wait_for(lambda: entry_window() is None, time.monotonic() + 10, poll=0.05)
    xdo("key", "Escape")

    # Saved as DXF through the save dialog.
    out = os.path.join(home, "typed.dxf")
    xdo("key", "F12")
    dialog = wait_for(lambda: window_named(env, app.pid, lambda s: s == "名前を付けて保存"),
                      time.monotonic() + 15, poll=0.1)
    if not dialog:
        return fail("no save dialog after F12")
    time.sleep(0.3)
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "10", out)
    xdo("key", "Return")
    if not wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 0,
                    time.monotonic() + 20, poll=0.1):
        return fail("the drawing was not saved to " + out)
    time.sleep(0.3)
    with open(out, "rb") as f:
        data = f.read().decode("cp932", errors="replace")
    found = [t for t in TEXTS if t in data]
    print("texts in the saved drawing: %s" % found)
    if len(found) != len(TEXTS):
        if os.environ.get("CW_WM_SHOT"):
            shutil.copy(out, os.environ["CW_WM_SHOT"] + ".dxf")
        return fail("typed texts missing from the drawing: %s" %
                    [t for t in TEXTS if t not in found])
    return 0


if __name__ == "__main__":
    sys.exit(main())
