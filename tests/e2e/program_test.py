#!/usr/bin/env python3
"""The program's command line without a display: --help, --version, --screenshot and its
errors, several paths, a file-size limit, and a plain start that explains why it cannot show
a window.

usage: program_test.py ORBEL SAMPLES_DIR
"""
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile

ORBEL, SAMPLES = sys.argv[1], sys.argv[2]
FAILURES = []


def run(*args, file_size_limit=None):
    """Status (negative: the signal that ended it), standard output and error. Under
    file_size_limit the program starts with that limit and SIGXFSZ at its default, as from a
    shell after ulimit -f."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="orbel-runtime-"))

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, hard))

    r = subprocess.run([ORBEL] + list(args), env=env, capture_output=True, text=True, timeout=120,
                       preexec_fn=limit if file_size_limit else None)
    return r.returncode, r.stdout, r.stderr


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def content(path):
    with open(path, "rb") as f:
        return f.read()


def format_of(path):
    """The format a file's first bytes say it is."""
    head = content(path)[:8] if os.path.exists(path) else b""
    for magic, name in ((b"\x89PNG", "PNG"), (b"\xff\xd8\xff", "JPEG"), (b"BM", "BMP")):
        if head.startswith(magic):
            return name
    return None


with tempfile.TemporaryDirectory() as work:
    status, out, _ = run("--help")
    check(status == 0 and "--screenshot" in out and "PATH" in out, "--help prints the usage and exits 0")
    status, out, _ = run("--version")
    check(status == 0 and out.startswith("Orbel "), "--version prints the version and exits 0 (%r)" % out)

    shot = os.path.join(work, "window.png")
    status, out, err = run("--screenshot", shot, "--size", "900x700", os.path.join(SAMPLES, "landscape.jpg"))
    check(status == 0 and png_size(shot) == (900, 700), "--screenshot writes the window at --size (%s %s)" % (status, err.strip()))
    # The picture starts decoding on a thread of its own before the application object exists;
    # Qt must still take the program's first thread for its main thread (it takes the first
    # thread that uses it). The decode wins that race now and then: several starts tell.
    warned = [err for err in (run("--screenshot", shot, os.path.join(SAMPLES, "landscape.jpg"))[2]
                              for _ in range(8)) if "main() thread" in err]
    check(not warned, "the application object is on Qt's main thread (%r)" % warned[:1])
    missing = os.path.join(work, "missing", "w.png")
    status, _, err = run("--screenshot", missing, SAMPLES)
    check(status == 1 and 'Cannot write "%s": No such file or directory' % missing in err,
          "an unwritable screenshot exits 1 with the file and the reason (%r)" % err.strip())
    for size in ("big", "99999x99999", "16385x600", "800x16385", "0x600"):
        status, _, err = run("--screenshot", shot, "--size", size, SAMPLES)
        check(status == 2 and "--size" in err, "--size %s is a usage error (%s %r)" % (size, status, err.strip()))
    status, _, err = run("--screenshot", shot, "--size", "16384x400", SAMPLES)
    check(status == 0 and png_size(shot) == (16384, 400), "--size takes 16384 pixels on a side (%s %r)" % (status, err.strip()))

    # The screenshot's format is the one its name asks for; other names are refused.
    picture = os.path.join(SAMPLES, "landscape.jpg")
    for name, expected in (("w.bmp", "BMP"), ("w.jpg", "JPEG"), ("W.JPEG", "JPEG"), ("w.png", "PNG")):
        path = os.path.join(work, name)
        status, _, err = run("--screenshot", path, "--size", "400x300", picture)
        check(status == 0 and format_of(path) == expected,
              "--screenshot %s writes %s (%s, got %s %r)" % (name, expected, status, format_of(path), err.strip()))
    for name in ("w.gif", "w.avi", "w"):
        path = os.path.join(work, name)
        status, _, err = run("--screenshot", path, picture)
        check(status == 2 and "--screenshot" in err and not os.path.exists(path),
              "--screenshot %s is a usage error (%s %r)" % (name, status, err.strip()))

    # Several paths, as a shell's *.jpg gives them: the first is opened, the rest ignored.
    first, second = os.path.join(SAMPLES, "landscape.jpg"), os.path.join(SAMPLES, "portrait.jpg")
    shots = {}
    for key, paths in (("first", [first]), ("both", [first, second]), ("second", [second])):
        shots[key] = os.path.join(work, "%s.png" % key)
        status, _, err = run("--screenshot", shots[key], "--size", "600x400", *paths)
        check(status == 0, "a start on %d path(s) shows a window (%s %r)" % (len(paths), status, err.strip()))
    if all(os.path.exists(p) for p in shots.values()):
        check(content(shots["both"]) == content(shots["first"]) != content(shots["second"]),
              "of two paths the first is shown")

    # A file-size limit makes the write fail with a message instead of ending the program.
    limited = os.path.join(work, "limited.bmp")
    status, _, err = run("--screenshot", limited, "--size", "600x400", picture, file_size_limit=20000)
    check(status == 1 and 'Cannot write "%s": File too large' % limited in err,
          "a screenshot beyond the file-size limit exits 1 with the reason (%s %r)" % (status, err.strip()))
    check(not os.path.exists(limited) and not [n for n in os.listdir(work) if n.startswith(".")],
          "no file, whole or partial, is left by the failed write")
    status, _, err = run(SAMPLES)
    check(status == 1 and "no display" in err, "without a display a plain start says why and exits 1")

sys.exit(1 if FAILURES else 0)
