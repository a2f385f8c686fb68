#!/usr/bin/env python3
"""Commands started from the command tree and driven with real X events
(xdotool) under a window manager, as a user does:

- a click on the row of 円 right of its short caption, after 端点円 and
  楕円 were run and ended from the same group, starts 円;
- ticking 座標 in the strips of 円 and 長方形 leaves the strip's controls
  where they are (its right end does not move);
- 長方形 started from the tree while the kept 座標 is on runs the rectangle
  of typed sides: its rubber box hangs on the pointer and follows the
  anchor stepped with F2 (左中央, 中央, 右中央, 左下) while the pointer
  rests; one click makes the 20000 x 10000 rectangle, found in the drawing
  saved as DXF;
- 点間距離's rubber band runs from the point picked last.

The profile starts with the groups of the tree closed, 座標 of 長方形 on,
its sides 20000,10000 and its anchor 左中央.  Every wait has a deadline;
everything started is ended.  With CW_WM_SHOT=<path> the screen is left at
<path>.<step>.png.

Usage: command_input_wm.py <Tevara7 executable>
Exit 0 pass, 1 fail, 77 skipped (no Xvfb, openbox or X tools).
"""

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
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import")
SIZE = (1280, 900)
# The main window's client area.
CLIENT = (1, 20, 1278, 875)
# Rows of the command tree (client coordinates): the groups closed, one a
# row from the first; a group opened shows its commands below it.
GROUP_X = 60
ROW0 = 108
ROW = 18
CAPTION_X = 80  # on a command's caption
GROUP_CIRCLE = 4  # 円・楕円: 円, 端点円, 楕円
GROUP_POLYGON = 3  # 多角形: 長方形, 正多角形, 3角形
GROUP_MEASURE = 21  # 測定: 距離測定, 角度測定, 面積測定, 点間距離 ...
# The option strip's band and the drawing's part of the client area.
STRIP_BAND = (0, 52, 1278, 26)
DRAWING = (200, 90, 1030, 700)
PROFILE = """[CommandTrees]
Expand=0
[Parameters]
bRectCoord=1
rectSize=20000 10000
nRectAnchor=3
"""


def row_y(row):
    return ROW0 + row * ROW


class Screen:
    """Grabs of the root window: rows of packed RGB bytes."""

    def __init__(self, env, top):
        self.env = env
        self.top = top
        self.n = 0

    def grab(self, rect):
        x, y, w, h = rect
        self.n += 1
        path = os.path.join(self.top, "grab%d.ppm" % (self.n % 4))
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "+repage", "-depth", "8", path], env=self.env, capture_output=True,
                       timeout=20)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return None
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m:
            return None
        pw, ph = int(m.group(1)), int(m.group(2))
        px = data[m.end():]
        return [px[r * pw * 3:(r + 1) * pw * 3] for r in range(ph)]

    def shot(self, name):
        if os.environ.get("CW_WM_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["CW_WM_SHOT"] + "." + name +
                            ".png"], env=self.env, capture_output=True, timeout=20)


def pixel(img, c, r):
    return img[r][3 * c:3 * c + 3]


