#!/usr/bin/env bash
# Times Orbel and the image viewers Debian users pick, as a user sees them, on a private X
# server: first picture after start, a prefetched page, ten quick presses, peak memory (see
# README.md). Installs the peers and the Python modules from Debian when missing.
#
# Environment: VIEWERS ("orbel feh nsxiv qimgv geeqie eog"), SIZES ("24 2": megapixels),
# RUNS (3 counted runs per viewer, after one warm-up), PAGES (6), ORBEL_BUILD (a Release
# build dir, build-release; orbel is built there when missing), ORBEL (the program, default
# $ORBEL_BUILD/src/app/orbel), WORK (scratch folder,
# default /tmp/orbel-viewbench), DISPLAY_NUMBER (97), RESULTS (a file for the tables).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$REPO/bench/viewer
VIEWERS=${VIEWERS:-"orbel feh nsxiv qimgv geeqie eog"}
SIZES=${SIZES:-"24 2"}
WORK=${WORK:-${TMPDIR:-/tmp}/orbel-viewbench}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-97}
BUILD=${ORBEL_BUILD:-$REPO/build-release}
export ORBEL=${ORBEL:-$BUILD/src/app/orbel}
PY=/usr/bin/python3 # Debian's Python, where python3-numpy and python3-pil live
PEERS="xvfb x11-utils libx11-6 libxtst6 python3-numpy python3-pil"
for v in $VIEWERS; do
    [ "$v" = orbel ] || PEERS="$PEERS $v"
done

# shellcheck source=bench/peers.sh
source "$REPO/bench/peers.sh"
install_peers

case " $VIEWERS " in
*" orbel "*)
    if [ ! -x "$ORBEL" ] && [ "$ORBEL" = "$BUILD/src/app/orbel" ]; then
        echo "Building orbel (Release) in $BUILD"
        cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$BUILD" -j2 --target orbel >/dev/null
    fi
    ;;
esac

declare -A DIMS=([24]="6000 4000" [2]="1732 1155")
for mp in $SIZES; do
    dir=$WORK/${mp}mp
    if [ ! -f "$dir/colours.json" ]; then
        echo "Generating twenty ${mp} MP pictures in $dir"
        # shellcheck disable=SC2086
        $PY "$HERE/viewbench.py" make "$dir" ${DIMS[$mp]} 20
    fi
done

Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1200x24 -br -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

for mp in $SIZES; do
    echo "== ${mp} MP: $VIEWERS"
    # shellcheck disable=SC2086
    $PY "$HERE/viewbench.py" run "$WORK/${mp}mp" $VIEWERS 2>"$WORK/${mp}mp.json" |
        tee -a "${RESULTS:-/dev/null}"
done
