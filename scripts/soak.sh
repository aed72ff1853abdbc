#!/bin/sh
# Soak run of the demo game: FRAMES frames in a virtual X server while a
# script moves the real pointer over the scene, clicks and types, with the
# resident memory sampled every 500 frames. Fails when the engine exits
# badly, prints anything but its own report lines (script errors, GL or
# audio errors, warnings), or when resident memory after the warm-up grows
# by more than BOUND_KIB (default 16384 KiB).
#   scripts/soak.sh FRAMES [BUILD_DIR]
# PH_SOAK_WRAPPER runs the engine under another program (a debugger, ...).
set -eu
FRAMES=${1:?usage: scripts/soak.sh FRAMES [BUILD_DIR]}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
BOUND_KIB=${BOUND_KIB:-16384}
WARMUP=1000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs inside the X server: the engine in the background, the player in
# front until the engine is gone.
cat > "$work/play.sh" <<'EOF'
#!/bin/sh
"$@" > "$PH_SOAK_OUT" 2>&1 &
engine=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "Playhead demo" 2>/dev/null | head -1) && [ -n "$window" ] && break
  kill -0 $engine 2>/dev/null || break
  sleep 0.2
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
# A click the movies see: the pointer rests over the thing before the
# button goes down, and the button stays down for a few frames (a press and
# release within one frame never reaches a movie).
press() {
  xdotool mousemove --window "$window" "$1" "$2" && sleep 0.05 &&
    xdotool mousedown 1 && sleep 0.05 && xdotool mouseup 1
}
# Over and on the door, the mailbox and the board's switch, over the
# meadow; a key now and then, and now and then a save (F5) and a load (F8).
step=0
while kill -0 $engine 2>/dev/null; do
  step=$((step + 1))
  case $((step % 8)) in
    0) press 510 470 ;;
    1) xdotool mousemove --window "$window" 700 560 ;;
    2) press 720 490 ;;
    3) xdotool mousemove --window "$window" 200 650 ;;
    4) xdotool key a ;;
    5) press 980 354 ;;
    6) xdotool mousemove --window "$window" 512 300 ;;
    7) case $((step % 96)) in 15) xdotool key F5 ;; 55) xdotool key F8 ;; esac ;;
  esac 2>/dev/null || true
  sleep 0.05
done
wait $engine
EOF
chmod +x "$work/play.sh"

export PH_SOAK_OUT="$work/engine.out"
# Saved games go to the run's own folder.
export XDG_DATA_HOME="$work/xdg"
status=0
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$work/play.sh" ${PH_SOAK_WRAPPER:-} "$BUILD/playhead" --game "$BUILD/demo" \
  --frames "$FRAMES" --stats 500 || status=$?
cat "$work/engine.out" | grep -v "^stats: frame" || true
if [ $status -ne 0 ]; then
  echo "soak: the engine ended with status $status"
  exit 1
fi

# Every line must be one of the engine's or the demo's own report lines.
unexpected=$(grep -v -E "^(stats: (frame [0-9]+ resident [0-9]+ KiB|first frame presented .*|summary .*)|demo: .*)$" \
  "$work/engine.out" || true)
if [ -n "$unexpected" ]; then
  echo "soak: unexpected output (errors or warnings):"
  echo "$unexpected" | head -20
  exit 1
fi
grep -q "^demo: $FRAMES frames" "$work/engine.out" || { echo "soak: the demo did not run $FRAMES frames"; exit 1; }
# The scripted input reached the game: the door was knocked on and the
# board's switch pressed.
grep "^demo: $FRAMES frames" "$work/engine.out" | grep -v -q " 0 door clicks" || { echo "soak: no click reached the door"; exit 1; }
grep -q "^demo: board: [1-9]" "$work/engine.out" || { echo "soak: no press reached the board's switch"; exit 1; }

# Resident memory after the warm-up: the largest growth over the first sample.
awk -v warmup=$WARMUP -v bound=$BOUND_KIB '
  /^stats: frame/ { frame = $3; kib = $5
    if (frame < warmup) next
    if (base == "") base = kib
    if (kib - base > grow) grow = kib - base
    samples++ }
  END {
    printf "soak: %d samples after frame %d, resident memory grew by %d KiB (bound %d KiB)\n", samples, warmup, grow, bound
    exit (samples > 0 && grow <= bound) ? 0 : 1 }' "$work/engine.out"
