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
# Debian's documentation layout: a copyright file, and the changelog
# compressed, its newest entry for the packaged version.
doc="$scratch/usr/share/doc/playhead"
[ -s "$doc/copyright" ] || { echo "package-test: no /usr/share/doc/playhead/copyright"; exit 1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  { echo "package-test: the copyright file is not in Debian's format"; exit 1; }
[ -s "$doc/changelog.gz" ] || { echo "package-test: no /usr/share/doc/playhead/changelog.gz"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
first=$(gzip -dc "$doc/changelog.gz" | head -1)
case "$first" in "playhead ($version) "*) ;; *) false ;; esac ||
  { echo "package-test: the changelog's newest entry is '$first', the package is $version"; exit 1; }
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
