#!/usr/bin/env python3
"""The hand-offs of a drawing through the desktop, on a plain window-manager
desktop (Xvfb and openbox, no desktop environment) in a scratch home.

1. Tevara7 of the build runs once (it registers its file types for itself).
   Then a real Lumeno7 whose folder holds a recording stand-in of Tevara7
   opens a drawing by double click, by Enter and by ツール > Tevara7で開く
   (Ctrl+B): each time the family's Tevara7 beside it gets the drawing, and
   no message comes up.
2. The association tool Sarneth registers .tvd; the desktop's own opener,
   `xdg-open x.tvd` (xdg-utils without a desktop environment, which asks
   `file` what the file is), then starts that Tevara7 with the drawing.

Usage: desktop_handoff_test.py <program folder> <a .tvd drawing>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, openbox, X tools or xdg-utils).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cad", "shell", "wm"))
import first_start_wm as wm  # noqa: E402

TOOLS = wm.TOOLS + ("xdg-open", "xdg-mime", "file")


def link_or_copy(src, dst):
    """The program under another folder: /proc/self/exe then names that
    folder (a symbolic link would name the build folder)."""
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def recorded(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    folder, sample = sys.argv[1], sys.argv[2]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return wm.SKIP
    procs = []
    with tempfile.TemporaryDirectory(prefix="cw-handoff-") as home:
        log_path = os.path.join(home, "x.log")
        with open(log_path, "w") as log:
            try:
                failures = check(folder, sample, home, log, procs)
            finally:
                for p in reversed(procs):
                    wm.stop(p)
        for f in failures:
            print(f)
        if failures:
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-30:]))
        return 1 if failures else 0


def check(folder, sample, home, log, procs):
    failures = []
    env = wm.start_desktop(home, log, procs)
    if env is None:
        return ["the window manager did not start"]
    # No session bus: xdg-open does not find (or start) one either.
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(home, "no-bus")
    bin_dir = os.path.join(home, "bin")
    drawings = os.path.join(home, "drawings")
    os.makedirs(bin_dir)
    os.makedirs(drawings)
    record = os.path.join(home, "tevara7-args.txt")
    stub = os.path.join(bin_dir, "Tevara7")
    with open(stub, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % record)
    os.chmod(stub, 0o755)
    for program in ("Lumeno7", "Sarneth"):
        link_or_copy(os.path.join(folder, program), os.path.join(bin_dir, program))
    drawing = os.path.join(drawings, "x.tvd")
    shutil.copyfile(sample, drawing)
    env["PATH"] = bin_dir + ":/usr/bin:/bin"

    # Tevara7 of the build, once, as a user starts it: it registers its
    # types for itself (pointing at that program, not the stand-in).
    try:
        subprocess.run([os.path.join(folder, "Tevara7"), "-quit-after-start"],
                       env=dict(env, QT_QPA_PLATFORM="offscreen"), stdout=log, stderr=log,
                       stdin=subprocess.DEVNULL, timeout=60)
    except subprocess.TimeoutExpired:
        return ["Tevara7 -quit-after-start did not end"]
    entry = os.path.join(env["XDG_DATA_HOME"], "applications", "calderwyn-tevara7.desktop")
    if not os.path.exists(entry):
        return ["Tevara7 registered nothing: no " + entry]

    failures += check_lumeno(env, bin_dir, drawing, record, log, procs)
    failures += check_xdg_open(env, bin_dir, drawing, record, log)
    return failures


def check_lumeno(env, bin_dir, drawing, record, log, procs):
    failures = []
    # One preview pane filling the page: a double click in the middle of the
    # window's right part lands on the drawing.
    profile = os.path.join(env["XDG_CONFIG_HOME"], "CW")
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "Lumeno7.ini"), "wb") as f:
        f.write(b"[Settings]\r\nDivide_Mode=32780\r\nLast_Divide=32780\r\n")
    app = subprocess.Popen([os.path.join(bin_dir, "Lumeno7"), os.path.dirname(drawing)],
                           env=dict(env, QT_QPA_PLATFORM="xcb"), stdout=log, stderr=log)
    procs.append(app)

    def windows():
        return wm.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env).split()

    def main_window():
        for wid in windows():
            if "Lumeno7" in wm.run(["xdotool", "getwindowname", wid], env):
                return wid
        return None

    wid = wm.wait_for(main_window, time.monotonic() + 30, poll=0.1)
    if not wid:
        return ["no Lumeno7 window"]
    # The window settles (placement, first layout) before it is clicked.
    time.sleep(1.0)
    geometry = wm.window_geometry(wid, env)
    if not geometry:
        return ["no geometry of the Lumeno7 window"]
    x, y, w, h = geometry
    at = (x + w * 2 // 3, y + h * 3 // 5)
    steps = [
        ("double click", [["mousemove", "--sync", str(at[0]), str(at[1])],
                          ["click", "--repeat", "2", "--delay", "80", "1"]]),
        ("Enter", [["key", "--window", wid, "Return"]]),
        ("ツール > Tevara7で開く (Ctrl+B)", [["key", "--window", wid, "ctrl+b"]]),
    ]
    for what, actions in steps:
        before = len(recorded(record))
        wm.run(["xdotool", "windowactivate", "--sync", wid], env)
        for a in actions:
            wm.run(["xdotool"] + a, env)
        got = wm.wait_for(lambda: len(recorded(record)) > before, time.monotonic() + 10)
        if not got:
            failures.append("Lumeno7 %s: the family's Tevara7 got nothing" % what)
        else:
            # Once, and only once.
            time.sleep(0.5)
            if recorded(record)[before:] != [drawing]:
                failures.append("Lumeno7 %s: Tevara7 got %r" % (what, recorded(record)[before:]))
        others = [w for w in windows() if w != wid]
        if others:
            names = [wm.run(["xdotool", "getwindowname", o], env).strip() for o in others]
            failures.append("Lumeno7 %s: another window came up: %s" % (what, names))
            for o in others:
                wm.run(["xdotool", "key", "--window", o, "Escape"], env)
    wm.stop(app)
    return failures


def check_xdg_open(env, bin_dir, drawing, record, log):
    failures = []
    r = subprocess.run([os.path.join(bin_dir, "Sarneth"), "1", ".tvd", "Tevara7 図面", "0"], env=env,
                       stdout=log, stderr=log, stdin=subprocess.DEVNULL, timeout=30)
    if r.returncode != 0:
        return ["Sarneth 1 .tvd: exit %d" % r.returncode]
    kind = wm.run(["xdg-mime", "query", "filetype", drawing], env).strip()
    default = wm.run(["xdg-mime", "query", "default", kind], env).strip()
    print("xdg-mime: %s -> %s" % (kind, default or "(no program)"))
    before = len(recorded(record))
    try:
        r = subprocess.run(["xdg-open", drawing], env=env, stdout=log, stderr=log,
                           stdin=subprocess.DEVNULL, timeout=30)
    except subprocess.TimeoutExpired:
        return ["xdg-open did not end"]
    if r.returncode != 0:
        failures.append("xdg-open x.tvd: exit %d" % r.returncode)
    if not wm.wait_for(lambda: len(recorded(record)) > before, time.monotonic() + 10):
        failures.append("xdg-open x.tvd: Tevara7 was not started")
    elif recorded(record)[-1] != drawing:
        failures.append("xdg-open x.tvd: Tevara7 got %r" % recorded(record)[-1])
    return failures


if __name__ == "__main__":
    sys.exit(main())
