"""Times LibreCAD's dxf2pdf on one DXF file for the comparison scripts.

`time_dxf2pdf(dxf, pdf)` runs `librecad dxf2pdf -a -o pdf dxf` up to `runs`
times and gives (best seconds or None, failure text or None).  A run that
crashes, exits non-zero, writes no PDF or takes longer than `timeout`
seconds ends the series; its failure names the signal or status and the
program's last message.  A PDF written before a non-zero exit (a crash at
exit) still counts, and the failure is said beside it.
"""
import os
import signal
import subprocess
import time


def _last_message(stderr):
    lines = stderr.decode("utf-8", "replace").strip().splitlines()
    return f"; its last message: {lines[-1][:120]}" if lines else ""


def time_dxf2pdf(dxf, pdf, runs=3, timeout=600):
    best, failure = None, None
    for _ in range(runs):
        if os.path.exists(pdf):
            os.remove(pdf)
        t0 = time.perf_counter()
        try:
            done = subprocess.run(["librecad", "dxf2pdf", "-a", "-o", pdf, dxf],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return best, f"no result within {timeout} s"
        t = time.perf_counter() - t0
        said = _last_message(done.stderr)
        written = os.path.exists(pdf) and os.path.getsize(pdf) > 0
        if done.returncode < 0:
            try:
                how = f"crashed ({signal.Signals(-done.returncode).name})"
            except ValueError:
                how = f"crashed (signal {-done.returncode})"
        elif done.returncode != 0:
            how = f"exit status {done.returncode}"
        else:
            how = None
        if not written:
            return best, f"{how or 'exit status 0'}, no PDF after {t:.1f} s{said}"
        best = t if best is None else min(best, t)
        if how:
            return best, f"{how} after writing the PDF{said}"
    return best, failure


def report(label, mine_s, best_s, failure):
    """One line: ours, theirs and ours over theirs, or why there is no ratio."""
    if best_s is None:
        return f"{label:10s} ours {mine_s * 1000:8.1f} ms   LibreCAD dxf2pdf FAILED: {failure}; no ratio"
    said = f"   (LibreCAD: {failure})" if failure else ""
    return (f"{label:10s} ours {mine_s * 1000:8.1f} ms   LibreCAD dxf2pdf {best_s * 1000:8.1f} ms   "
            f"ours/theirs {mine_s / best_s:.4f}{said}")
