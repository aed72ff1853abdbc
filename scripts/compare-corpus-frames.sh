#!/bin/sh
# Renders every movie of the shared SWF corpus with two builds of swfplay
# and checks that the pictures are identical, byte for byte: the proof that
# a change to the renderer changed nothing on screen.
#
#   scripts/compare-corpus-frames.sh [--ref REF | --before SWFPLAY] [--after SWFPLAY]
#                                    [--corpus DIR] [--out DIR] [--cap N] [--jobs N]
#
# --ref REF        build REF's swfplay (default: the merge base of HEAD and
#                  main) from `git archive` in a scratch directory and use it
#                  as the "before" player
# --before FILE    use this swfplay as the "before" player instead
# --after FILE     the "after" player (default: build/swfplay)
# --corpus DIR     the corpus (default: ../shared/corpus/swf-avm1 beside the sources)
# --out DIR        where the pictures go (default: a new directory under /tmp)
# --cap N          frames shown at most per movie (default 30)
# --jobs N         movies rendered at once (default: the number of cores)
#
# Each movie is shown twice per player: after its first advance, and after
# as many advances as its test.toml asks for (num_frames, at most --cap).
# Both players get the same frames. Exit code 0 when every picture matches,
# 1 when any differs or is missing on one side only, 2 for bad arguments.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REF=""
BEFORE=""
AFTER="$ROOT/build/swfplay"
CORPUS="$ROOT/../shared/corpus/swf-avm1"
OUT=""
CAP=30
JOBS=$(nproc)

while [ $# -gt 0 ]; do
    case $1 in
    --ref) REF=$2; shift 2 ;;
    --before) BEFORE=$2; shift 2 ;;
    --after) AFTER=$2; shift 2 ;;
    --corpus) CORPUS=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --cap) CAP=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    *) echo "usage: $0 [--ref REF | --before SWFPLAY] [--after SWFPLAY] [--corpus DIR] [--out DIR] [--cap N] [--jobs N]" >&2
       exit 2 ;;
    esac
done
[ -d "$CORPUS" ] || { echo "compare-corpus-frames: no corpus at $CORPUS" >&2; exit 2; }
[ -x "$AFTER" ] || { echo "compare-corpus-frames: $AFTER is missing; build the target swfplay" >&2; exit 2; }
[ -n "$OUT" ] || OUT=$(mktemp -d /tmp/corpus-frames.XXXXXX)
mkdir -p "$OUT/before" "$OUT/after"

if [ -z "$BEFORE" ]; then
    [ -n "$REF" ] || REF=$(git -C "$ROOT" merge-base HEAD main)
    SRC="$OUT/before-src"
    rm -rf "$SRC"
    mkdir -p "$SRC"
    git -C "$ROOT" archive "$REF" | tar -x -C "$SRC"
    echo "compare-corpus-frames: building swfplay of $REF in $OUT/before-build"
    cmake -S "$SRC" -B "$OUT/before-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPH_TESTS=OFF -DPH_BENCH=OFF >/dev/null
    cmake --build "$OUT/before-build" --target swfplay >/dev/null
    BEFORE="$OUT/before-build/swfplay"
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null

# One line per movie: name and frame count.
LIST="$OUT/movies.txt"
: >"$LIST"
for dir in "$CORPUS"/*/; do
    name=$(basename "$dir")
    [ -f "$dir/test.swf" ] || continue
    frames=$(sed -n 's/^num_frames *= *\([0-9]*\).*/\1/p' "$dir/test.toml" 2>/dev/null | head -n 1)
    [ -n "$frames" ] || frames=1
    [ "$frames" -gt "$CAP" ] && frames=$CAP
    [ "$frames" -lt 1 ] && frames=1
    echo "$name $frames" >>"$LIST"
done

render_all() {   # $1: player, $2: output directory
    player=$1 dest=$2
    export player dest CORPUS
    # A movie that the player refuses writes no picture; that is compared too.
    xargs -P "$JOBS" -L 1 sh -c '
        timeout 120 "$player" "$CORPUS/$0/test.swf" --frames 1 --png "$dest/$0.1.png" >/dev/null 2>&1 || true
        [ "$1" -gt 1 ] && { timeout 120 "$player" "$CORPUS/$0/test.swf" --frames "$1" --png "$dest/$0.$1.png" >/dev/null 2>&1 || true; }
        exit 0' <"$LIST"
}

echo "compare-corpus-frames: $(wc -l <"$LIST") movies, before: $BEFORE"
render_all "$BEFORE" "$OUT/before"
echo "compare-corpus-frames: after: $AFTER"
render_all "$AFTER" "$OUT/after"

same=0
differ=0
for f in "$OUT/before"/*.png "$OUT/after"/*.png; do
    [ -e "$f" ] || continue
    base=$(basename "$f")
    case $f in "$OUT/after"/*) [ -e "$OUT/before/$base" ] && continue ;; esac
    if cmp -s "$OUT/before/$base" "$OUT/after/$base"; then
        same=$((same + 1))
    else
        differ=$((differ + 1))
        echo "differs: $base"
    fi
done
echo "compare-corpus-frames: $same pictures identical, $differ different (pictures in $OUT)"
[ "$differ" -eq 0 ]
