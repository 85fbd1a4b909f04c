#!/usr/bin/env bash
# Times the imaging engine against its peers on the same workloads, in one batch:
#   W1 high-quality reduction 6000x4000 -> 1500x1000 (peers: Lanczos3 / Lanczos)
#   W2 high-quality enlargement 1000x667 -> 3000x2000 (Lanczos3; OpenCV Lanczos4)
#   W3 high-quality rotation of 1732x1155 (2 MP) by 17.5 degrees into its bounding box
#      (peers' best: OpenCV Lanczos4 warpAffine, libvips bicubic, Pillow bicubic,
#      ImageMagick Lanczos distort)
#   W4 fast reduction 6000x4000 -> 1600x1067 (peers' bilinear)
# Our time is transform_ms of `orbel-cli transform --time`; a peer's time is its operation
# alone: inside Python around Pillow's and OpenCV's calls, and for libvips and ImageMagick
# their command on uncompressed files (.v, .miff) less a plain copy of the same file. Each
# figure is the median of RUNS runs. Both cores first, then one thread for everybody
# (ORBEL_THREADS, VIPS_CONCURRENCY, MAGICK_THREAD_LIMIT, cv2.setNumThreads).
#
# Environment: RUNS (5), ORBEL_BUILD (build-release: a Release build dir; orbel-cli is built
# there when missing), WORK (scratch folder for the pictures, default /tmp/orbel-compare),
# THREADS ("2 1": the thread counts to run).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-5}
BUILD=${ORBEL_BUILD:-$REPO/build-release}
WORK=${WORK:-${TMPDIR:-/tmp}/orbel-compare}
THREADS=${THREADS:-"2 1"}
PY=/usr/bin/python3 # Debian's Python, where python3-pil and python3-opencv live
PEERS="libvips-tools imagemagick python3-pil python3-opencv python3-numpy"

install_peers() {
    local missing="" p
    for p in $PEERS; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
    done
    [ -z "$missing" ] && return
    echo "Installing peers:$missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

build_cli() {
    CLI=$BUILD/tools/cli/orbel-cli
    if [ ! -x "$CLI" ]; then
        echo "Building orbel-cli (Release) in $BUILD"
        cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
            cmake --build "$BUILD" -j2 --target orbel-cli >/dev/null || true
    fi
    CLI_OK=0
    if [ -x "$CLI" ] && "$CLI" transform "$WORK/w2.bmp" "$WORK/probe.bmp" --zoom 0.5 --time 2>&1 |
        grep -q 'transform_ms='; then
        CLI_OK=1
    else
        echo "NOTE: 'orbel-cli transform --time' is not available yet; timing the peers only."
    fi
}

make_inputs() {
    mkdir -p "$WORK"
    if [ ! -f "$WORK/w3.v" ]; then
        echo "Generating inputs in $WORK"
        $PY "$REPO/bench/compare_peers.py" make "$WORK"
        local w
        for w in w1 w2 w3; do
            vips copy "$WORK/$w.png" "$WORK/$w.v"
            convert "$WORK/$w.png" "$WORK/$w.miff"
        done
    fi
}

# Milliseconds of one run of a command (output discarded).
wall_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))e-3 | awk '{printf "%.1f\n", $1 * 1}'
}

median() {
    sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) printf "%.1f\n", a[(NR + 1) / 2]; else printf "%.1f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

median_wall() {
    local i
    "$@" >/dev/null 2>&1 || { echo nan; return; } # warm-up, and a failing command counts as missing
    for ((i = 0; i < RUNS; i++)); do wall_ms "$@"; done | median
}

minus() {
    awk -v a="$1" -v b="$2" 'BEGIN {if (a == "nan" || b == "nan") print "nan"; else printf "%.1f\n", (a - b > 0 ? a - b : 0)}'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {if (a == "nan" || b == "nan" || b <= 0) print "-"; else printf "%.2f\n", a / b}'
}

# Our transform_ms, median of RUNS.
orbel_ms() {
    [ "$CLI_OK" = 1 ] || { echo nan; return; }
    local i
    for ((i = 0; i < RUNS; i++)); do
        "$CLI" transform "$@" --time 2>&1 >/dev/null | sed -n 's/.*transform_ms=\([0-9.]*\).*/\1/p'
    done | median
}

