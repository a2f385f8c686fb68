#!/usr/bin/env python3
"""Enter held down in Lumeno7 under a window manager, with real key events:
one drawing program started per press, however long the key is held.

Lumeno7 is copied into a folder of its own beside a stand-in Tevara7 (a
script that writes a line per start), since the family's programs find
each other in their own folder first.  On a preview pane, then in the file
list (Tab switches), the drawing is clicked and Enter is held for two
seconds (xdotool keydown, wait, keyup).  xev listens to the same window and
counts the presses the X server sent, so that a server that does not repeat
held keys skips the test rather than passing it.  Last, Alt+F, C, C and
Enter open the CSV export: C moves between the two items of ファイル that
share it.

Usage: lumeno_held_enter_wm.py <Lumeno7> <drawing file>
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
from frame_input_wm import place  # noqa: E402

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xev")
SIZE = (1280, 900)
# Lumeno7's client area, and in it the first preview pane of the 16-pane
# layout and the first row of the file list (details).
CLIENT = (1, 20, 1152, 875)
PANE = (349, 160)
LIST_ROW = (289, 77)
HOLD = 2.0
FAKE = """#!/bin/sh
echo "$*" >> '{log}'
"""


def starts(log):
    try:
        with open(log) as f:
            return f.read().splitlines()
    except OSError:
        return []


def hold_enter(env, wid, top, n, point):
    """Clicks point of the client area, holds Enter; (presses the X server
    sent to the window, lines the stand-in wrote)."""
    log = os.path.join(top, "started.log")
    if os.path.exists(log):
        os.remove(log)
    events = os.path.join(top, "xev%d.out" % n)
    with open(events, "w") as out:
        xev = subprocess.Popen(["xev", "-id", wid, "-event", "keyboard"], env=env, stdout=out,
                               stderr=subprocess.DEVNULL)
        try:
            time.sleep(0.5)
            x, y = CLIENT[0] + point[0], CLIENT[1] + point[1]
            wm.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env)
            time.sleep(0.5)
            wm.run(["xdotool", "keydown", "Return"], env)
            time.sleep(HOLD)
            wm.run(["xdotool", "keyup", "Return"], env)
            # A start asked for lands within this wait.
            wm.wait_for(lambda: len(starts(log)) > 1, time.monotonic() + 2.0, poll=0.1)
            time.sleep(0.5)
        finally:
            wm.stop(xev)
    with open(events, errors="replace") as f:
        presses = f.read().count("KeyPress event")
    return presses, starts(log)


def check(lumeno, drawing, top, log):
    home = os.path.join(top, "home")
    os.makedirs(home)
    programs = os.path.join(top, "bin")
    os.makedirs(programs)
    shutil.copy2(lumeno, os.path.join(programs, "Lumeno7"))
    fake = os.path.join(programs, "Tevara7")
    with open(fake, "w") as f:
        f.write(FAKE.format(log=os.path.join(top, "started.log")))
    os.chmod(fake, 0o755)
    drawings = os.path.join(top, "drawings")
    os.makedirs(drawings)
    shutil.copyfile(drawing, os.path.join(drawings, "plan.tvd"))

    desk = wm.Desktop(home, log, SIZE)
    failures = []
    try:
        if not desk.start():
            return ["the window manager did not start"], False
        env = desk.env
        app_env = dict(env, QT_QPA_PLATFORM="xcb")
        lum = desk.add(subprocess.Popen([os.path.join(programs, "Lumeno7"), drawings], env=app_env,
                                        cwd=drawings, stdout=log, stderr=log))
        wid = wm.find_window_wait(r"^Lumeno7", env, lum.pid, True, 30)
        if not wid or not place(env, wid, CLIENT):
            return ["Lumeno7 did not show its window"], False
        time.sleep(1.5)
        repeated = True
        for n, (where, point, switch) in enumerate(
                [("a preview pane", PANE, None), ("the file list", LIST_ROW, "Tab")]):
            if switch:
                wm.run(["xdotool", "key", switch], env)
                time.sleep(1.0)
            presses, lines = hold_enter(env, wid, top, n, point)
            print("Enter held %.1f s on %s: %d presses reached the window, %d Tevara7 started" %
                  (HOLD, where, presses, len(lines)))
            if presses < 5:
                repeated = False
            if len(lines) != 1:
                failures.append("Enter held on %s started %d programs, not 1" % (where, len(lines)))
            elif not lines[0].endswith("plan.tvd"):
                failures.append("the program was started with %r" % lines[0])
        # The menus' letters with real keys: in ファイル, C moves between
        # ファイル名をコピー and CSV形式でエクスポート; Enter runs the one shown.
        # The letters go once the menu shows.
        wm.open_menu(env, lum.pid)
        for key in ("c", "c", "Return"):
            wm.run(["xdotool", "key", key], env)
            time.sleep(0.4)
        csv = wm.find_window_wait("CSV形式でエクスポート", env, lum.pid, True, 10)
        print("Alt+F, C, C, Enter %s the CSV export" % ("opened" if csv else "did NOT open"))
        if not csv:
            failures.append("Alt+F, C, C, Enter did not open the CSV export")
        return failures, repeated
    finally:
        desk.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="cw-wm-enter-") as top:
        log_path = os.path.join(top, "x.log")
        with open(log_path, "w") as log:
            failures, repeated = check(sys.argv[1], sys.argv[2], top, log)
        if not failures and not repeated:
            print("skipped: the X server did not repeat the held key")
            return SKIP
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-20:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
