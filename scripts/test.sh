#!/bin/sh
# Builds the engine and runs every test.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" "$ROOT/build"
cd "$ROOT/build"
# Rendering tests run on the headless GL driver; audio on the null device.
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
  ctest --output-on-failure -j "$(nproc)"
