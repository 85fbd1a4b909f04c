#!/usr/bin/env python3
"""The program's command line without a display: --help, --version, --screenshot and its
errors, and a plain start that explains why it cannot show a window.

usage: program_test.py ORBEL SAMPLES_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile

ORBEL, SAMPLES = sys.argv[1], sys.argv[2]
FAILURES = []


def run(*args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="orbel-runtime-"))
    r = subprocess.run([ORBEL] + list(args), env=env, capture_output=True, text=True, timeout=120)
    return r.returncode, r.stdout, r.stderr


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


with tempfile.TemporaryDirectory() as work:
    status, out, _ = run("--help")
    check(status == 0 and "--screenshot" in out and "PATH" in out, "--help prints the usage and exits 0")
    status, out, _ = run("--version")
    check(status == 0 and out.startswith("Orbel "), "--version prints the version and exits 0 (%r)" % out)

    shot = os.path.join(work, "window.png")
    status, out, err = run("--screenshot", shot, "--size", "900x700", os.path.join(SAMPLES, "landscape.jpg"))
    check(status == 0 and png_size(shot) == (900, 700), "--screenshot writes the window at --size (%s %s)" % (status, err.strip()))
    status, _, err = run("--screenshot", os.path.join(work, "missing", "w.png"), SAMPLES)
    check(status == 1 and "cannot write" in err, "an unwritable screenshot exits 1 with a message (%r)" % err.strip())
    status, _, err = run("--screenshot", shot, "--size", "big", SAMPLES)
    check(status == 2 and "--size" in err, "a bad --size is a usage error (%s)" % status)
    status, _, err = run(SAMPLES)
    check(status == 1 and "no display" in err, "without a display a plain start says why and exits 1")

sys.exit(1 if FAILURES else 0)
