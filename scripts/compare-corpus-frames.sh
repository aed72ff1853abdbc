#!/bin/sh
# Renders every movie of the shared SWF corpus with two builds of the
# player (swfplay_batch: swfplay for many movies in one process) and checks
# that the pictures are identical, byte for byte: the proof that a change
# to the renderer changed nothing on screen.
#
#   scripts/compare-corpus-frames.sh [--ref REF | --before PLAYER] [--after PLAYER]
#                                    [--corpus DIR] [--out DIR] [--cap N] [--jobs N]
#
# --ref REF        build REF's player (default: the merge base of HEAD and
#                  main) from `git archive` in a scratch directory and use it
#                  as the "before" player; trees older than swfplay_batch get
#                  this tree's batch_main.cpp, which only calls swfplay's loop
# --before FILE    use this swfplay_batch as the "before" player instead
# --after FILE     the "after" player (default: build/swfplay_batch)
# --corpus DIR     the corpus (default: ../shared/corpus/swf-avm1 beside the sources)
# --out DIR        where the pictures go (default: a new directory under /tmp)
# --cap N          frames shown at most per movie (default 30)
# --jobs N         player processes per side, each with its share of the
#                  movies (default: the number of cores)
#
# Each movie is shown twice per player: after its first advance, and after
# as many advances as its test.toml asks for (num_frames, at most --cap).
# Both players get the same frames. Most corpus movies only trace, so two
# drawn scenes are shown as well when this tree's build has their makers:
# the demo's scene movie (frames 1 to 5, from demo/scene.txt through
# build/swfbuild) and bench_swf_render's 500 shapes with solid, gradient and
# bitmap fills. Exit code 0 when every picture matches,
# 1 when any differs or is missing on one side only, 2 for bad arguments.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REF=""
BEFORE=""
AFTER="$ROOT/build/swfplay_batch"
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
[ -x "$AFTER" ] || { echo "compare-corpus-frames: $AFTER is missing; build the target swfplay_batch" >&2; exit 2; }
[ -n "$OUT" ] || OUT=$(mktemp -d /tmp/corpus-frames.XXXXXX)
mkdir -p "$OUT/before" "$OUT/after"

if [ -z "$BEFORE" ]; then
    [ -n "$REF" ] || REF=$(git -C "$ROOT" merge-base HEAD main)
    SRC="$OUT/before-src"
    rm -rf "$SRC"
    mkdir -p "$SRC"
    git -C "$ROOT" archive "$REF" | tar -x -C "$SRC"
    if [ ! -f "$SRC/tools/swfplay/batch_main.cpp" ]; then
        cp "$ROOT/tools/swfplay/batch_main.cpp" "$SRC/tools/swfplay/"
        sed -i 's|^endif()|  ph_add_tool(swfplay_batch SOURCES batch_main.cpp LIBS swfplay_loop)\n  ph_link_whole(swfplay_batch render script)\nendif()|' \
            "$SRC/tools/swfplay/CMakeLists.txt"
    fi
    echo "compare-corpus-frames: building the player of $REF in $OUT/before-build"
    cmake -S "$SRC" -B "$OUT/before-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPH_TESTS=OFF -DPH_BENCH=OFF >/dev/null
    cmake --build "$OUT/before-build" --target swfplay_batch >/dev/null
    BEFORE="$OUT/before-build/swfplay_batch"
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null

# One line per picture: movie, frames, picture name.
LIST="$OUT/movies.txt"
for dir in "$CORPUS"/*/; do
    [ -f "$dir/test.swf" ] || continue
    name=$(basename "$dir")
    frames=$(sed -n 's/^num_frames *= *\([0-9]*\).*/\1/p' "$dir/test.toml" 2>/dev/null | head -n 1)
    echo "$name ${frames:-1}"
done | awk -v cap="$CAP" -v corpus="$CORPUS" '{
    n = $2 + 0; if (n > cap) n = cap; if (n < 1) n = 1
    print corpus "/" $1 "/test.swf 1 " $1 ".1.png"
    if (n > 1) print corpus "/" $1 "/test.swf " n " " $1 "." n ".png"
}' >"$LIST"

EXTRA="$OUT/extra"
mkdir -p "$EXTRA"
if [ -x "$ROOT/build/swfbuild" ] && "$ROOT/build/swfbuild" "$ROOT/demo/scene.txt" "$EXTRA/scene.swf" >/dev/null 2>&1; then
    for n in 1 2 3 4 5; do echo "$EXTRA/scene.swf $n demo_scene.$n.png" >>"$LIST"; done
fi
if [ -x "$ROOT/build/bench/bench_swf_render" ] &&
    PH_WRITE_SHAPES_MOVIE="$EXTRA/shapes.swf" "$ROOT/build/bench/bench_swf_render" \
        --benchmark_filter='^$' >/dev/null 2>&1; then
    echo "$EXTRA/shapes.swf 1 shapes500.1.png" >>"$LIST"
fi

render_all() {   # $1: player, $2: output directory
    rm -f "$OUT/part."*
    split -n "r/$JOBS" "$LIST" "$OUT/part."
    for part in "$OUT/part."*; do
        # A movie the player refuses writes no picture; that is compared too.
        awk -v dest="$2" '{ print $1, $2, dest "/" $3 }' "$part" |
            timeout 3600 "$1" >"$part.log" 2>&1 &
    done
    wait
    rm -f "$OUT/part."*
}

echo "compare-corpus-frames: $(wc -l <"$LIST") pictures, before: $BEFORE"
render_all "$BEFORE" "$OUT/before"
echo "compare-corpus-frames: after: $AFTER"
render_all "$AFTER" "$OUT/after"

for side in before after; do
    echo "compare-corpus-frames: $side: $(ls "$OUT/$side" | wc -l) of $(wc -l <"$LIST") pictures written"
done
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
