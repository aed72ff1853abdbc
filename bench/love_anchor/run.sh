#!/bin/sh
# The LÖVE anchor: draws bench_render's EngineQuads scene (300 images of
# 64 x 64 pixels from 8 textures, vsync off) with LÖVE 11 and with the
# engine in the same run, for each texture format both can load, and prints
# the frame rates side by side, with one array draw of the same quads as
# the upper bound.
#
#   bench/love_anchor/run.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR defaults to build/ beside the sources and must hold
# bench/bench_render. LÖVE is Debian's "love" package; it is installed when
# missing (scripts/setup.sh lists it too). Drawing uses SDL's offscreen
# video driver unless SDL_VIDEODRIVER names another one.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-"$ROOT/build"}
SECONDS_EACH=${2:-5}
BENCH="$BUILD/bench/bench_render"

if ! command -v love >/dev/null 2>&1; then
    echo "love_anchor: installing LÖVE (Debian package love)"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q love >/dev/null || { $SUDO apt-get update -q && $SUDO apt-get install -y -q love; }
fi
[ -x "$BENCH" ] || { echo "love_anchor: $BENCH is missing; build the target bench_render" >&2; exit 1; }

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null

engine_rate() {   # $1: benchmark name filter; prints the frames/s counter
    "$BENCH" --benchmark_filter="^$1/real_time\$" --benchmark_min_time="$SECONDS_EACH" \
        --benchmark_format=csv 2>/dev/null |
        awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /frames\/s/) col = i; next }
                 col { printf "%.1f", $col }'
}

love_rate() {     # $1: texture format
    out=$(cd /tmp && love "$HERE" "$1" "$SECONDS_EACH" 2>/dev/null | grep '^love ' || true)
    echo "$out" | awk '{ print $4 }'
}

printf '%-12s %14s %14s %18s\n' format "engine f/s" "LÖVE f/s" "one array f/s"
# dxtN: the engine's default load (unpacked on a software rasterizer);
# dxtN_stored: sent to GL compressed, as LÖVE sends them.
for format in bgra32 dxt1 dxt3 dxt5 dxt1_stored dxt3_stored dxt5_stored; do
    case $format in bgra32) lf=rgba ;; *) lf=${format%_stored} ;; esac
    e=$(engine_rate "EngineQuads/$format")
    l=$(love_rate "$lf")
    o=$(engine_rate "BareQuadsOneArray/$format")
    printf '%-12s %14s %14s %18s\n' "$format" "${e:-?}" "${l:-?}" "${o:-?}"
done
