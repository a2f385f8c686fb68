#!/usr/bin/env bash
# DXF open and draw as whole processes, ours beside LibreCAD's, on the same
# files in the same run.  The drawings (dxf_bench_gen.py, written by ezdxf):
# LINE + CIRCLE files of 100 k, 250 k and 1 M entities and 60 000 mixed
# entities (nested and mirrored insertions, bulged polylines, CP932 texts).
#
# Ours is dxf_to_pdf (bench/dxf/convert): it opens the DXF as the program
# does and writes the whole drawing as a PDF file, like LibreCAD's
# `librecad dxf2pdf -a IN.dxf` (which writes IN.pdf); both are timed from process start
# to exit with the PDF on disk, wall and CPU (user + system).  Ours runs 5
# times a file, LibreCAD 3 times (once at 1 M), turn about; the medians are
# printed with theirs over ours, and the worst pairing beside them: the
# fastest LibreCAD run over the slowest of ours, wall and CPU each.  The
# machine's load average is printed with each file.  Where LibreCAD does not finish (a crash,
# an exit status, no PDF, or no result within the timeout) the line says
# how it failed instead of a ratio.  Each file also gets a GOAL-ROW line
# (dxf-100k, dxf-250k, dxf-1m, dxf-mixed) for scripts/bench.sh.
#
# ezdxf's readfile (open only) is timed beside, best of 3, up to 250 k.
#
# Beside the converter, Tevara7 itself (bin/Tevara7 of the build) converts
# the LINE + CIRCLE files as Lumeno7's 図面変換 has it do: the program
# started with -Automation on a private session bus, Init, OpenChecked of
# the DXF, SaveAsChecked of the PDF and Quit over the bus, timed from its
# start to its exit with the PDF on disk (its CPU from its resource usage),
# 5 times a file in the same turns; a base build's Tevara7 runs beside it.
# Its rows (tevara-dxf-pdf-100k, -250k, -1m) give the medians and the worst
# pairing (LibreCAD's fastest run over Tevara7's slowest).  Needs
# dbus-daemon and python3-dbus; without them the rows are left out.
#
# Usage: bench/dxf/compare_peers.sh [build folder] [base build folder]
#   build folder       has bench/dxf/convert/dxf_to_pdf (default: build, or
#                      $CW_BUILD_DIR)
#   base build folder  a second build (e.g. of main) whose dxf_to_pdf runs
#                      turn about with ours: its medians are printed as
#                      "before"
# Environment: CW_DXF_BENCH_DIR keeps the generated drawings in that folder
# between runs (else they are made in a temporary folder);
# CW_DXF_PEER_TIMEOUT is LibreCAD's time limit a run in seconds (300);
# CW_DXF_FILES lists the files to run (default: all four, e.g.
# "lines100k.dxf mixed.dxf").  Needs librecad and python3-ezdxf.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${CW_BUILD_DIR:-$root/build}}
base=${2:-}
ours=$build/bench/dxf/convert/dxf_to_pdf
[[ -x "$ours" ]] || { echo "dxf_to_pdf not built in $build (CW_BUILD_BENCH=ON)" >&2; exit 1; }
before=
if [[ -n "$base" ]]; then
  before=$base/bench/dxf/convert/dxf_to_pdf
  [[ -x "$before" ]] || { echo "dxf_to_pdf not built in $base" >&2; exit 1; }
fi
command -v librecad >/dev/null || { echo "librecad is not installed" >&2; exit 1; }
# The DXF read and the PDF export need neither the compound-file library
# nor libtiff; when the converter links them again (a source grouping that
# pulls the native or SXF code in beside the reader), its start-up costs
# about twice as much: say so before the figures.
if command -v readelf >/dev/null &&
   readelf -d "$ours" | grep -qE 'NEEDED.*(libgsf|libtiff)'; then
  echo "note: $ours links libgsf or libtiff again (readelf -d): its start-up is slower" >&2