def strip_right_end(img):
    """The right end of the strip's last control: the rightmost column of
    the band that differs from the band's background at its right end."""
    if not img:
        return None
    w = len(img[0]) // 3
    back = pixel(img, w - 3, len(img) // 2)
    for c in range(w - 4, -1, -1):
        for r in range(2, len(img) - 2):
            if max(abs(a - b) for a, b in zip(pixel(img, c, r), back)) > 40:
                return c
    return None


def second_control_left(img):
    """The left edge of the strip's second control (the one after the
    command's button) along the band's middle row."""
    if not img:
        return None
    w = len(img[0]) // 3
    r = len(img) // 2
    back = pixel(img, w - 3, r)
    ground = [max(abs(a - b) for a, b in zip(pixel(img, c, r), back)) <= 12 for c in range(w)]
    c = 0
    for want in (False, True, False):  # before, the button, the gap
        while c < w and ground[c] != want:
            c += 1
    return c if c < w else None


def changed_box(a, b):
    """(left, top, right, bottom) of the pixels that differ between two
    grabs of the same rectangle, or None."""
    if not a or not b:
        return None
    box = None
    for r, (ra, rb) in enumerate(zip(a, b)):
        if ra == rb:
            continue
        n = len(ra)
        first = next(i for i in range(n) if ra[i] != rb[i]) // 3
        last = next(i for i in range(n - 1, -1, -1) if ra[i] != rb[i]) // 3
        if box is None:
            box = [first, r, last, r]
        else:
            box = [min(box[0], first), min(box[1], r), max(box[2], last), max(box[3], r)]
    return tuple(box) if box else None


def bright_near(img, x, y, reach=3):
    """Whether something is drawn on the black drawing near (x, y)."""
    for r in range(y - reach, y + reach + 1):
        for c in range(x - reach, x + reach + 1):
            if 0 <= r < len(img) and 0 <= c < len(img[0]) // 3 and max(pixel(img, c, r)) > 90:
                return True
    return False


def dxf_points(path):
    """The points of the lines and polylines of a DXF file's entities."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp932", errors="replace").splitlines()
    pairs = [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]
    points, section, kind, x = [], "", "", None
    for code, value in pairs:
        if code == "2" and kind == "SECTION":
            section = value
        if code == "0":
            kind, x = value, None
            continue
        # (A POLYLINE's own point is a dummy; its VERTEX records hold it.)
        if section != "ENTITIES" or kind not in ("LINE", "LWPOLYLINE", "VERTEX"):
            continue
        if code in ("10", "11"):
            x = float(value)
        elif code in ("20", "21") and x is not None:
            points.append((x, float(value)))
            x = None
    return points


def check(program, top, log):
    failures = []
    home = os.path.join(top, "home")
    os.makedirs(home)
    desk = wm.Desktop(home, log, SIZE)
    try:
        if not desk.start():
            return ["the window manager did not start"]
        env = desk.env
        profile = os.path.join(env["XDG_CONFIG_HOME"], "CW")
        os.makedirs(profile)
        with open(os.path.join(profile, "Tevara7.ini"), "w") as f:
            f.write(PROFILE)
        app = desk.add(subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb"),
                                        cwd=home, stdout=log, stderr=log))
        main = wm.find_window_wait(r" - Tevara7$", env, app.pid, True, 30)
        if not main:
            return ["no main window"]
        # The window manager frames the window, the program fits it: then it
        # is placed where the rows and strips below are.
        for _ in range(3):
            wm.run(["xdotool", "windowsize", main, str(CLIENT[2]), str(CLIENT[3])], env)
            wm.run(["xdotool", "windowmove", main, str(CLIENT[0]), str(CLIENT[1])], env)
            if wm.wait_for(lambda: wm.window_geometry(main, env) == CLIENT,
                           time.monotonic() + 3, poll=0.1):
                break
        else:
            return ["the main window could not be placed: %s" % (wm.window_geometry(main, env),)]
        time.sleep(1.0)
        screen = Screen(env, top)
        ox, oy = CLIENT[0], CLIENT[1]

        def at(x, y):
            return [str(ox + x), str(oy + y)]

        def xdo(*args):
            subprocess.run(["xdotool"] + list(args), env=env, stdout=log, stderr=log, timeout=10)

        def click(x, y):
            xdo("mousemove", *at(x, y))
            time.sleep(0.1)
            xdo("click", "1")

        def strip():
            x, y, w, h = STRIP_BAND
            return screen.grab((ox + x, oy + y, w, h))

        def drawing():
            x, y, w, h = DRAWING
            return screen.grab((ox + x, oy + y, w, h))

        idle = strip()

        def wait_strip(test, seconds=5):
            return wm.wait_for(lambda: test(strip()), time.monotonic() + seconds, poll=0.2)

        def rest_on_drawing(x, y):
            """The pointer moved onto the drawing in steps and left there."""
            for i in range(4, -1, -1):
                xdo("mousemove", *at(x - 6 * i, y - 4 * i))
                time.sleep(0.05)
            time.sleep(0.4)

        def end_command():
            rest_on_drawing(700, 450)
            xdo("key", "Escape")
            return wait_strip(lambda s: s == idle)

        # ---- 円 from the tree after other commands of its group ----
        click(GROUP_X, row_y(GROUP_CIRCLE))
        time.sleep(0.5)
        for n, name in ((2, "端点円"), (3, "楕円")):
            click(CAPTION_X, row_y(GROUP_CIRCLE) + n * ROW)
            if not wait_strip(lambda s: s != idle):
                failures.append("%s did not start from the tree" % name)
            if not end_command():
                failures.append("Esc did not end %s" % name)
        # The row of 円 right of its caption (one character wide).
        click(CAPTION_X + 30, row_y(GROUP_CIRCLE) + ROW)
        started = wait_strip(lambda s: s != idle)
        print("a click on the row of 円 after 端点円 and 楕円 %s it" %
              ("started" if started else "did NOT start"))
        if not started:
            screen.shot("circle")
            failures.append("a click on the row of 円 right of its caption started nothing")
            click(CAPTION_X - 6, row_y(GROUP_CIRCLE) + ROW)
            wait_strip(lambda s: s != idle)

        # ---- 座標 ticked in the strip of 円 (F7: its sixth control) ----
        # Where the second control starts and where the last ends.
        def places():
            s = strip()
            return second_control_left(s), strip_right_end(s)

        def toggled(key, name, end_from):
            rest_on_drawing(700, 450)
            seen = [places()]
            for _ in range(2):  # on and off again, or off and on
                shown = strip()
                xdo("key", key)
                wait_strip(lambda s: s != shown, 3)
                time.sleep(0.3)
                seen.append(places())
            print("%s's strip (second control, right end): %s" % (name, seen))
            moved = any(q[0] != seen[0][0] for q in seen) or any(
                q[1] != seen[end_from][1] for q in seen[end_from:])
            if None in seen[0] or moved:
                screen.shot(name)
                failures.append("ticking 座標 of %s moved the strip's controls: %s" % (name, seen))

        # ---- 座標 ticked in the strip of 円 (F7: its sixth control) ----
        toggled("F7", "円", 0)
        end_command()

        # ---- 長方形 from the tree with the kept 座標 on ----
        click(GROUP_X, row_y(GROUP_POLYGON))  # 円・楕円 closes
        time.sleep(0.5)
        click(CAPTION_X, row_y(GROUP_POLYGON) + ROW)
        if not wait_strip(lambda s: s != idle):
            failures.append("長方形 did not start from the tree")
        # 座標 is F3.  (The XY辺 box is sized for the values it lists, and
        # the first toggle adds the typed sides to them: the strip's right
        # end counts from then on.)
        toggled("F3", "長方形", 1)
        # The rubber box at the pointer, stepped through the anchors.
        p = (700 - DRAWING[0], 450 - DRAWING[1])  # the pointer in the drawing's grab
        rest_on_drawing(700, 450)
        grabs = [drawing()]
        for _ in range(3):
            xdo("key", "F2")
            # The box redrawn (or the step given up after a while), then
            # settled.
            shown = grabs[-1]
            wm.wait_for(lambda: drawing() != shown, time.monotonic() + 5, poll=0.2)
            time.sleep(0.4)
            grabs.append(drawing())
        boxes = [changed_box(grabs[i], grabs[i + 1]) for i in range(3)]
        print("the rubber box's changes at the anchor steps: %s (pointer %s)" % (boxes, p))
        ok = all(boxes)
        if ok:
            # 左中央 -> 中央: the two boxes span [x - w/2, x + w] across.
            left, top_, right, bottom = boxes[0]
            w = (right - left) / 1.5
            h = bottom - top_
            expect = [
                (p[0] - w / 2, p[1] - h / 2, p[0] + w, p[1] + h / 2),
                (p[0] - w, p[1] - h / 2, p[0] + w / 2, p[1] + h / 2),  # 中央 -> 右中央
                (p[0] - w, p[1] - h, p[0] + w, p[1] + h / 2),  # 右中央 -> 左下
            ]
            ok = w > 100 and abs(w - 2 * h) < 6 and all(
                all(abs(a - b) <= 4 for a, b in zip(box, e)) for box, e in zip(boxes, expect))
            print("box %.0f x %.0f px; expected changes %s" % (
                w, h, [tuple(round(v) for v in e) for e in expect]))
        if not ok:
            screen.shot("rect-anchor")
            failures.append("the rubber box of 長方形 does not follow the anchors stepped with F2")
        # One click makes the rectangle of the typed sides.
        click(700, 450)
        time.sleep(0.5)
        out = os.path.join(home, "rect.dxf")
        xdo("key", "F12")
        dialog = wm.wait_for(lambda: wm.find_window("^名前を付けて保存$", env, app.pid, True),
                             time.monotonic() + 15, poll=0.2)
        if not dialog:
            failures.append("no save dialog after F12")
        else:
            time.sleep(0.4)
            xdo("key", "ctrl+a")
            xdo("type", "--delay", "10", out)
            xdo("key", "Return")
            wm.wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 0,
                        time.monotonic() + 20, poll=0.2)
            time.sleep(0.5)
            pts = dxf_points(out) if os.path.exists(out) else []
            size = None
            if pts:
                xs, ys = [q[0] for q in pts], [q[1] for q in pts]
                size = (max(xs) - min(xs), max(ys) - min(ys))
            print("the drawing saved holds lines spanning %s" % (size,))
            if not size or abs(size[0] - 20000) > 20 or abs(size[1] - 10000) > 10:
                failures.append("one click of 長方形 with 座標 on made no 20000 x 10000 "
                                "rectangle (the drawing spans %s)" % (size,))
        end_command()

        # ---- 点間距離: the rubber band from the point picked last ----
        # Below the open 多角形 (three rows), which closes: 測定 comes up.
        click(GROUP_X, row_y(GROUP_MEASURE + 3))
        time.sleep(0.5)
        click(CAPTION_X, row_y(GROUP_MEASURE) + 4 * ROW)
        if not wait_strip(lambda s: s != idle):
            failures.append("点間距離 did not start from the tree")
        p1, p2 = (330, 170), (480, 270)
        click(*p1)
        time.sleep(0.3)
        rest_on_drawing(*p2)
        mid = ((p1[0] + p2[0]) // 2 - DRAWING[0], (p1[1] + p2[1]) // 2 - DRAWING[1])

        def band_at_mid():
            g = drawing()
            return bool(g) and bright_near(g, *mid)

        drawn = wm.wait_for(band_at_mid, time.monotonic() + 3, poll=0.2)
        print("点間距離's rubber band %s the last point" % ("starts at" if drawn else
                                                      "does NOT start at"))
        if not drawn:
            screen.shot("distance")
            failures.append("the rubber band of 点間距離 does not run from the point picked")
        end_command()
    finally:
        desk.close()
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="cw-wm-commands-") as top:
        log_path = os.path.join(top, "x.log")
        with open(log_path, "w") as log:
            failures = check(os.path.abspath(sys.argv[1]), top, log)
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            with open(log_path, errors="replace") as log:
                print("".join(log.readlines()[-20:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
