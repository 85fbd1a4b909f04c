#!/usr/bin/env bash
# Times the imaging engine against its peers on the same workloads, in one batch:
#   W1 high-quality reduction 6000x4000 -> 1500x1000 (peers: Lanczos3 / Lanczos)
#   W2 high-quality enlargement 1000x667 -> 3000x2000 (Lanczos3; OpenCV Lanczos4)
#   W3 high-quality rotation of 1732x1155 (2 MP) by 17.5 degrees into its bounding box
#      (peers' best: OpenCV Lanczos4 warpAffine, libvips bicubic, Pillow bicubic,
#      ImageMagick Lanczos distort)
#   W4 fast reduction 6000x4000 -> 1600x1067 (peers' bilinear)
# Our time is transform_ms of `orbel-cli transform --time`, twice: the first transform of a
# fresh process, and the median of REPEAT transforms in one process (`--repeat`, the state
# of a running viewer). A peer's time is its operation alone: inside Python around Pillow's
# and OpenCV's calls after one warm-up call (the median of REPEAT calls), and for libvips
# and ImageMagick their command on uncompressed files (.v, .miff) less a plain copy of the
# same file. Each figure is the
# median of RUNS rounds, the programs taking turns within each round. Both cores first, then
# one thread for everybody (ORBEL_THREADS, VIPS_CONCURRENCY, MAGICK_THREAD_LIMIT,
# cv2.setNumThreads).
#
# Environment: RUNS (5), REPEAT (5), ORBEL_BUILD (build-release: a Release build dir;
# orbel-cli is built there when missing), WORK (scratch folder for the pictures, default
# /tmp/orbel-compare), THREADS ("2 1": the thread counts to run), WORKLOADS ("w1 w2 w3 w4"),
# SIMD (empty: the best level the processor has; else a list such as "sse2 avx2 avx512",
# each level timed in the same rounds and given rows of its own), PEER_SET ("vips magick
# pillow opencv": the peers to time), W5 (1: also run w5_decode.sh; 0: not).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-5}
BUILD=${ORBEL_BUILD:-$REPO/build-release}
WORK=${WORK:-${TMPDIR:-/tmp}/orbel-compare}
THREADS=${THREADS:-"2 1"}
WORKLOADS=${WORKLOADS:-"w1 w2 w3 w4"}
SIMD=${SIMD:-}
PEER_SET=${PEER_SET:-"vips magick pillow opencv"}
W5=${W5:-1}
PY=/usr/bin/python3 # Debian's Python, where python3-pil and python3-opencv live
PEERS="libvips-tools imagemagick python3-pil python3-opencv python3-numpy"

# shellcheck source=bench/peers.sh
source "$REPO/bench/peers.sh"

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

# Milliseconds of one run of a command (output discarded); nan when it fails.
wall_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo nan; return; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))e-3 | awk '{printf "%.1f\n", $1 * 1}'
}

# Median of the numbers on standard input (nan entries are left out).
median() {
    grep -v nan | sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) printf "%.1f\n", a[(NR + 1) / 2]; else printf "%.1f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

# Median of a file of figures; nan when the file was never written (a peer not timed).
median_of() {
    if [ -f "$1" ]; then median <"$1"; else echo nan; fi
}

minus() {
    awk -v a="$1" -v b="$2" 'BEGIN {if (a == "nan" || b == "nan") print "nan"; else printf "%.1f\n", (a - b > 0 ? a - b : 0)}'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {if (a == "nan" || b == "nan" || b <= 0) print "-"; else printf "%.2f\n", a / b}'
}

# Our transform_ms: one transform in a fresh process ("first"), or with --repeat the median
# of REPEAT transforms in one process, as in a running viewer ("warm"; each into a new
# destination). The first argument is the instruction set ("best": the processor's best).
orbel_ms() {
    [ "$CLI_OK" = 1 ] || { echo nan; return; }
    local level=$1
    shift
    [ "$level" = best ] || set -- "$@" --simd "$level"
    "$CLI" transform "$@" --time 2>&1 >/dev/null | sed -n 's/.* transform_ms=\([0-9.]*\).*/\1/p' | grep . || echo nan
}

# True when the peer is among those to time.
timed() { [[ " $PEER_SET " == *" $1 "* ]]; }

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

REPEAT=${REPEAT:-5}

