#!/bin/sh
# Builds the engine and the demo game (build/demo: the scripts of demo/ and
# the movies swfbuild writes from their descriptions) and runs it. Without a
# display the game runs headless for a few seconds and leaves a screenshot.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" "$ROOT/build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$ROOT/build/playhead" --game "$ROOT/build/demo"
fi
SHOT="$ROOT/build/demo-screenshot.png"
echo "demo: no display found, running headless for 300 frames (offscreen video, null audio)"
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  "$ROOT/build/playhead" --game "$ROOT/build/demo" --frames 300 --screenshot "$SHOT"
if [ -f "$SHOT" ]; then
  echo "demo: screenshot of the last frame: $SHOT"
fi