fi
tevara=$build/bin/Tevara7
base_tevara=
[[ -n "$base" && -x $base/bin/Tevara7 ]] && base_tevara=$base/bin/Tevara7
if [[ ! -x "$tevara" ]] || ! command -v dbus-daemon >/dev/null ||
   ! /usr/bin/python3 -c 'import dbus' 2>/dev/null; then
  echo "note: no Tevara7, dbus-daemon or python3-dbus: Tevara7's own conversion is not timed" >&2
  tevara=
  base_tevara=
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
drawings=${CW_DXF_BENCH_DIR:-$work/drawings}
files=${CW_DXF_FILES:-lines100k.dxf lines250k.dxf lines1m.dxf mixed.dxf}
# shellcheck disable=SC2086
/usr/bin/python3 "$root/bench/dxf/dxf_bench_gen.py" "$drawings" $files

/usr/bin/python3 - "$work" "$drawings" "$ours" "$before" "${CW_DXF_PEER_TIMEOUT:-300}" \
  "$tevara" "$base_tevara" $files <<'PY'
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import time

import ezdxf

work, drawings, ours, before, timeout, tevara, base_tevara = sys.argv[1:8]
timeout = float(timeout)
files = sys.argv[8:]
PRODUCT_ROWS = {"lines100k.dxf": "tevara-dxf-pdf-100k", "lines250k.dxf": "tevara-dxf-pdf-250k",
                "lines1m.dxf": "tevara-dxf-pdf-1m"}
ROWS = {"lines100k.dxf": "dxf-100k", "lines250k.dxf": "dxf-250k", "lines1m.dxf": "dxf-1m",
        "mixed.dxf": "dxf-mixed"}
NAMES = {"lines100k.dxf": "100 k LINE+CIRCLE", "lines250k.dxf": "250 k LINE+CIRCLE",
         "lines1m.dxf": "1 M LINE+CIRCLE", "mixed.dxf": "60 k mixed"}


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(argv, pdf, limit):
    """(wall, cpu, failure or None) of one whole process that must write pdf."""
    if os.path.exists(pdf):
        os.remove(pdf)
    cpu0 = children_cpu()
    t0 = time.perf_counter()
    try:
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=limit)
    except subprocess.TimeoutExpired:
        return None, None, f"no result within {limit:.0f} s"
    wall = time.perf_counter() - t0
    cpu = children_cpu() - cpu0
    lines = done.stderr.decode("utf-8", "replace").strip().splitlines()
    said = f"; its last message: {lines[-1][:120]}" if lines else ""
    if done.returncode < 0:
        try:
            how = f"crashed ({signal.Signals(-done.returncode).name})"
        except ValueError:
            how = f"crashed (signal {-done.returncode})"
    elif done.returncode != 0:
        how = f"exit status {done.returncode}"
    else:
        how = None
    if not (os.path.exists(pdf) and os.path.getsize(pdf) > 0):
        return None, None, f"{how or 'exit status 0'}, no PDF after {wall:.1f} s{said}"
    if how:
        return None, None, f"{how} after writing the PDF ({wall:.1f} s){said}"
    return wall, cpu, None


