#!/usr/bin/python3
"""Drives Tevara7 over the session bus as a client would.

Run inside dbus-run-session: the activation file goes into a temporary
XDG_DATA_HOME, the first call starts the program (offscreen), and the
results are judged by gdbus, ezdxf and olefile."""
import os
import re
import subprocess
import sys
import tempfile
import time

import dbus

NAMES = """Quit New Open SaveAs Redraw AddLine AddCircle AddArc AddPoint SetFormat
AddText SetColor SetLineType SetPaper SetScale MoveTo MoveToRel LineTo LineToRel
OpenPart SaveAsPart SetOrigin Init SetVisible SetLayerGroup SetLayer SetColorNo
SetLineTypeNo SetLineWide SetTextFormat SetTextAngle SetTextAlign SetLayerGroupName
SetLayerGroupScale SetLayerName SetPartAngle SetPartFactor SetPartLayer TextReplace
SetTextGap StartGroup EndGroup GetVersion SetRGB AddEllipse AddEllipseArc AddMarker
GetAuthor SetAuthor GetOrganization SetOrganization FindText FindBehindText
SetFindArea FindTextRight OpenChecked SaveAsChecked""".split()


def check(cond, what):
    if not cond:
        print("FAILED:", what)
        try:  # the activated program must not outlive the bus
            dbus.Interface(dbus.SessionBus().get_object("Tevara.Document", "/Tevara/Document"),
                           "Tevara.Document").Quit()
        except dbus.DBusException:
            pass
        sys.exit(1)


def write_nested_dxf(path, levels, cycle):
    """Block Bn draws a line at y = n and inserts B(n+1) (the last one B0
    again when cycle); the drawing has a line of its own and inserts B0.
    No levels: a file without an ENTITIES section."""
    g = []
    if levels:
        g += ["0", "SECTION", "2", "BLOCKS"]
        for n in range(levels):
            g += ["0", "BLOCK", "8", "0", "2", "B%d" % n, "70", "0", "10", "0", "20", "0",
                  "0", "LINE", "8", "0", "10", "0", "20", str(n), "11", "5", "21", str(n)]
            if n + 1 < levels or cycle:
                g += ["0", "INSERT", "8", "0", "2", "B%d" % ((n + 1) % levels), "10", "0", "20", "0"]
            g += ["0", "ENDBLK"]
        g += ["0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
              "0", "LINE", "8", "0", "10", "0", "20", "-1", "11", "5", "21", "-1",
              "0", "INSERT", "8", "0", "2", "B0", "10", "0", "20", "0", "0", "ENDSEC"]
    g += ["0", "EOF"]
    with open(path, "w") as f:
        f.write("\n".join(g) + "\n")


def outer(program):
    work = tempfile.mkdtemp(prefix="tv-dbus-")
    data = os.path.join(work, "data")
    services = os.path.join(data, "dbus-1", "services")
    os.makedirs(services)
    with open(os.path.join(services, "Tevara.Document.service"), "w") as f:
        f.write("[D-BUS Service]\nName=Tevara.Document\nExec=%s -Automation\n" % program)
    os.makedirs(os.path.join(work, "home"))
    # The bus finds the activation file through its own XDG_DATA_HOME.
    env = dict(os.environ, XDG_DATA_HOME=data, HOME=os.path.join(work, "home"),
               QT_QPA_PLATFORM="offscreen")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    r = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                        "--inner", program, work], env=env, timeout=300)
    sys.exit(r.returncode)


