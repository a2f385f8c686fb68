#!/usr/bin/env python3
"""Tevara7's processes and windows under a window manager on a virtual X
server (Xvfb and openbox), driven with real X events (xdotool), one part per
run:

open    A drawing named on the command line (as Lumeno7 and the desktop
        start Tevara7) while another Tevara7 has it open.  Started twice on
        one profile, the second start hands the drawing to the first, whose
        window comes to the front, and ends; so does a start that names the
        drawing another way (a symbolic link to it, ./sub/../plan.tvd, a
        path through a linked folder).  Started from another profile
        (which shares no instance with the first), it asks "... は他で開か
        れています。..."; after はい the drawing opens but Ctrl+S asks for a
        new name; after いいえ the start ends.  In each case a line is drawn
        and Ctrl+S pressed in each window the drawing is open in, in the
        order that loses work when both save over one file; the saved files
        must hold every line drawn (counted by ezdxf in DXF copies that a
        Tevara7 automation server writes on a private session bus).
help    ファイル > 終了 with the help window open ends the process, which
        lets go of the drawing's lock; F1 shows a minimised help window
        again (restored and active).
viewer  The same for Lumeno7 and Orvix7 (the program named): ファイル >
        終了 with the help window open ends the process.
lumeno  Tevara7 started from Lumeno7 (a double click on a drawing's preview)
        opens in front: its window becomes the active one.

Every wait has a deadline; everything started is ended.

Usage: program_windows_wm.py open|help <Tevara7>
       program_windows_wm.py viewer <Lumeno7|Orvix7>
       program_windows_wm.py lumeno <Tevara7> <Lumeno7>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, window manager, X tools, session
bus or ezdxf).
"""

import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_start_wm as wm  # noqa: E402

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop")
KEY_L = 21  # the key table's entry of L (0-9 digits, 10-35 letters)
CMD_TWO_POINT_LINE = 32799  # 2点間線
PYTHON = "/usr/bin/python3"


# ---- the judge: lines counted in DXF copies --------------------------------------------------