class Automation:
    """Tevara7 converting a DXF into a PDF over a private session bus, as
    Lumeno7's conversion drives it: the program started with -Automation,
    Init, OpenChecked, SaveAsChecked and Quit; the whole process timed."""

    def __init__(self, program, name):
        import dbus
        self.dbus = dbus
        self.program = program
        self.home = os.path.join(work, "home-" + name)
        os.makedirs(os.path.join(self.home, "tmp"), exist_ok=True)
        sock = os.path.join(work, "bus-" + name)
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + sock], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        self.bus = dbus.bus.BusConnection(self.address)
        self.env = dict(os.environ, HOME=self.home, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        TMPDIR=os.path.join(self.home, "tmp"), QT_QPA_PLATFORM="offscreen")

    def close(self):
        self.bus.close()
        self.daemon.terminate()
        self.daemon.wait()

    def run(self, dxf, pdf):
        """(wall, cpu, failure or None) of one conversion, from the start of
        the program to its exit with the PDF on disk."""
        if os.path.exists(pdf):
            os.remove(pdf)
        t0 = time.perf_counter()
        p = subprocess.Popen([self.program, "-Automation"], env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        failure = None
        try:
            deadline = t0 + 60
            while not self.bus.name_has_owner("Tevara.Document"):
                if p.poll() is not None:
                    raise RuntimeError("Tevara7 ended before it took its name on the bus")
                if time.perf_counter() > deadline:
                    raise RuntimeError("Tevara7 did not take its name on the bus in 60 s")
                time.sleep(0.002)
            doc = self.dbus.Interface(self.bus.get_object("Tevara.Document", "/Tevara/Document"),
                                      "Tevara.Document")
            doc.Init(timeout=60)
            ok, message = doc.OpenChecked(dxf, timeout=600)
            if not ok:
                raise RuntimeError("OpenChecked: " + str(message))
            ok, message = doc.SaveAsChecked(pdf, timeout=600)
            if not ok:
                raise RuntimeError("SaveAsChecked: " + str(message))
            doc.Quit(timeout=60)
        except (RuntimeError, self.dbus.DBusException) as e:
            failure = str(e)
            p.kill()
        _, status, ru = os.wait4(p.pid, 0)
        p.returncode = status
        wall = time.perf_counter() - t0
        if failure is None and status != 0:
            failure = f"exit status {status}"
        if failure is None and not (os.path.exists(pdf) and os.path.getsize(pdf) > 0):
            failure = "no PDF"
        return wall, ru.ru_utime + ru.ru_stime, failure


def secs(v):
    return f"{v:.2f} s" if v >= 0.1 else f"{v * 1000:.0f} ms"


print("DXF open + draw to a finished PDF file, whole processes (medians; ratio = LibreCAD / ours)")
programs = []  # (label, Automation) of Tevara7 itself, this build's first
if tevara:
    programs.append(("Tevara7", Automation(tevara, "now")))
    if base_tevara:
        programs.append(("base Tevara7", Automation(base_tevara, "base")))
    # A first start writes each private home's profile: the runs timed
    # are ordinary starts.
    warm = os.path.join(drawings, files[0])
    for label, a in programs:
        a.run(warm, f"{work}/warm.pdf")
for name in files:
    dxf = os.path.join(drawings, name)
    size = os.path.getsize(dxf) / 1e6
    mine, base, theirs = [], [], []
    product = {label: [] for label, _ in programs} if name in PRODUCT_ROWS else {}
    failure = None
    peer_runs = 1 if name == "lines1m.dxf" else 3
    for i in range(5):
        w, c, f = run([ours, dxf, f"{work}/ours.pdf"], f"{work}/ours.pdf", 600)
        if f:
            sys.exit(f"dxf_to_pdf failed on {name}: {f}")
        mine.append((w, c))
        if before:
            w, c, f = run([before, dxf, f"{work}/base.pdf"], f"{work}/base.pdf", 600)
            if f:
                sys.exit(f"the base dxf_to_pdf failed on {name}: {f}")
            base.append((w, c))
        for label, a in programs:
            if label not in product:
                continue
            w, c, f = a.run(dxf, f"{work}/tevara.pdf")
            if f:
                sys.exit(f"{label} failed to convert {name}: {f}")
            product[label].append((w, c))
        if i < peer_runs and failure is None:
            # dxf2pdf writes IN.pdf beside IN.dxf (its -o takes no value).
            theirs_pdf = os.path.splitext(dxf)[0] + ".pdf"
            w, c, f = run(["librecad", "dxf2pdf", "-a", dxf], theirs_pdf, timeout)
            if os.path.exists(theirs_pdf):
                os.remove(theirs_pdf)
            if f:
                failure = f
            else:
                theirs.append((w, c))
    mw = statistics.median(w for w, _ in mine)
    mc = statistics.median(c for _, c in mine)
    load = " ".join(f"{v:.2f}" for v in os.getloadavg())
    text = f"ours {secs(mw)} wall, {secs(mc)} CPU"
    print(f"{NAMES[name]} ({size:.1f} MB): ours (dxf_to_pdf: open + PDF file) {secs(mw)} wall, "
          f"{secs(mc)} CPU; slowest run {secs(max(w for w, _ in mine))} wall, "
          f"{secs(max(c for _, c in mine))} CPU; load average {load}")
    if base:
        bw = statistics.median(w for w, _ in base)
        bc = statistics.median(c for _, c in base)
        print(f"  before (base build) {secs(bw)} wall, {secs(bc)} CPU: "
              f"before / now {bw / mw:.2f} wall, {bc / mc:.2f} CPU")
    if theirs and failure is None:
        tw = statistics.median(w for w, _ in theirs)
        tc = statistics.median(c for _, c in theirs)
        ratio = f"{tw / mw:.1f}x wall, {tc / mc:.1f}x CPU"
        worst = (f"{min(w for w, _ in theirs) / max(w for w, _ in mine):.1f}x wall, "
                 f"{min(c for _, c in theirs) / max(c for _, c in mine):.1f}x CPU")
        print(f"  LibreCAD dxf2pdf {secs(tw)} wall, {secs(tc)} CPU ({len(theirs)} runs): "
              f"LibreCAD / ours {ratio}; worst pairing (their fastest run / our slowest) {worst}")
        text += (f"; LibreCAD dxf2pdf {secs(tw)} wall, {secs(tc)} CPU; {ratio} faster "
                 f"(worst pairing {worst}; load average {load}")
    else:
        print(f"  LibreCAD dxf2pdf FAILED: {failure}; no ratio")
        text += f"; LibreCAD dxf2pdf failed: {failure}; no ratio"
    if name != "lines1m.dxf":
        best = None
        for _ in range(3):
            t0 = time.perf_counter()
            ezdxf.readfile(dxf)
            t = time.perf_counter() - t0
            best = t if best is None else min(best, t)
        print(f"  ezdxf readfile (open only, in process, best of 3) {secs(best)}: "
              f"ezdxf / ours (open + PDF) {best / mw:.1f}x")
    sys.stdout.flush()
    if theirs and failure is None:
        text += "; open + PDF file, whole processes)"
    else:
        text += " (open + PDF file, whole processes)"
    print(f"GOAL-ROW|{ROWS[name]}|{text}")
    for label, runs in product.items():
        pw = statistics.median(w for w, _ in runs)
        pc = statistics.median(c for _, c in runs)
        line = (f"{label} (its automation: start, Init, OpenChecked, SaveAsChecked .pdf, Quit) "
                f"{secs(pw)} wall, {secs(pc)} CPU; slowest run {secs(max(w for w, _ in runs))} "
                f"wall, {secs(max(c for _, c in runs))} CPU")
        row = f"{label} (its automation: Open, SaveAs .pdf, Quit) {secs(pw)} wall, {secs(pc)} CPU"
        if theirs and failure is None:
            tw = statistics.median(w for w, _ in theirs)
            tc = statistics.median(c for _, c in theirs)
            ratio = f"{tw / pw:.1f}x wall, {tc / pc:.1f}x CPU"
            worst = (f"{min(w for w, _ in theirs) / max(w for w, _ in runs):.1f}x wall, "
                     f"{min(c for _, c in theirs) / max(c for _, c in runs):.1f}x CPU")
            line += f"; LibreCAD / {label} {ratio}; worst pairing {worst}"
            row += (f"; LibreCAD dxf2pdf {secs(tw)} wall, {secs(tc)} CPU; {ratio} faster "
                    f"(medians; worst pairing {worst}; load average {load}; whole processes)")
        else:
            row += f"; LibreCAD dxf2pdf failed: {failure}; no ratio (whole processes)"
        print("  " + line)
        if label == "Tevara7":
            print(f"GOAL-ROW|{PRODUCT_ROWS[name]}|{row}")
    sys.stdout.flush()
for _, a in programs:
    a.close()
PY
