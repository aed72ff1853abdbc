#!/bin/sh
# Installs the Debian packages the engine, its tests and tools need (only
# the missing ones), then configures and builds out of tree.
#   scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
# PH_BUILD_TARGET names a single target to build instead of all.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config git
  liblua5.1-0-dev zlib1g-dev libfreetype-dev libjpeg-dev libpng-dev
  libogg-dev libvorbis-dev libtheora-dev libsdl2-dev libopenal-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev xvfb xdotool xauth fonts-dejavu-core xdg-utils
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev love"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
fi

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
[ $# -gt 0 ] && shift
cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target "${PH_BUILD_TARGET:-all}"
