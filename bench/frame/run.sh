#!/bin/sh
# The whole-frame benchmark: the demo scene's frame time and CPU per frame,
# and, as the anchor in the same run, LÖVE drawing what the demo drew.
#
#   bench/frame/run.sh [BUILD_DIR] [FRAMES] [ROUNDS]
#
# The engine runs the packed demo (BUILD_DIR/demo) with --stats, whose
# summary line gives, after 60 warm-up frames, the wall time, the process
# CPU time (a software rasterizer's threads included), the main thread's
# CPU time and what one frame drew: quads, text lines, particles, SWF
# triangles. LÖVE (bench/love_anchor/frame.lua) then draws those numbers of
# textured quads, rectangles, text lines, particles and triangles in the
# same window size and is measured the same way. Rounds alternate the two.
# Both run headless under SDL's offscreen driver (llvmpipe) unless
# SDL_VIDEODRIVER names another one; LÖVE is Debian's "love" package and is
# installed when missing.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
FRAMES=${2:-600}
ROUNDS=${3:-3}
ENGINE="$BUILD/playhead"
GAME="$BUILD/demo"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

if ! command -v love >/dev/null 2>&1; then
    echo "frame bench: installing LÖVE (Debian package love)"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q love >/dev/null || { $SUDO apt-get update -q && $SUDO apt-get install -y -q love; }
fi
[ -x "$ENGINE" ] && [ -d "$GAME" ] || { echo "frame bench: build the engine and the demo in $BUILD first" >&2; exit 1; }

# A private copy of the demo without its single-instance lock, so that a
# demo running elsewhere does not stop the measured one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$GAME/." "$work/"
echo 'd_mutexName ""' >> "$work/config.own"
GAME="$work"

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null

# Prints the value after the given word of a summary line.
field() { echo "$1" | awk -v key="$2" '{ for (i = 1; i < NF; ++i) if ($i == key) { print $(i + 1); exit } }'; }

total=$((FRAMES + 60))
printf '%-6s %-7s %12s %12s %18s\n' round runner "wall ms" "cpu ms" "main-thread ms"
round=1
while [ "$round" -le "$ROUNDS" ]; do
    summary=$(cd "$GAME" && "$ENGINE" --frames "$total" --stats "$total" 2>/dev/null | grep '^stats: summary' || true)
    [ -n "$summary" ] || { echo "frame bench: the engine printed no frame summary" >&2; exit 1; }
    quads=$(field "$summary" quads)
    textured=$(field "$summary" textured-quads)
    text=$(field "$summary" text-lines)
    particles=$(field "$summary" particles)
    triangles=$(field "$summary" swf-triangles)
    round_up() { awk -v v="$1" 'BEGIN { printf "%d", v + 0.5 }'; }
    t=$(round_up "$textured"); u=$(round_up "$(awk -v q="$quads" -v t="$textured" 'BEGIN { print q - t }')")
    x=$(round_up "$text"); p=$(round_up "$particles"); s=$(round_up "$triangles")
    printf '%-6s %-7s %12s %12s %18s\n' "$round" engine "$(field "$summary" wall)" \
        "$(field "$summary" cpu)" "$(field "$summary" main-thread-cpu)"
    anchor=$(cd /tmp && love "$HERE/../love_anchor" frame "$FRAMES" "$t" "$u" "$x" "$p" "$s" "$FONT" 2>/dev/null | grep '^love ' || true)
    printf '%-6s %-7s %12s %12s %18s\n' "$round" love "$(field "$anchor" wall)" \
        "$(field "$anchor" cpu)" "$(field "$anchor" main-thread-cpu)"
    round=$((round + 1))
done
echo "per frame drawn by both: $t textured quads, $u untextured quads, $x text lines, $p particles, $s triangles"
