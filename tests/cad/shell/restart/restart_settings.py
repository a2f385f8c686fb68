#!/usr/bin/env python3
"""Tevara7's settings across a restart, under a window manager on a virtual
X server, with a scratch home and settings folder.

For each way out (ファイル > 終了 through the keys, the close button of the
window manager's title bar, the end of the session's SIGTERM) the program is started, every setting of the
table below is changed the way a user changes it, and the program is left
that way.  The profile must then hold each changed value.  The program is
started again: what it shows must follow the values (the window's place and
size, the newest recent drawing under ファイル > &1, the part and
parametric dialogs' folder and the recent entries in their commands'
context menus), and after it is left
again the profile must still hold each value (a value that was not read
back would be written over with what the program had without it).

Usage: restart_settings.py <Tevara7 executable>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, window manager or X tools).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wm"))
import first_start_wm as wm  # noqa: E402  (the desktop of the window-manager tests)

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop")
TITLE = re.compile(r" - Tevara7$")


def read_profile(path):
    """{section: {key: value}} of the program's INI profile; {} when missing."""
    sections = {}
    current = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.rstrip("\r\n")
                m = re.match(r"^\[(.*)\]$", line)
                if m:
                    current = sections.setdefault(m.group(1), {})
                elif current is not None and "=" in line:
                    key, value = line.split("=", 1)
                    current[key] = value
    except FileNotFoundError:
        pass
    return sections


def value(profile, section, key):
    return profile.get(section, {}).get(key)


def hex_bytes(text):
    try:
        return bytes.fromhex(text or "")
    except ValueError:
        return b""