# Every figure of a workload is taken in turn, round after round (ours, then each peer),
# so that drift of the machine's speed hits all alike; each is the median of RUNS rounds.
run_batch() {
    local threads=$1 w r
    export ORBEL_THREADS=$threads VIPS_CONCURRENCY=$threads MAGICK_THREAD_LIMIT=$threads OMP_NUM_THREADS=$threads
    echo
    echo "== $threads thread(s), median of $RUNS rounds, milliseconds (ratio = orbel / peer) =="
    echo "   first: one transform in a fresh orbel-cli; warm: median of $REPEAT in one process;"
    echo "   then the instruction set orbel-cli was given (best: the processor's best)"
    printf '%-17s %9s %9s %9s %9s %9s   %7s %7s %7s %7s\n' "" orbel libvips magick pillow opencv \
        /vips /magick /pillow /opencv
    for w in $WORKLOADS; do
        local src tmp level
        src=$(source_of $w)
        tmp=$(mktemp -d)
        # A warm-up round, not counted: the files into the page cache.
        # shellcheck disable=SC2046
        orbel_ms best $(orbel_args $w) >/dev/null
        for ((r = 0; r < RUNS; r++)); do
            for level in $LEVELS; do
                # shellcheck disable=SC2046
                orbel_ms "$level" $(orbel_args $w) >>"$tmp/first.$level"
                # shellcheck disable=SC2046
                orbel_ms "$level" $(orbel_args $w) --repeat "$REPEAT" >>"$tmp/warm.$level"
            done
            if timed vips; then
                # shellcheck disable=SC2046
                wall_ms vips $(vips_args $w) >>"$tmp/vips"
                wall_ms vips copy "$WORK/$src.v" "$WORK/copy.v" >>"$tmp/vipscopy"
            fi
            if timed magick; then
                # shellcheck disable=SC2046
                wall_ms convert $(magick_args $w) >>"$tmp/magick"
                wall_ms convert "$WORK/$src.miff" "$WORK/copy.miff" >>"$tmp/magickcopy"
            fi
            if timed pillow; then
                $PY "$REPO/bench/compare_peers.py" time pillow $w "$WORK" "$REPEAT" "$threads" >>"$tmp/pillow" || echo nan >>"$tmp/pillow"
            fi
            if timed opencv; then
                $PY "$REPO/bench/compare_peers.py" time opencv $w "$WORK" "$REPEAT" "$threads" >>"$tmp/opencv" || echo nan >>"$tmp/opencv"
            fi
        done
        local vips magick pillow opencv kind ours
        vips=$(minus "$(median_of "$tmp/vips")" "$(median_of "$tmp/vipscopy")")
        magick=$(minus "$(median_of "$tmp/magick")" "$(median_of "$tmp/magickcopy")")
        pillow=$(median_of "$tmp/pillow")
        opencv=$(median_of "$tmp/opencv")
        for level in $LEVELS; do
            for kind in first warm; do
                ours=$(median <"$tmp/$kind.$level")
                printf '%-17s %9s %9s %9s %9s %9s   %7s %7s %7s %7s\n' "$w $kind $level" "$ours" "$vips" "$magick" \
                    "$pillow" "$opencv" "$(ratio "$ours" "$vips")" "$(ratio "$ours" "$magick")" \
                    "$(ratio "$ours" "$pillow")" "$(ratio "$ours" "$opencv")"
            done
        done
        rm -rf "$tmp"
    done
}

LEVELS=${SIMD:-best}
install_peers
make_inputs
build_cli
echo "Targets: W1 <= 0.5 x libvips, W2 <= 0.5 x OpenCV, W3 <= 1.0 x OpenCV, W4 <= 1.0 x OpenCV"
CORES=$(nproc)
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg) on $CORES processors"
for t in $THREADS; do run_batch "$t"; done
unset ORBEL_THREADS VIPS_CONCURRENCY MAGICK_THREAD_LIMIT OMP_NUM_THREADS
rm -f "$WORK/out.bmp" "$WORK/out.v" "$WORK/out.miff" "$WORK/copy.v" "$WORK/copy.miff" "$WORK/probe.bmp"

if [ "$W5" = 0 ]; then
    :
elif [ -x "$REPO/bench/w5_decode.sh" ]; then
    echo
    "$REPO/bench/w5_decode.sh"
elif [ -f "$REPO/bench/w5_decode.sh" ]; then
    echo
    bash "$REPO/bench/w5_decode.sh"
fi
