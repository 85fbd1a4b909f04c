#!/usr/bin/env bash
# W5: loading a 24 MP photograph (6000 x 4000) into raw pixels.
#   JPEG: `orbel-cli info` against libjpeg-turbo's own `djpeg` writing PPM to /dev/null
#         (target: ours within 1.10 x of djpeg) and against Pillow.
#   PNG, BMP of the same picture: against Pillow.
# Our figures: the load alone, file read included (ORBEL_TIME=1 `orbel-cli info` prints its
# wall and processor time), and the whole orbel-cli process (which also starts Qt and reads
# the file's metadata). djpeg is a whole process (its start-up is about a millisecond); its
# processor time is that of the child process. Pillow's figure is Image.open + load() inside
# Python, the decode alone. On a busy machine the processor times are the steadier figures.
# Each figure is the median of RUNS runs, taken in turn (ours, djpeg, ours, djpeg, ...)
# so that drift of the machine's speed hits both alike.
#
# Environment: RUNS (7), ORBEL_BUILD (build-release: a Release build dir; orbel-cli is built
# there when missing), WORK (scratch folder, default /tmp/orbel-compare).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-7}
BUILD=${ORBEL_BUILD:-$REPO/build-release}
WORK=${WORK:-${TMPDIR:-/tmp}/orbel-compare}
PY=/usr/bin/python3 # Debian's Python, where python3-pil lives
PEERS="libjpeg-turbo-progs python3-pil"

# shellcheck source=bench/peers.sh
source "$REPO/bench/peers.sh"

build_cli() {
    CLI=$BUILD/tools/cli/orbel-cli
    if [ ! -x "$CLI" ]; then
        echo "Building orbel-cli (Release) in $BUILD"
        cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$BUILD" -j2 --target orbel-cli >/dev/null
    fi
}

# A photograph-like picture: smooth light and colour with fine texture, so that the JPEG has
# the size and entropy of a real 24 MP photograph (several MB at quality 90, 4:2:0).
make_inputs() {
    mkdir -p "$WORK"
    [ -f "$WORK/w5.jpg" ] && [ -f "$WORK/w5.png" ] && [ -f "$WORK/w5.bmp" ] && return
    echo "Generating the 24 MP picture in $WORK"
    "$PY" - "$WORK" <<'PYEOF'
import sys, random
from PIL import Image, ImageFilter
work = sys.argv[1]
random.seed(5)
W, H = 6000, 4000
# Coarse colour field, enlarged smoothly: the picture's light and shapes.
coarse = Image.new("RGB", (60, 40))
coarse.putdata([(random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(60 * 40)])
base = coarse.resize((W, H), Image.BICUBIC)
# Fine texture: noise at a quarter of the resolution, enlarged, then mixed in.
noise = Image.effect_noise((W // 4, H // 4), 48).resize((W, H), Image.BILINEAR).convert("RGB")
picture = Image.blend(base, noise, 0.3).filter(ImageFilter.SHARPEN)
picture.save(f"{work}/w5.jpg", quality=90, subsampling=2)
picture.save(f"{work}/w5.png", compress_level=6)
picture.save(f"{work}/w5.bmp")
PYEOF
}

# Medians of RUNS runs of our load (wall and processor time of the load, and the whole
# process) and of djpeg (wall and processor time of its process), taken in turn.
time_jpeg() {
    "$PY" - "$CLI" "$WORK/w5.jpg" "$RUNS" <<'PYEOF'
import os, resource, statistics, subprocess, sys, time
cli, jpg, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, ORBEL_TIME="1", QT_QPA_PLATFORM="offscreen")
def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (r.ru_utime + r.ru_stime) * 1000
def ours():
    t = time.perf_counter()
    p = subprocess.run([cli, "info", jpg], env=env, capture_output=True, text=True, check=True)
    wall = (time.perf_counter() - t) * 1000
    fields = [l for l in p.stderr.splitlines() if l.startswith("load_ms")][0].split("\t")
    return float(fields[2]), float(fields[3]), wall
def djpeg():
    c, t = child_cpu(), time.perf_counter()
    subprocess.run(["djpeg", "-ppm", "-outfile", "/dev/null", jpg], check=True)
    return (time.perf_counter() - t) * 1000, child_cpu() - c
ours(); djpeg()  # warm the page cache and the libraries
rows = []
for _ in range(runs):
    rows.append(ours() + djpeg())
med = [statistics.median(r[i] for r in rows) for i in range(5)]
load, load_cpu, wall, peer, peer_cpu = med
print(f"W5 JPEG 24 MP  ours load {load:7.1f} ms wall {load_cpu:6.1f} ms cpu   ours process {wall:7.1f} ms wall")
print(f"               djpeg process {peer:7.1f} ms wall {peer_cpu:6.1f} ms cpu")
print(f"               load / djpeg: wall {load / peer:.3f}, cpu {load_cpu / peer_cpu:.3f}   "
      f"process / djpeg: wall {wall / peer:.3f}   (target <= 1.10)")
PYEOF
}

# Our load_ms and Pillow's in-process decode for each format, in turn.
time_against_pillow() {
    "$PY" - "$CLI" "$WORK" "$RUNS" <<'PYEOF'
import os, statistics, subprocess, sys, time
from PIL import Image
cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, ORBEL_TIME="1", QT_QPA_PLATFORM="offscreen")
def ours(path):
    p = subprocess.run([cli, "info", path], env=env, capture_output=True, text=True, check=True)
    return float([l for l in p.stderr.splitlines() if l.startswith("load_ms")][0].split("\t")[2])
def pillow(path):
    t = time.perf_counter()
    with Image.open(path) as im:
        im.load()
    return (time.perf_counter() - t) * 1000
for ext in ("jpg", "png", "bmp"):
    path = f"{work}/w5.{ext}"
    ours(path); pillow(path)
    a, b = [], []
    for _ in range(runs):
        a.append(ours(path)); b.append(pillow(path))
    o, p = statistics.median(a), statistics.median(b)
    size = os.path.getsize(path) / 1e6
    print(f"W5 {ext.upper():4} ({size:5.1f} MB)  ours load {o:7.1f} ms   Pillow decode {p:7.1f} ms   ours / Pillow = {o / p:.3f}")
PYEOF
}

install_peers
build_cli
make_inputs
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
time_jpeg
time_against_pillow
