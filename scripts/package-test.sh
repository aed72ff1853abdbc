#!/bin/sh
# Builds the Debian package from a configured build folder, unpacks it into a
# scratch root and runs the packaged demo headless from there, so the package
# is known to hold everything the game needs. Every dependency the package
# names must be known to apt.
#   scripts/package-test.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/playhead_*.deb | head -1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  apt-cache show "$dep" >/dev/null 2>&1 || { echo "package-test: unknown dependency $dep"; exit 1; }
done
cd "$scratch"
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  "$scratch/usr/bin/playhead-demo" --frames 60 --screenshot "$scratch/shot.png"
[ -s "$scratch/shot.png" ] || { echo "package-test: the packaged demo left no screenshot"; exit 1; }
"$scratch/usr/bin/playhead" --version
# Every relative link of the installed documents leads to an installed file.
for doc in $(find "$scratch/usr/share/doc/playhead" -name '*.md'); do
  for link in $(grep -o '](\([^)#:]*\))' "$doc" | sed 's/^](//; s/)$//'); do
    [ -e "$(dirname "$doc")/$link" ] || { echo "package-test: $doc links to $link, which is not installed"; exit 1; }
  done
done
echo "package-test: $(basename "$deb") unpacks and runs the demo"