class Session:
    """One run of the program on the desktop."""

    def __init__(self, program, env, log, procs):
        self.env = env
        self.proc = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb"),
                                     stdout=log, stderr=log)
        procs.append(self.proc)  # ended with the desktop when still running
        self.wid = None

    def x(self, *args, timeout=5):
        return wm.run(["xdotool", *args], self.env, timeout=timeout)

    def windows(self):
        """Visible windows of the program: [(id, title)]."""
        ids = self.x("search", "--onlyvisible", "--pid", str(self.proc.pid)).split()
        return [(w, self.x("getwindowname", w).rstrip("\n")) for w in ids]

    def wait_main(self, deadline=20):
        def main():
            for w, title in self.windows():
                if TITLE.search(title):
                    return w
            return None
        self.wid = wm.wait_for(main, time.monotonic() + deadline, poll=0.1)
        if not self.wid:
            return None
        # The window manager frames the window and the program makes its
        # first fit: the frame's geometry then holds still.
        last, steady = None, 0
        end = time.monotonic() + 5
        while time.monotonic() < end and steady < 6:
            now = self.frame() if wm.outer_frame(self.wid, self.env) != self.wid else None
            steady = steady + 1 if now and now == last else 0
            last = now
            time.sleep(0.1)
        return self.wid

    def title(self):
        return self.x("getwindowname", self.wid).rstrip("\n") if self.wid else ""

    def wait_title(self, pattern, deadline=10):
        rx = re.compile(pattern)
        return wm.wait_for(lambda: rx.search(self.title()), time.monotonic() + deadline)

    def activate(self):
        self.x("windowactivate", "--sync", self.wid)
        wm.wait_for(lambda: self.x("getactivewindow").strip() == str(int(self.wid)),
                    time.monotonic() + 5)

    def keys(self, *keys):
        """Key strokes one after another, with a short pause between two
        (a menu opens on the first)."""
        for i, k in enumerate(keys):
            if i:
                time.sleep(0.2)
            self.x("key", "--clearmodifiers", k)

    def wait_dialog(self, before, deadline=10):
        """A window of the program shown since `before` (the ids then)."""
        def new():
            for w, title in self.windows():
                if w not in before and title:
                    return w
            return None
        return wm.wait_for(new, time.monotonic() + deadline, poll=0.05)

    def dialog_gone(self, dialog, deadline=10):
        return wm.wait_for(lambda: dialog not in [w for w, _ in self.windows()],
                           time.monotonic() + deadline, poll=0.1)

    def save_as(self, path):
        """名前を付けて保存 (F12): the full path typed into the name box."""
        self.activate()
        before = [w for w, _ in self.windows()]
        self.keys("F12")
        dialog = self.wait_dialog(before)
        if not dialog:
            self.why = "no dialog after F12"
            return False
        # The keys go to the dialog once the window manager has given it
        # the focus: a loaded two-core machine can take seconds for it.
        focused = wm.wait_for(lambda: self.x("getactivewindow").strip() == str(int(dialog)),
                              time.monotonic() + 15, poll=0.05)
        self.keys("ctrl+a")
        self.x("type", "--delay", "2", path)
        self.keys("Return")
        if not self.dialog_gone(dialog, 15):
            self.why = "the dialog did not go" + ("" if focused else " (it never had the focus)")
            return False
        if not wm.wait_for(lambda: os.path.exists(path), time.monotonic() + 10):
            self.why = "no file after the dialog went"
            return False
        return True

    def frame(self):
        f = wm.outer_frame(self.wid, self.env)
        return wm.window_geometry(f, self.env) if f else None

    def client(self):
        return wm.window_geometry(self.wid, self.env)

    def quit_by_menu(self):
        self.activate()
        self.keys("alt+f", "x")

    def quit_by_close_button(self):
        # The close button is the right-most button of openbox's title bar:
        # a click on it sends WM_DELETE_WINDOW to the program.
        frame, client = self.frame(), self.client()
        title_height = client[1] - frame[1]
        self.activate()
        self.x("mousemove", str(frame[0] + frame[2] - 1 - title_height // 2),
               str(frame[1] + title_height // 2), "click", "1")

    def wait_exit(self, deadline=15):
        try:
            return self.proc.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            return None


# ---- the settings --------------------------------------------------------------------
#
# One row a setting: its name, how the first run gets its value ("changed":
# through the program, by change_all below; "found": from the profile the
# first run starts with, which the program must read and keep), what the
# profile holds for it, and what it must hold.

ROWS = [
    ("recent drawings", "changed",
     lambda p: [value(p, "Recent File List", "File%d" % i) for i in (1, 2, 3)],
     lambda c: [c["drawings"][2], c["drawings"][1], c["drawings"][0]]),
    ("recent templates", "changed",
     lambda p: value(p, "Template List", "File1"),
     lambda c: c["template"]),
    ("last drawing folder", "changed",
     lambda p: value(p, "Folder", "tvd#0"),
     lambda c: c["folder"]),
    ("window placement", "changed",
     lambda p: bool(value(p, "Workspace", "WindowPlacement")),
     lambda c: True),
    ("measure tool bar shown", "changed",
     lambda p: len(hex_bytes(value(p, "Settings", "Floating"))) == 6 and
     hex_bytes(value(p, "Settings", "Floating"))[5] & 1 != 0,
     lambda c: True),
    ("status bar hidden", "changed",
     lambda p: value(p, "Settings", "StatusBar"),
     lambda c: "0"),
    ("option strip: 長さ of 長さと角度から線", "changed",
     lambda p: value(p, "Parameters", "angleLineLength"),
     lambda c: "4000"),
    ("recent parts", "changed",
     lambda p: [value(p, "Part List", "File%d" % i) for i in range(1, 6)],
     lambda c: c["lists"]["Part List"]),
    ("recent parametric files", "changed",
     lambda p: [value(p, "Parame List", "File%d" % i) for i in range(1, 6)],
     lambda c: c["lists"]["Parame List"]),
    ("recent batches", "changed",
     lambda p: [value(p, "Bat List", "File%d" % i) for i in range(1, 6)],
     lambda c: c["lists"]["Bat List"]),
    ("last part, parametric and batch folders", "changed",
     lambda p: [value(p, "Folder", k) for k in ("pt#0", "pt#1", "prm#0", "prm#1", "bat#0", "bat#1")],
     lambda c: [c["pieces"], c["found"]["folder"]] * 3),
    ("option strip: copy count", "found",
     lambda p: value(p, "Parameters", "copyCount"),
     lambda c: "7"),
    ("option strip: circle radius", "found",
     lambda p: value(p, "Parameters", "circleRadius"),
     lambda c: "125.5"),
]

PLACE = (90, 70, 720, 520)  # where the window is put: x, y, width, height


# What a part, a parametric part and an external transformation hold: a
# line each (the transformation asks for nothing and is ended with Esc).
FILES = {
    "pt": "scale 1\nversion: 2\ncomment: door\ndata:\n/\t0.0 0.0 50.0 30.0 0 0 0 0 1\n",
    "prm": "!door\nA=0\nB=100\nC=0\nD=50\n%%\n/ 0 0 100 0\n",
    "bat": "@echo off\r\nREM door\r\nREM #jw\r\nREM #e\r\n",
}
LISTS = (("Part List", "pt"), ("Parame List", "prm"), ("Bat List", "bat"))


def seed_profile(profile_path, home):
    """The profile the first run finds: lists of files that exist, their
    folders, two remembered values of the option strips.  The folder the
    user then picks from (pieces) is second in the part and parametric
    folder histories and not in the batch folder's."""
    found = {"folder": os.path.join(home, "parts")}
    pieces = os.path.join(home, "pieces")
    for folder in (found["folder"], pieces):
        os.makedirs(folder)
    for ext, text in FILES.items():
        for name in ("door", "window"):
            with open(os.path.join(pieces, "%s.%s" % (name, ext)), "w") as f:
                f.write(text)
    lines = []
    for section, ext in LISTS:
        names = [os.path.join(found["folder"], "%s%d.%s" % (ext, i, ext)) for i in (1, 2)]
        for n in names:
            with open(n, "w") as f:
                f.write(FILES[ext])
        found[section] = names
        lines.append("[%s]" % section)
        lines += ["File%d=%s" % (i + 1, n) for i, n in enumerate(names)]
    lines.append("[Folder]")
    lines += ["%s#0=%s" % (k, found["folder"]) for k in ("pt", "prm", "bat")]
    lines += ["%s#1=%s" % (k, pieces) for k in ("pt", "prm")]
    lines += ["[Parameters]", "copyCount=7", "circleRadius=125.5"]
    # The user's own keys: A starts 長さと角度から線 (33487), B 部品を開く
    # (32918), C パラメトリックを開く (32971), D 外部変形 (33191).
    lines += ["[Keys]", "Key#10=33487", "Key#11=32918", "Key#12=32971", "Key#13=33191"]
    os.makedirs(os.path.dirname(profile_path), exist_ok=True)
    with open(profile_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return found, pieces


def expect_pick(context, section, path):
    """The list after the program added `path`: at the top, once."""
    names = [path] + [n for n in context["lists"][section] if n and n != path]
    context["lists"][section] = (names + [None] * 5)[:5]


def pick_files(s, context, failures, name, first_run):
    """部品を開く, パラメトリックを開く and 外部変形 started with the user's
    keys, a file of the pieces folder picked in each dialog, the command
    ended with Esc.  On the first run the part and parametric dialogs
    open in the folder that heads their history (parts) and the user goes
    to pieces through フォルダの履歴; on the restart they must open in
    pieces, the folder the program remembered, so the bare name is found,
    and the command's context menu must list the first run's pick.  The
    batch is typed with its folder into the file dialog."""
    for key, section, ext in (("b", "Part List", "pt"), ("c", "Parame List", "prm"),
                              ("d", "Bat List", "bat")):
        if ext == "bat" and not first_run:
            continue  # the chosen transformation is kept: 外部変形 would run it at once
        path = os.path.join(context["pieces"], "%s.%s" % (name, ext))
        if s.x("getactivewindow").strip() != str(int(s.wid)):
            s.activate()
        before = [w for w, _ in s.windows()]
        s.keys(key)
        dialog = s.wait_dialog(before)
        if not dialog:
            failures.append("%s: no dialog for %s" % (section, name))
            return
        wm.wait_for(lambda: s.x("getactivewindow").strip() == str(int(dialog)),
                    time.monotonic() + 15, poll=0.05)
        # The dialog's keys in one go: the X server keeps them in order.
        if ext == "bat":
            typed = ["key", "--clearmodifiers", "ctrl+a", "type", "--delay", "2", path]
        else:
            typed = ["key", "--clearmodifiers", "alt+n", "ctrl+a", "type", "--delay", "2",
                     os.path.basename(path)]
            if first_run:  # フォルダの履歴: the second folder
                typed = ["key", "--clearmodifiers", "alt+h", "Down"] + typed
        s.x(*typed)  # (type takes every word after it)
        s.x("key", "--clearmodifiers", "Return")
        # The pick is read before the dialog goes: a loaded two-core machine
        # can take seconds for it.
        if not s.dialog_gone(dialog, 15):
            failures.append("%s: the dialog did not take %s" % (section, path))
            s.keys("Escape")
            s.dialog_gone(dialog, 5)
            return
        expect_pick(context, section, path)
        if not first_run:
            # The running command's context menu lists the entries read
            # back: its second (the first run's pick) starts the command
            # again and goes to the top of the list.
            again = context["lists"][section][1]
            cx, cy, cw, ch = s.client()
            shown = len(s.windows())
            for attempt in range(2):
                s.x("mousemove", str(cx + cw // 2), str(cy + ch // 2), "click", "3")
                # A loaded machine (two cores, other tests beside) can take
                # seconds to map the menu: its keys must not go out before it.
                wm.wait_for(lambda: len(s.windows()) > shown, time.monotonic() + 15, poll=0.05)
                s.keys("p", "2")
                if wm.wait_for(lambda: len(s.windows()) <= shown,
                               time.monotonic() + (8 if attempt == 0 else 15), poll=0.1):
                    break
                if attempt == 1:
                    failures.append("%s: the context menu stayed open" % section)
                    break
                # Mapped but not yet holding the keyboard when the keys
                # came (a loaded machine): the menu and any submenu are
                # closed, nothing chosen, and the menu asked for again.
                for _ in range(3):
                    if len(s.windows()) <= shown:
                        break
                    s.keys("Escape")
                    wm.wait_for(lambda: len(s.windows()) <= shown, time.monotonic() + 2, poll=0.1)
            expect_pick(context, section, again)
        s.keys("Escape")


def change_all(s, context, failures):
    """Run 1: every setting of the table changed through the program."""
    s.activate()
    x, y, w, h = PLACE
    s.x("windowsize", "--sync", s.wid, str(w), str(h))
    s.x("windowmove", "--sync", s.wid, str(x), str(y))
    # 長さと角度から線 with 4000 chosen in its strip's 長さ list (F3, the
    # second control after the command button), one line drawn from the middle of the view
    # to the right; before the saves, which leave the drawing unchanged.
    s.activate()
    s.keys("a", "F3", "4", "Return")
    cx, cy, cw, ch = s.client()
    for dx in (0, 60):
        s.x("mousemove", str(cx + cw // 2 + dx), str(cy + ch // 2), "click", "1")
        time.sleep(0.2)
    s.keys("Escape")
    pick_files(s, context, failures, "door", True)
    for path in context["drawings"]:
        if not s.save_as(path):
            failures.append("could not save %s: %s" % (path, s.why))
            return
        name = os.path.basename(path)
        if not s.wait_title(re.escape(name)):
            failures.append("the title does not name %s: %r" % (name, s.title()))
    if not s.save_as(context["template"]):
        failures.append("could not save the template %s: %s" % (context["template"], s.why))
    s.activate()
    s.keys("alt+v", "t", "q")  # 表示 > ツールバー > 測定
    s.activate()
    s.keys("alt+v", "s")  # 表示 > ステータスバー
    time.sleep(0.3)
    context["placed"] = s.client()


def check_table(profile, context, when, failures):
    for name, how, read, expect in ROWS:
        got, want = read(profile), expect(context)
        if got != want:
            failures.append("%s: %s (%s) is %r, expected %r" % (when, name, how, got, want))


def one_way(program, desktop, log, procs, scratch, way, failures):
    home = os.path.join(scratch, way.replace(" ", "-"))
    os.makedirs(home)
    env = dict(desktop, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    profile_path = os.path.join(env["XDG_CONFIG_HOME"], "CW", "Tevara7.ini")
    drawings = os.path.join(home, "drawings")
    os.makedirs(drawings)
    context = {
        "drawings": [os.path.join(drawings, "room%d.tvd" % i) for i in (1, 2, 3)],
        "template": os.path.join(drawings, "plan.tvt"),
        "folder": drawings,
    }
    context["found"], context["pieces"] = seed_profile(profile_path, home)
    context["lists"] = {section: (context["found"][section] + [None] * 5)[:5]
                        for section, _ in LISTS}
    before = len(failures)

    # Run 1: change everything, leave the way under test.
    s = Session(program, env, log, procs)
    if not s.wait_main():
        failures.append("%s: no main window" % way)
        return
    change_all(s, context, failures)
    if len(failures) > before:
        s.quit_by_menu()
        s.wait_exit(5)
        return
    if way == "menu":
        s.quit_by_menu()
    elif way == "close button":
        s.quit_by_close_button()
    else:  # the end of the session: the session's programs get SIGTERM
        s.proc.terminate()
    if s.wait_exit() is None:
        failures.append("%s: the program did not end" % way)
        return
    check_table(read_profile(profile_path), context, way + ", after leaving", failures)

    # Run 2: what the program shows follows the values; leaving it again
    # keeps them.
    s = Session(program, env, log, procs)
    if not s.wait_main():
        failures.append("%s: no main window on the restart" % way)
        return
    client = None

    def placed():
        nonlocal client
        client = s.client()
        want = context["placed"]
        return client and want and all(abs(a - b) <= 2 for a, b in zip(client, want))
    if not wm.wait_for(placed, time.monotonic() + 5, poll=0.1):
        failures.append("%s: the window is at %s after the restart, was at %s" %
                        (way, client, context["placed"]))
    # The part and parametric dialogs open where the program was left;
    # the lists read back take the new pick on top.
    pick_files(s, context, failures, "window", False)
    # ファイル > &1: the newest recent drawing opens.
    s.activate()
    s.keys("alt+f", "1")
    newest = os.path.basename(context["drawings"][2])
    if not s.wait_title("^" + re.escape(newest) + " "):
        failures.append("%s: ファイル > 1 after the restart opened %r, not %s" %
                        (way, s.title(), newest))
    s.quit_by_menu()
    if s.wait_exit() is None:
        failures.append("%s: the restarted program did not end" % way)
        return
    check_table(read_profile(profile_path), context, way + ", after the restart", failures)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    if not os.access(program, os.X_OK):
        print("no program at " + program)
        return 1
    procs = []
    failures = []
    with tempfile.TemporaryDirectory(prefix="cw-restart-") as scratch:
        log_path = os.path.join(scratch, "x.log")
        with open(log_path, "w") as log:
            try:
                desktop = wm.start_desktop(scratch, log, procs)
                if desktop is None:
                    print("the window manager did not start")
                    return 1
                for way in ("menu", "close button", "session end"):
                    one_way(program, desktop, log, procs, scratch, way, failures)
            finally:
                for p in reversed(procs):
                    wm.stop(p)
        for f in failures:
            print("FAIL " + f)
        if failures:
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-20:]))
            return 1
    print("every setting survived each way out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
