#!/usr/bin/env python3
"""Every program of the family answers --help with its usage and ends.

Runs each real program of the build folder with "--help" (and the other
spellings of the switch) in a scratch home, on the offscreen platform and
with no display: each must end at once with exit 0, print its usage on the
standard output and open no window (a program that starts its window or
wizard instead does not end before the deadline, or fails without a
display).  The uninstaller is setup under the name Uninst.

Usage: help_switch_test.py <program folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile

# program, spelling of the switch, text the usage begins with
CASES = [
    ("Tevara7", "--help", "使い方: Tevara7"),
    ("Lumeno7", "--help", "使い方: Lumeno7"),
    ("Lumeno7", "-h", "使い方: Lumeno7"),
    ("Orvix7", "--help", "使い方: Orvix7"),
    ("Halvion7", "--help", "使い方: Halvion7"),
    ("Sarneth", "--help", "使い方: Sarneth"),
    ("Sarneth", "-?", "使い方: Sarneth"),
    ("setup", "--help", "使い方: setup"),
    ("setup", "-HELP", "使い方: setup"),
    ("Uninst", "--help", "使い方: setup"),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="cw-help-") as home:
        bin_dir = os.path.join(home, "bin")
        os.makedirs(bin_dir)
        # The uninstaller is the installer copied under another name.
        shutil.copy2(os.path.join(folder, "setup"), os.path.join(bin_dir, "Uninst"))
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "LC_ALL": "C.UTF-8",
               "QT_QPA_PLATFORM": "offscreen",
               "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_DATA_HOME": os.path.join(home, "data"),
               "XDG_RUNTIME_DIR": os.path.join(home, "run"),
               "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(home, "no-bus")}
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        for program, switch, usage in CASES:
            path = os.path.join(bin_dir if program == "Uninst" else folder, program)
            what = "%s %s" % (program, switch)
            try:
                r = subprocess.run([path, switch], env=env, capture_output=True, timeout=10,
                                   stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                failures.append("%s: did not end (a window or wizard instead of the usage?)" % what)
                continue
            out = r.stdout.decode("utf-8", "replace")
            if r.returncode != 0:
                failures.append("%s: exit %d, stderr %r" % (what, r.returncode,
                                                             r.stderr.decode("utf-8", "replace")[-300:]))
            if not out.startswith(usage):
                failures.append("%s: stdout does not begin with %r: %r" % (what, usage, out[:200]))
            if "--help" not in out:
                failures.append("%s: the usage does not name --help" % what)
        # Nothing was installed, registered or written by asking for the usage.
        left = sorted(os.path.relpath(os.path.join(d, f), home)
                      for d, _, files in os.walk(home) for f in files
                      if not os.path.join(d, f).startswith(bin_dir))
        if left:
            failures.append("files written: %s" % ", ".join(left))
    for f in failures:
        print(f)
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