def judge_inner(program, args):
    """Inside a private session bus: a Tevara7 automation server makes empty
    drawings ("make" paths) or writes DXF copies of drawings and prints the
    number of lines of each ("count" paths)."""
    import dbus
    mode, paths = args[0], args[1:]
    server = subprocess.Popen([program, "-Automation"],
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        bus = dbus.SessionBus()
        if not wm.wait_for(lambda: bus.name_has_owner("Tevara.Document"),
                           time.monotonic() + 60, poll=0.1):
            print("no automation server")
            return 1
        doc = dbus.Interface(bus.get_object("Tevara.Document", "/Tevara/Document"),
                             "Tevara.Document")
        doc.Init()
        for path in paths:
            if mode == "make":
                ok, message = doc.SaveAsChecked(path)
                if not ok:
                    print("could not make %s: %s" % (path, message))
                    return 1
                continue
            if not os.path.exists(path):
                print("%s 0" % path)
                continue
            ok, message = doc.OpenChecked(path)
            if not ok:
                print("could not open %s: %s" % (path, message))
                return 1
            copy = path + ".judge.dxf"
            ok, message = doc.SaveAsChecked(copy)
            if not ok:
                print("could not copy %s: %s" % (path, message))
                return 1
            import ezdxf
            print("%s %d" % (path, len(ezdxf.readfile(copy).modelspace().query("LINE"))))
            os.remove(copy)
        doc.Quit()
        server.wait(timeout=30)
    finally:
        wm.stop(server)
    return 0


def judge(program, home, mode, paths, log):
    """Runs judge_inner on a session bus of its own: {path: lines} for
    "count", {} for "make"; None when it failed."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LC_ALL": "C.UTF-8",
           "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_DATA_HOME": os.path.join(home, "data"),
           "XDG_RUNTIME_DIR": os.path.join(home, "run")}
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    try:
        r = subprocess.run(["dbus-run-session", "--", PYTHON, os.path.abspath(__file__),
                            "--judge", program, mode] + paths, env=env, capture_output=True,
                           text=True, timeout=180)
    except subprocess.TimeoutExpired:
        print("the judge did not finish", file=log, flush=True)
        return None
    log.write(r.stdout + r.stderr)
    log.flush()
    if r.returncode != 0:
        print("judge: " + r.stdout.strip())
        return None
    counts = {}
    for line in r.stdout.splitlines():
        path, _, n = line.rpartition(" ")
        if path in paths and n.isdigit():
            counts[path] = int(n)
    return counts


# ---- windows and keys ------------------------------------------------------------------------


def active(env):
    out = wm.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env)
    m = re.search(r"#\s*(0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else 0


def named(env, pid, test):
    """A visible window of the process whose name passes test."""
    for wid in wm.windows_of(pid, env, True):
        if test(wm.run(["xdotool", "getwindowname", wid], env).rstrip("\n")):
            return wid
    return None


def wait_named(env, pid, test, seconds):
    return wm.wait_for(lambda: named(env, pid, test), time.monotonic() + seconds, poll=0.1)


def geometry(env, wid):
    out = wm.run(["xdotool", "getwindowgeometry", "--shell", wid], env)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    except (KeyError, ValueError):
        return None


def net_state(env, wid):
    return wm.run(["xprop", "-id", wid, "_NET_WM_STATE"], env)


def viewable(env, wid):
    return "IsViewable" in wm.run(["xwininfo", "-id", wid], env)


def ended(proc):
    return proc.poll() is not None


def locked(path):
    """Whether some program holds a lock on the drawing (as Tevara7 tests it)."""
    with open(path, "rb") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            return True
        fcntl.flock(f, fcntl.LOCK_UN)
    return False


class Desk:
    """Xvfb and openbox; profiles, programs and keys on it."""

    def __init__(self, top, log):
        self.top = top
        self.log = log
        self.procs = []
        self.env = wm.start_desktop(os.path.join(top, "home"), log, self.procs)

    def profile(self, name):
        """The environment of a program with a profile of its own (its own
        instances): the key L draws a line between two points."""
        config = os.path.join(self.top, "config-" + name)
        os.makedirs(os.path.join(config, "CW"), exist_ok=True)
        with open(os.path.join(config, "CW", "Tevara7.ini"), "w") as f:
            f.write("[Keys]\nKey#%d=%d\n" % (KEY_L, CMD_TWO_POINT_LINE))
        return dict(self.env, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config)

    def start(self, args, env):
        proc = subprocess.Popen(args, env=env, cwd=self.top, stdout=self.log, stderr=self.log)
        self.procs.append(proc)
        return proc

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, stdout=self.log, stderr=self.log,
                       timeout=15)

    def activate(self, wid):
        self.xdo("windowactivate", wid)
        wm.wait_for(lambda: active(self.env) == int(wid), time.monotonic() + 5, poll=0.05)
        time.sleep(0.3)

    def file_exit(self, wid, pid):
        """ファイル > 終了 from the keyboard in the window: Alt+F, then X once
        the menu shows; False when the menu never showed."""
        if not wm.open_menu(self.env, pid, before_each=lambda: self.activate(wid)):
            return False
        self.xdo("key", "x")
        return True

    def band(self, box, name):
        """The screen's pixels in box (x, y, width, height)."""
        path = os.path.join(self.top, name + ".png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (box[2], box[3],
                                                                             box[0], box[1]),
                        "+repage", path], env=self.env, capture_output=True, timeout=20)
        return path

    def same(self, a, b):
        r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=self.env,
                           capture_output=True, text=True, timeout=20)
        try:
            return float(r.stderr.split()[0]) == 0
        except (ValueError, IndexError):
            return False

    def draw_line_and_save(self, wid, n, path):
        """A line between two points of the drawing (the n-th: its own
        place), seen drawn on the screen, then Ctrl+S; True when the file
        was written.  A line that did not get drawn (keys or clicks lost on
        a loaded machine) is drawn again, three times at the most."""
        self.activate(wid)
        drawn = False
        for attempt in range(3):
            # Where the window is once it stays put: a window just brought
            # back from an icon may still be placed by the window manager
            # on a loaded machine.
            seen = [geometry(self.env, wid)]

            def placed():
                time.sleep(0.3)
                now = geometry(self.env, wid)
                same = now is not None and now == seen[0]
                seen[0] = now
                return same
            wm.wait_for(placed, time.monotonic() + 8, poll=0.1)
            g = seen[0]
            if not g:
                return False
            x, y, w, h = g
            row = h * (3 + n) // 10
            box = (x + w * 4 // 10 - 6, y + row - 4, w * 3 // 10 + 12, 9)
            # The band of the option strip: it changes while a command runs.
            strip = (x, y + 44, min(w, 880), 28)
            idle = self.band(strip, "idle")
            empty = self.band(box, "empty")
            self.xdo("key", "l")
            started = wm.wait_for(lambda: not self.same(idle, self.band(strip, "strip")),
                                  time.monotonic() + 5, poll=0.2)
            for px in (x + w * 4 // 10, x + w * 7 // 10):
                self.xdo("mousemove", str(px), str(y + row))
                time.sleep(0.3)
                self.xdo("click", "1")
                time.sleep(0.4)
            self.xdo("key", "Escape")
            # The command has ended (the strip is idle again) and the line
            # stays on the screen.
            ended_ = wm.wait_for(lambda: self.same(idle, self.band(strip, "strip")),
                                 time.monotonic() + 5, poll=0.2)
            # The screen settled (a rubber band left by a lost click is
            # erased only when the loaded program gets to it): two looks in a
            # row the same, then the line is there or not.
            last = [self.band(box, "line-a")]

            def settled():
                time.sleep(0.4)
                now = self.band(box, "line-b" if last[0].endswith("line-a.png") else "line-a")
                same = self.same(last[0], now)
                last[0] = now
                return same
            wm.wait_for(settled, time.monotonic() + 8, poll=0.1)
            drawn = bool(started and ended_ and not self.same(empty, last[0]))
            if drawn:
                break
            print("line %d not drawn (attempt %d: command %s, ended %s)" % (
                n + 1, attempt + 1, bool(started), bool(ended_)), file=self.log, flush=True)
            self.xdo("key", "Escape")
            self.activate(wid)
        if not drawn:
            return False
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        self.xdo("key", "ctrl+s")
        return bool(wm.wait_for(
            lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before,
            time.monotonic() + 10, poll=0.1))

    def close(self):
        for p in reversed(self.procs):
            wm.stop(p)


def main_window(name):
    return lambda title: title == name + " - Tevara7"


def question_of(env, pid):
    """The message box of the process (a dialog called "Tevara7")."""
    for wid in wm.windows_of(pid, env, True):
        if (wm.run(["xdotool", "getwindowname", wid], env).rstrip("\n") == "Tevara7" and
                "DIALOG" in wm.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"], env)):
            return wid
    return None


def wait_question(env, pid, seconds):
    return wm.wait_for(lambda: question_of(env, pid), time.monotonic() + seconds, poll=0.1)


# ---- the parts -------------------------------------------------------------------------------


def part_open(program, top, log):
    failures = []
    made = judge(program, os.path.join(top, "judge"), "make",
                 [os.path.join(top, n) for n in ("plan.tvd", "shared.tvd")], log)
    if made is None:
        return ["the drawings could not be made"]
    desk = Desk(top, log)
    if desk.env is None:
        return ["the window manager did not start"]
    env = desk.env
    edits = []  # (file, lines drawn into it)
    try:
        # One profile: the second start hands the drawing to the first.
        plan = os.path.join(top, "plan.tvd")
        one = desk.profile("one")
        a = desk.start([program, plan], one)
        aw = wait_named(env, a.pid, main_window("plan.tvd"), 30)
        if not aw:
            return ["plan.tvd: no window of the first Tevara7"]
        # The first window minimised: the hand-over must bring it back.
        desk.xdo("windowminimize", aw)
        wm.wait_for(lambda: not viewable(env, aw), time.monotonic() + 10, poll=0.1)
        b = desk.start([program, plan], one)
        gone = wm.wait_for(lambda: ended(b), time.monotonic() + 20, poll=0.1)
        bw = None if gone else named(env, b.pid, main_window("plan.tvd"))
        print("second start of plan.tvd on the same profile: %s" % (
            "ended with %d" % b.returncode if gone else "still running (window %s)" % bw))
        if not gone or b.returncode != 0:
            failures.append("plan.tvd: the second start did not hand the drawing over and end")
        front = wm.wait_for(lambda: viewable(env, aw) and active(env) == int(aw),
                            time.monotonic() + 10, poll=0.1)
        print("the first Tevara7's window %s in front" % ("is" if front else "is NOT"))
        if not front:
            failures.append("plan.tvd: the first Tevara7's window did not come to the front "
                            "(active window 0x%x)" % active(env))
        if bw is None and not gone:
            bw = wait_named(env, b.pid, main_window("plan.tvd"), 20)
        # Other spellings of the same file, started from the folder of the
        # drawing: they are the same drawing and go to the first window too.
        os.symlink(plan, os.path.join(top, "link.tvd"))
        os.makedirs(os.path.join(top, "sub"))
        os.symlink(top, os.path.join(top, "linked"))
        for spelling in (os.path.join(top, "link.tvd"), "./sub/../plan.tvd", "linked/plan.tvd"):
            if ended(a):
                break
            desk.xdo("windowminimize", aw)
            wm.wait_for(lambda: not viewable(env, aw), time.monotonic() + 10, poll=0.1)
            other = desk.start([program, spelling], one)
            left = wm.wait_for(lambda: ended(other), time.monotonic() + 20, poll=0.1)
            print("plan.tvd started as %s: %s" % (
                spelling, "ended with %d" % other.returncode if left else "still running"))
            if not left or other.returncode != 0:
                failures.append("plan.tvd as %s: the start did not hand the drawing over and "
                                "end" % spelling)
                wm.stop(other)
            came = wm.wait_for(lambda: viewable(env, aw) and active(env) == int(aw),
                               time.monotonic() + 10, poll=0.1)
            if not came:
                failures.append("plan.tvd as %s: the first Tevara7's window did not come to the "
                                "front" % spelling)
        # The user draws in the first window, then in the window in front
        # for the second start (the first one again when it was handed over).
        if desk.draw_line_and_save(aw, 0, plan):
            edits.append(plan)
        else:
            failures.append("plan.tvd: the first Tevara7 did not save")
        second = bw if bw and not ended(b) else aw
        if desk.draw_line_and_save(second, 1, plan):
            edits.append(plan)
        else:
            failures.append("plan.tvd: the second edit was not saved")

        # Another profile: the question, はい, then Ctrl+S asks for a name.
        shared = os.path.join(top, "shared.tvd")
        copy = os.path.join(top, "shared-2.tvd")
        c = desk.start([program, shared], one)
        cw = wait_named(env, c.pid, main_window("shared.tvd"), 30)
        if not cw:
            return failures + ["shared.tvd: no window of the first Tevara7"]
        d = desk.start([program, shared], desk.profile("two"))
        asked = wait_question(env, d.pid, 20)
        print("shared.tvd from another profile: %s" % ("asked" if asked else "NOT asked"))
        dw = None
        if asked:
            desk.activate(asked)
            desk.xdo("key", "Return")  # はい (the default button)
            dw = wait_named(env, d.pid, main_window("shared.tvd"), 20)
            if not dw:
                failures.append("shared.tvd: はい did not open the drawing")
        else:
            failures.append("shared.tvd: the start from another profile did not ask")
            dw = wait_named(env, d.pid, main_window("shared.tvd"), 20)
        if desk.draw_line_and_save(cw, 0, shared):
            edits.append(shared)
        else:
            failures.append("shared.tvd: the first Tevara7 did not save")
        if dw:
            g = geometry(env, dw)
            saved = desk.draw_line_and_save(dw, 1, shared)
            dialog = wait_named(env, d.pid, lambda t: t == "名前を付けて保存", 10)
            print("Ctrl+S in the drawing opened after はい: %s" % (
                "asks for a name" if dialog else "saved over the file" if saved
                else "did nothing"))
            if dialog:
                desk.activate(dialog)
                desk.xdo("key", "ctrl+a")
                desk.xdo("type", "--delay", "10", copy)
                desk.xdo("key", "Return")
                if wm.wait_for(lambda: os.path.exists(copy), time.monotonic() + 15, poll=0.1):
                    edits.append(copy)
                else:
                    failures.append("shared.tvd: the copy was not saved under its new name")
            elif saved:
                edits.append(shared)
                failures.append("shared.tvd: Ctrl+S saved over the file the other one has open")
            else:
                failures.append("shared.tvd: Ctrl+S neither saved nor asked for a name (%s)" % (g,))
            # いいえ ends the start and opens nothing.
            e = desk.start([program, shared], desk.profile("three"))
            asked = wait_question(env, e.pid, 20)
            if asked:
                desk.activate(asked)
                desk.xdo("key", "Escape")
            stopped = wm.wait_for(lambda: ended(e), time.monotonic() + 20, poll=0.1)
            print("いいえ: the start %s" % ("ended" if stopped else "goes on"))
            if not asked or not stopped:
                failures.append("shared.tvd: いいえ did not end the start (asked: %s)" % bool(asked))
        # Everything closed before the files are judged.
        for p in (a, b, c, d):
            wm.stop(p)
        counts = judge(program, os.path.join(top, "judge"), "count",
                       sorted(set([plan, shared, copy])), log)
        if counts is None:
            return failures + ["the saved drawings could not be judged"]
        kept = sum(counts.values())
        print("edits kept of edits made: %d of %d (%s)" % (
            kept, len(edits), ", ".join("%s %d" % (os.path.basename(p), n)
                                        for p, n in sorted(counts.items()))))
        if kept != len(edits) or len(edits) != 4:
            failures.append("edits kept of edits made: %d of %d" % (kept, len(edits)))
    finally:
        desk.close()
    return failures


def part_help(program, top, log):
    failures = []
    plan = os.path.join(top, "plan.tvd")
    made = judge(program, os.path.join(top, "judge"), "make", [plan], log)
    if made is None:
        return ["the drawing could not be made"]
    desk = Desk(top, log)
    if desk.env is None:
        return ["the window manager did not start"]
    env = desk.env
    try:
        a = desk.start([program, plan], desk.profile("one"))
        aw = wait_named(env, a.pid, main_window("plan.tvd"), 30)
        if not aw:
            return ["no main window"]
        # The splash goes; the drawing's lock is held.
        wm.wait_for(lambda: len(wm.windows_of(a.pid, env, True)) == 1, time.monotonic() + 10,
                    poll=0.1)
        if not wm.wait_for(lambda: locked(plan), time.monotonic() + 5, poll=0.1):
            failures.append("the open drawing is not locked")
        desk.activate(aw)
        desk.xdo("key", "F1")
        helpw = wait_named(env, a.pid, lambda t: t and not t.endswith(" - Tevara7"), 15)
        if not helpw:
            return failures + ["F1 showed no help window"]
        title = wm.run(["xdotool", "getwindowname", helpw], env).strip()
        # Minimised by the window manager; F1 in the main window again.
        desk.xdo("windowminimize", "--sync", helpw)
        hidden = wm.wait_for(lambda: "HIDDEN" in net_state(env, helpw) and not viewable(env, helpw),
                             time.monotonic() + 10, poll=0.1)
        if not hidden:
            failures.append("the help window could not be minimised")
        desk.activate(aw)
        desk.xdo("key", "F1")
        shown = wm.wait_for(lambda: viewable(env, helpw) and "HIDDEN" not in net_state(env, helpw)
                            and active(env) == int(helpw), time.monotonic() + 10, poll=0.1)
        print("F1 with the help window (%s) minimised: %s" % (
            title, "shown and active" if shown else "NOT shown (viewable %s, state %s)" % (
                viewable(env, helpw), net_state(env, helpw).strip())))
        if not shown:
            failures.append("F1 did not show the minimised help window")
        # ファイル > 終了 with the help window open.
        if not viewable(env, helpw):
            desk.xdo("windowactivate", helpw)
        if not desk.file_exit(aw, a.pid):
            failures.append("Alt+F showed no File menu")
        gone = wm.wait_for(lambda: ended(a), time.monotonic() + 15, poll=0.1)
        free = gone and not locked(plan)
        print("ファイル > 終了 with the help window open: the process %s, the drawing %s" % (
            "ended" if gone else "is still running (windows %s)" % wm.windows_of(a.pid, env, True),
            "is free" if free else "is still locked"))
        if not gone:
            failures.append("ファイル > 終了 left the process running with the help window")
        if not free:
            failures.append("the drawing's lock stays after ファイル > 終了")
    finally:
        desk.close()
    return failures


def part_viewer(program, top, log):
    """Lumeno7 or Orvix7 on an empty folder: F1 shows the help window (a
    second window of the process), then ファイル > 終了 in the main window."""
    failures = []
    folder = os.path.join(top, "folder")
    os.makedirs(folder)
    desk = Desk(top, log)
    if desk.env is None:
        return ["the window manager did not start"]
    env = desk.env
    name = os.path.basename(program)
    try:
        p = desk.start([program, folder], desk.profile("one"))
        mw = wait_named(env, p.pid, lambda t: t.startswith(name), 30)
        if not mw:
            return ["%s showed no window" % name]
        wm.wait_for(lambda: len(wm.windows_of(p.pid, env, True)) == 1, time.monotonic() + 10,
                    poll=0.1)
        time.sleep(0.5)
        helpw = None
        for _ in range(3):  # F1 lost on a loaded machine is pressed again
            desk.activate(mw)
            desk.xdo("key", "F1")
            helpw = wm.wait_for(lambda: next((w for w in wm.windows_of(p.pid, env, True)
                                              if int(w) != int(mw)), None),
                                time.monotonic() + 10, poll=0.1)
            if helpw:
                break
        if not helpw:
            return ["F1 showed no help window"]
        if not desk.file_exit(mw, p.pid):
            failures.append("Alt+F showed no File menu in %s" % name)
        gone = wm.wait_for(lambda: ended(p), time.monotonic() + 15, poll=0.1)
        print("%s: ファイル > 終了 with the help window open: the process %s" % (
            name, "ended" if gone else "is still running (windows %s)" % (
                wm.windows_of(p.pid, env, True),)))
        if not gone:
            failures.append("ファイル > 終了 left %s running with the help window" % name)
    finally:
        desk.close()
    return failures


def part_lumeno(program, lumeno, top, log):
    """Lumeno7 and Tevara7 of one folder (Lumeno7 starts the Tevara7 beside
    it); the drawing's preview double-clicked, then opened again with Enter
    on the selected preview."""
    failures = []
    folder = os.path.join(top, "drawings")
    os.makedirs(folder)
    plan = os.path.join(folder, "plan.tvd")
    if judge(program, os.path.join(top, "judge"), "make", [plan], log) is None:
        return ["the drawing could not be made"]
    desk = Desk(top, log)
    if desk.env is None:
        return ["the window manager did not start"]
    env = desk.env
    profile = desk.profile("one")
    try:
        lum = desk.start([lumeno, folder], profile)
        lw = wait_named(env, lum.pid, lambda t: t.startswith("Lumeno7"), 30)
        if not lw:
            return ["Lumeno7 showed no window"]
        g = wm.wait_for(lambda: geometry(env, lw), time.monotonic() + 5)
        time.sleep(1.0)
        # The first preview pane: right of the folder tree, below the bars.
        pane = (g[0] + 270, g[1] + 150)
        def starting():
            """Whether a Tevara7 process runs on the drawing."""
            for entry in os.listdir("/proc"):
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as f:
                        args = f.read().split(b"\0")
                except OSError:
                    continue
                if any(a.endswith(b"Tevara7") for a in args[:1]) and plan.encode() in args:
                    return True
            return False

        for way in ("double click", "Enter"):
            # The user goes on in Lumeno7 while Tevara7 starts (Shift alone,
            # which does nothing there): the window manager sees the user
            # working in another window when Tevara7's window comes.
            def started():
                desk.xdo("key", "shift")
                return wm.find_window(r"^plan\.tvd - Tevara7$", env)

            tw = None
            # A loaded machine may part the two clicks of a double click too
            # far for one (or lose a key): the user does it again once no
            # Tevara7 has come and none is starting.
            for attempt in range(3):
                desk.activate(lw)
                desk.xdo("mousemove", str(pane[0]), str(pane[1]))
                if way == "double click":
                    desk.xdo("click", "--repeat", "2", "--delay", "80", "1")
                else:
                    desk.xdo("click", "1")
                    time.sleep(0.5)
                    desk.xdo("key", "Return")
                tw = wm.wait_for(started, time.monotonic() + (30 if attempt == 2 else 8), poll=0.2)
                if tw:
                    break
                if starting():
                    tw = wm.wait_for(started, time.monotonic() + 30, poll=0.2)
                    break
                print("%s: no Tevara7 started, done again" % way)
            if not tw:
                if os.environ.get("CW_WM_SHOT"):
                    wm.run(["import", "-window", "root", os.environ["CW_WM_SHOT"] + ".none.png"],
                           env)
                failures.append("%s: no Tevara7 window" % way)
                continue
            front = wm.wait_for(lambda: active(env) == int(tw), time.monotonic() + 5, poll=0.1)
            if os.environ.get("CW_WM_SHOT"):
                wm.run(["import", "-window", "root", "%s.%s.png" % (os.environ["CW_WM_SHOT"],
                                                                    way.replace(" ", "-"))], env)
            state = net_state(env, tw).strip()
            print("Tevara7 started from Lumeno7 (%s): %s" % (
                way, "in front" if front else "NOT in front (active 0x%x, %s)" % (active(env),
                                                                               state)))
            if not front:
                failures.append("%s: Tevara7 opened behind Lumeno7" % way)
            pid = wm.window_pid(tw, env)
            if pid:
                wm.stop_pid(pid)
            wm.wait_for(lambda: not wm.find_window(r"^plan\.tvd - Tevara7$", env),
                        time.monotonic() + 10, poll=0.1)
    finally:
        desk.close()
    return failures


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--judge":
        return judge_inner(sys.argv[2], sys.argv[3:])
    parts = {"open": 3, "help": 3, "viewer": 3, "lumeno": 4}
    if len(sys.argv) < 3 or parts.get(sys.argv[1]) != len(sys.argv):
        print(__doc__)
        return 2
    part = sys.argv[1]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if part == "open":
        missing += [t for t in ("dbus-run-session", "import", "compare") if shutil.which(t) is None]
        if subprocess.run([PYTHON, "-c", "import dbus, ezdxf"], capture_output=True).returncode:
            missing.append("python3-dbus/python3-ezdxf")
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    programs = [os.path.abspath(p) for p in sys.argv[2:]]
    with tempfile.TemporaryDirectory(prefix="cw-windows-wm-") as top:
        os.chmod(top, 0o755)
        log_path = os.path.join(top, "x.log")
        with open(log_path, "w") as log:
            if part == "open":
                failures = part_open(programs[0], top, log)
            elif part == "help":
                failures = part_help(programs[0], top, log)
            elif part == "viewer":
                failures = part_viewer(programs[0], top, log)
            else:
                failures = part_lumeno(programs[0], programs[1], top, log)
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-30:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
