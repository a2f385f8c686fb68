#!/usr/bin/env python3
"""Two builds reading the same SXF files: what each made of them must be
the same, byte for byte.

Each file is opened by both converters (bench/sxf/sxf_convert of each
build, `sxf_convert IN OUT.tvd`) in a private home, and compared:
  - the exit status, standard output and standard error (the messages);
  - the "Contents" stream of the saved drawing (python3-olefile), which
    holds everything read;
  - every file the run left in its home (the reader's log, "StepLog.txt",
    by name and content).

  sxf_read_compare.py BEFORE AFTER FILE_OR_FOLDER...
      [--damaged N]   also N damaged copies of each file (cut short, bytes
                      changed, lines dropped or repeated; the same copies
                      for both builds, from a fixed seed)

Prints one line per file that differs and a count at the end; the exit
status is 1 when any differs.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

try:
    import olefile
except ImportError:  # pragma: no cover
    olefile = None


def contents(path):
    if not os.path.exists(path):
        return None
    if olefile is None:
        with open(path, "rb") as f:
            return f.read()
    try:
        ole = olefile.OleFileIO(path)
    except OSError as e:
        return ("not a compound file: %s" % e).encode()
    try:
        if not ole.exists("Contents"):
            return b"no Contents stream"
        return ole.openstream("Contents").read()
    finally:
        ole.close()


def home_files(home):
    out = {}
    for root, _, files in os.walk(home):
        for name in files:
            p = os.path.join(root, name)
            if name.endswith(".tvd") and root == home:
                continue
            try:
                with open(p, "rb") as f:
                    out[name] = f.read()
            except OSError:
                out[name] = None
    return out


def run(converter, source, scratch):
    home = tempfile.mkdtemp(prefix="home-", dir=scratch)
    env = dict(os.environ)
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    env["XDG_DATA_HOME"] = os.path.join(home, ".local", "share")
    env["XDG_CACHE_HOME"] = os.path.join(home, ".cache")
    env["TMPDIR"] = os.path.join(home, "tmp")
    env["QT_QPA_PLATFORM"] = "offscreen"
    os.makedirs(env["TMPDIR"])
    # The same name for both builds: the messages may name the file.
    src = os.path.join(scratch, "in" + os.path.splitext(source)[1])
    shutil.copyfile(source, src)
    out = os.path.join(home, "out.tvd")
    p = subprocess.run([converter, src, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, timeout=900)
    r = {
        "status": p.returncode,
        "stdout": p.stdout.replace(home.encode(), b"HOME"),
        "stderr": p.stderr.replace(home.encode(), b"HOME"),
        "contents": contents(out),
        "files": {k: (v.replace(home.encode(), b"HOME") if v else v)
                  for k, v in home_files(home).items()},
    }
    shutil.rmtree(home, ignore_errors=True)
    os.remove(src)
    return r


def damaged(data, rng):
    """A damaged copy of data."""
    if not data:
        return data
    how = rng.randrange(5)
    n = len(data)
    if how == 0:  # cut short
        return data[:rng.randrange(n)]
    if how == 1:  # bytes changed
        b = bytearray(data)
        for _ in range(rng.randint(1, 8)):
            b[rng.randrange(n)] = rng.choice(b"#=(),;'$*.0123456789EAZ \n\\/")
        return bytes(b)
    lines = data.split(b"\n")
    k = rng.randrange(len(lines))
    if how == 2:  # a line dropped
        del lines[k]
    elif how == 3:  # a line repeated (a duplicate id)
        lines.insert(k, lines[k])
    else:  # a reference changed
        b = bytearray(data)
        at = data.find(b"#", rng.randrange(n))
        if at >= 0:
            b[at + 1:at + 1] = str(rng.randint(1, 9)).encode()
        return bytes(b)
    return b"\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("files", nargs="+")
    ap.add_argument("--damaged", type=int, default=0)
    a = ap.parse_args()
    files = []
    for f in a.files:
        if os.path.isdir(f):
            for root, _, names in os.walk(f):
                files += [os.path.join(root, n) for n in sorted(names)
                          if n.lower().endswith((".p21", ".sfc"))]
        else:
            files.append(f)
    scratch = tempfile.mkdtemp(prefix="sxf-read-compare-")
    rng = random.Random(111)
    compared = 0
    differ = 0
    try:
        cases = []
        for f in files:
            cases.append((f, f))
            if a.damaged:
                with open(f, "rb") as fh:
                    data = fh.read()
                for k in range(a.damaged):
                    d = os.path.join(scratch, "damaged-%d-%d%s" % (len(cases), k,
                                                                 os.path.splitext(f)[1]))
                    with open(d, "wb") as fh:
                        fh.write(damaged(data, rng))
                    cases.append(("%s (damaged %d)" % (f, k), d))
        for label, path in cases:
            x = run(a.before, path, scratch)
            y = run(a.after, path, scratch)
            compared += 1
            diff = [k for k in x if x[k] != y[k]]
            if diff:
                differ += 1
                print("DIFFERENT %s: %s" % (label, ", ".join(diff)))
                for k in diff:
                    if k in ("stdout", "stderr"):
                        print("  before %s: %r" % (k, x[k][:400]))
                        print("  after  %s: %r" % (k, y[k][:400]))
            elif "-v" in os.environ.get("SXF_COMPARE", ""):
                print("same %s (status %d, %d bytes of Contents)" % (
                    label, x["status"], len(x["contents"] or b"")))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d files compared, %d differ" % (compared, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