def main():
    if sys.argv[1] != "--inner":
        outer(os.path.abspath(sys.argv[1]))
    work = sys.argv[3]
    env = dict(os.environ)
    bus = dbus.SessionBus()
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=Tevara.Document",
                          "/Tevara/Document", "Tevara.Document.GetVersion"],
                         capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "dbus-send GetVersion: " + out.stderr)
    check("int32 700" in out.stdout, "GetVersion: " + out.stdout)

    intro = subprocess.run(["gdbus", "introspect", "--session", "--dest", "Tevara.Document",
                            "--object-path", "/Tevara/Document"],
                           capture_output=True, text=True, timeout=30).stdout
    block = intro[intro.index("interface Tevara.Document"):]
    block = block[:block.find("interface ", 10)] if block.find("interface ", 10) > 0 else block
    found = re.findall(r"^\s*(\w+)\((?:in |out |\))", block, re.M)
    check(found[:57] == NAMES, "introspection order: %s" % found)

    doc = dbus.Interface(bus.get_object("Tevara.Document", "/Tevara/Document"),
                         "Tevara.Document")
    check(doc.Init() is not None, "Init")
    doc.SetScale(50.0, 1)
    doc.SetOrigin(6)
    doc.AddLine(0.0, 0.0, 1000.0, 500.0)
    doc.AddArc(500.0, 500.0, 250.0, 0.0, 90.0)
    doc.AddText(100.0, 100.0, "日本語")
    dxf = os.path.join(work, "out.dxf")
    doc.SaveAs(dxf)
    check(os.path.exists(dxf), "SaveAs .dxf")
    import ezdxf
    msp = ezdxf.readfile(dxf).modelspace()
    lines = msp.query("LINE")
    check(len(lines) == 1, "one line")
    ln = lines[0]
    # The drawing unit is the real size: the paper millimetres times the scale.
    check(abs((ln.dxf.end.x - ln.dxf.start.x) - 1000.0) < 1e-6 or
          abs((ln.dxf.end.x - ln.dxf.start.x) - 20.0) < 1e-6, "line length %r" % (ln.dxf.end,))
    arcs = msp.query("ARC")
    check(len(arcs) == 1, "one arc")
    texts = [t.dxf.text for t in msp.query("TEXT MTEXT")]
    check("日本語" in texts, "text: %r" % texts)

    tvd = os.path.join(work, "out.tvd")
    ok, message = doc.SaveAsChecked(tvd)
    check(ok and os.path.exists(tvd), "SaveAsChecked .tvd: " + message)
    import olefile
    check(olefile.isOleFile(tvd), "the .tvd is a compound file")

    # Pictures of the unseen program: the paper, not an empty window.
    import struct
    emf = os.path.join(work, "out.emf")
    ok, message = doc.SaveAsChecked(emf)
    check(ok, "SaveAsChecked .emf: " + message)
    with open(emf, "rb") as f:
        head = f.read(108)
    kind, _, left, top, right, bottom, fl, ft, fr, fb, sig, _, nbytes, nrecords = struct.unpack(
        "<14I", head[:56])
    check(kind == 1 and sig == 0x464D4520, "EMF header")
    check(right > 100 and bottom > 100, "EMF bounds %r" % ((left, top, right, bottom),))
    check(fr > 10000 and fb > 10000, "EMF frame (0.01 mm) %r" % ((fl, ft, fr, fb),))
    check(nbytes == os.path.getsize(emf) and nrecords > 8, "EMF records %d" % nrecords)
    for ext in ("bmp", "jpg", "gif"):
        picture = os.path.join(work, "out." + ext)
        ok, message = doc.SaveAsChecked(picture)
        check(ok, "SaveAsChecked .%s: %s" % (ext, message))
        size = subprocess.run(["identify", "-format", "%w %h", picture], capture_output=True,
                              text=True, timeout=60).stdout.split()
        check(len(size) == 2 and int(size[0]) > 100 and int(size[1]) > 100,
              ".%s picture size %r" % (ext, size))

    locked = os.path.join(work, "locked")
    os.makedirs(locked)
    os.chmod(locked, 0o555)
    if os.geteuid() != 0:  # root writes into any folder
        ok, message = doc.SaveAsChecked(os.path.join(locked, "x.tvd"))
        check(not ok and message, "read-only folder: (%r, %r)" % (ok, message))
    # A folder that cannot exist (its parent is a file) fails for everyone.
    open(os.path.join(work, "plainfile"), "w").close()
    ok, message = doc.SaveAsChecked(os.path.join(work, "plainfile", "x.tvd"))
    check(not ok and message, "impossible folder: (%r, %r)" % (ok, message))
    check(os.path.getsize(tvd) > 0, "the earlier save stays")
    ok, message = doc.SaveAsChecked("relative.tvd")
    check(not ok, "relative path refused")
    ok, message = doc.OpenChecked(tvd)
    check(ok, "OpenChecked: " + message)

    # Opens that leave something out say so: the answer is (true, what was
    # left out), or (false, why) for a file the reader refuses; a drawing
    # read whole answers (true, "").  Insertions are followed however deep
    # they nest; a block inside itself is not followed into itself.
    for name, levels, cycle, lines, says, opens in (
            ("deep20", 20, False, 21, "", True),
            ("cycle", 2, True, 3, "自身を挿入", True),
            ("empty", 0, False, 0, "ENTITIES", False)):
        path = os.path.join(work, name + ".dxf")
        write_nested_dxf(path, levels, cycle)
        ok, message = doc.OpenChecked(path)
        check(bool(ok) == opens, "%s: OpenChecked %r %r" % (name, ok, message))
        check((says in message) if says else message == "",
              "%s: OpenChecked message %r" % (name, message))
        if not opens:
            continue
        back = os.path.join(work, name + "-back.dxf")
        ok, message = doc.SaveAsChecked(back)
        check(ok, "%s: SaveAsChecked %s" % (name, message))
        got = len(ezdxf.readfile(back).modelspace().query("LINE"))
        check(got == lines, "%s: %d lines, %d expected" % (name, got, lines))

    # What the reader passes over by its rules (paper space, insertions of
    # a block the file does not define, a MESH) is told too: the program
    # has no second instance for paper space when a client opens.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "formats"))
    import dxf_gen
    dxf_gen.write_left_out_cases(work)
    for name in ("left_out.dxf", "left_out_bin.dxf"):
        ok, message = doc.OpenChecked(os.path.join(work, name))
        check(ok, "%s: OpenChecked %r" % (name, message))
        for told in ("ペーパー空間にあるため、3 個の図形を読み込みませんでした。",
                     "定義のない複合図形を挿入しているため、2 個の挿入を読み込みませんでした。",
                     "変換できない種類の図形のため、MESH 1 個を読み込みませんでした。"):
            check(told in message, "%s: OpenChecked message %r lacks %r" % (name, message, told))
        back = os.path.join(work, name + "-back.dxf")
        ok, message = doc.SaveAsChecked(back)
        check(ok, "%s: SaveAsChecked %s" % (name, message))
        got = len(ezdxf.readfile(back).modelspace().query("LINE"))
        check(got == 3, "%s: %d lines, model space's 3 expected" % (name, got))

    # A user opens the drawing the unseen program has open: the user's own
    # start opens it, rather than handing it to a window nobody sees and
    # ending.
    drawing = os.path.join(work, "deep20.dxf")
    ok, message = doc.OpenChecked(drawing)
    check(ok, "OpenChecked again: " + message)
    user = subprocess.Popen([sys.argv[2], drawing], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        user.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    ended = user.returncode
    if ended is None:
        user.kill()
        user.wait()
    check(ended is None, "a start with the unseen program's drawing ended (%r)" % ended)
    # Shown by its client, the program is one a user's start hands the
    # drawing to, as any other.
    doc.SetVisible(1)
    user = subprocess.Popen([sys.argv[2], drawing], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ended = user.wait(timeout=30)
    except subprocess.TimeoutExpired:
        user.kill()
        user.wait()
        ended = None
    check(ended == 0, "a start with the shown program's drawing went on (%r)" % ended)

    doc.Quit()
    dbus_iface = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                "org.freedesktop.DBus")
    for _ in range(100):
        if not dbus_iface.NameHasOwner("Tevara.Document"):
            break
        time.sleep(0.1)
    check(not dbus_iface.NameHasOwner("Tevara.Document"), "name released after Quit")
    print("ok")


if __name__ == "__main__":
    main()