# Arguments of each workload, per program.
orbel_args() {
    case $1 in
    w1) echo "$WORK/w1.bmp $WORK/out.bmp --fit 1500x1000 --quality high" ;;
    w2) echo "$WORK/w2.bmp $WORK/out.bmp --width 3000 --quality high" ;;
    w3) echo "$WORK/w3.bmp $WORK/out.bmp --angle 17.5 --quality high" ;;
    w4) echo "$WORK/w1.bmp $WORK/out.bmp --fit 1600x1067 --quality fast" ;;
    esac
}

vips_args() {
    case $1 in
    w1) echo "reduce $WORK/w1.v $WORK/out.v 4 4 --kernel lanczos3" ;;
    w2) echo "resize $WORK/w2.v $WORK/out.v 3 --vscale 2.9985007496251876 --kernel lanczos3" ;;
    w3) echo "rotate $WORK/w3.v $WORK/out.v 342.5 --interpolate bicubic --background 255,255,255" ;;
    w4) echo "reduce $WORK/w1.v $WORK/out.v 3.75 3.7488284910965324 --kernel linear" ;;
    esac
}

magick_args() {
    case $1 in
    w1) echo "$WORK/w1.miff -filter Lanczos -resize 1500x1000! $WORK/out.miff" ;;
    w2) echo "$WORK/w2.miff -filter Lanczos -resize 3000x2000! $WORK/out.miff" ;;
    w3) echo "$WORK/w3.miff -background white -virtual-pixel background -filter Lanczos +distort SRT 17.5 $WORK/out.miff" ;;
    w4) echo "$WORK/w1.miff -filter Triangle -resize 1600x1067! $WORK/out.miff" ;;
    esac
}

source_of() { [ "$1" = w2 ] && echo w2 || { [ "$1" = w3 ] && echo w3 || echo w1; }; }

run_batch() {
    local threads=$1 w
    export ORBEL_THREADS=$threads VIPS_CONCURRENCY=$threads MAGICK_THREAD_LIMIT=$threads OMP_NUM_THREADS=$threads
    echo
    echo "== $threads thread(s), median of $RUNS runs, milliseconds (ratio = orbel / peer) =="
    printf '%-4s %9s %9s %9s %9s %9s   %7s %7s %7s %7s\n' "" orbel libvips magick pillow opencv \
        /vips /magick /pillow /opencv
    for w in w1 w2 w3 w4; do
        local src ours vips magick pillow opencv
        src=$(source_of $w)
        # shellcheck disable=SC2046
        ours=$(orbel_ms $(orbel_args $w))
        # shellcheck disable=SC2046
        vips=$(minus "$(median_wall vips $(vips_args $w))" "$(median_wall vips copy "$WORK/$src.v" "$WORK/copy.v")")
        # shellcheck disable=SC2046
        magick=$(minus "$(median_wall convert $(magick_args $w))" \
            "$(median_wall convert "$WORK/$src.miff" "$WORK/copy.miff")")
        pillow=$($PY "$REPO/bench/compare_peers.py" time pillow $w "$WORK" "$RUNS" "$threads" || echo nan)
        opencv=$($PY "$REPO/bench/compare_peers.py" time opencv $w "$WORK" "$RUNS" "$threads" || echo nan)
        printf '%-4s %9s %9s %9s %9s %9s   %7s %7s %7s %7s\n' "$w" "$ours" "$vips" "$magick" "$pillow" \
            "$opencv" "$(ratio "$ours" "$vips")" "$(ratio "$ours" "$magick")" "$(ratio "$ours" "$pillow")" \
            "$(ratio "$ours" "$opencv")"
    done
}

install_peers
make_inputs
build_cli
echo "Targets: W1 <= 0.4 x libvips, W2 <= 0.5 x OpenCV, W3 <= 1.0 x OpenCV, W4 <= 1.0 x OpenCV"
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for t in $THREADS; do run_batch "$t"; done
rm -f "$WORK/out.bmp" "$WORK/out.v" "$WORK/out.miff" "$WORK/copy.v" "$WORK/copy.miff" "$WORK/probe.bmp"

if [ -x "$REPO/bench/w5_decode.sh" ]; then
    echo
    "$REPO/bench/w5_decode.sh"
elif [ -f "$REPO/bench/w5_decode.sh" ]; then
    echo
    bash "$REPO/bench/w5_decode.sh"
fi
