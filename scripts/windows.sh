#!/bin/sh
# Cross-builds Playhead for 64-bit Windows on Debian: the engine, the tools
# and the tests as .exe files in build-win/, the demo game ready to run in
# build-win/demo/ and a zip for game authors.
#
#   scripts/windows.sh [extra cmake arguments...]
#
# Installs what is missing (MinGW-w64 with posix threads, cmake, ninja, zip),
# then builds the libraries the engine links from Debian's source packages
# (apt-get source, after adding deb-src entries for the configured archives)
# with the same compiler. They are built once and kept under
# build-win/third-party/; delete a library's stamp file there to build it
# again. The demo's content is made by the Linux tools (build/, built when
# missing), since the tools that write it run at build time.
#
# PH_WIN_BUILD: the build folder (default build-win); PH_WIN_JOBS: parallel
# jobs for the libraries and the engine (default 2).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${PH_WIN_BUILD:-"$ROOT/build-win"}
JOBS=${PH_WIN_JOBS:-2}
THIRD="$OUT/third-party"
PREFIX="$THIRD/prefix"
SOURCES="$THIRD/src"
STAMPS="$THIRD/stamps"
TRIPLE=x86_64-w64-mingw32
TOOLCHAIN="$ROOT/cmake/WindowsToolchain.cmake"
CC_WIN=$TRIPLE-gcc-posix
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

say() { echo "windows: $*"; }


# apt-get source needs deb-src entries; they are made from the deb entries
# already configured, so the sources come from the same archives.
enable_source_packages() {
  if apt-cache showsrc zlib 2>/dev/null | grep -q '^Package:'; then
    return 0
  fi
  list=/etc/apt/sources.list.d/playhead-sources.sources
  say "adding deb-src entries ($list)"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep '^deb ' "$f" | sed 's/^deb /deb-src /' >>"${tmp}.list" || true
  done
  $SUDO cp "$tmp" "$list"
  if [ -s "${tmp}.list" ]; then
    $SUDO cp "${tmp}.list" /etc/apt/sources.list.d/playhead-sources.list
  fi
  rm -f "$tmp" "${tmp}.list"
  $SUDO apt-get update -q
}

# Unpacks Debian's source package into $SOURCES/<package> (once) and prints
# that folder.
fetch_source() {
  package=$1
  dir="$SOURCES/$package"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # The newest version first; when an archive (a security mirror, say)
    # serves no sources, the release's own version.
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    (cd "$dir" && { apt-get source -q "$package" >apt-source.log 2>&1 ||
      { [ -n "$codename" ] && rm -rf ./* && apt-get source -q "$package/$codename" >>apt-source.log 2>&1; }; }) ||
      { cat "$dir/apt-source.log" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  for d in "$dir"/*/; do
    [ -d "$d" ] && { echo "${d%/}"; return 0; }
  done
  return 1
}

built() { [ -f "$STAMPS/$1" ]; }
mark_built() { mkdir -p "$STAMPS" && touch "$STAMPS/$1"; }

# A library with a CMake build of its own.
cmake_library() {
  name=$1 package=$2
  shift 2
  built "$name" && return 0
  src=$(fetch_source "$package") || return 1
  say "building $name from $(basename "$src")"
  rm -rf "$THIRD/build/$name"
  cmake -S "$src" -B "$THIRD/build/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DPH_WINDOWS_DEPS="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" "$@" >"$THIRD/$name.log" 2>&1 &&
    cmake --build "$THIRD/build/$name" -j "$JOBS" >>"$THIRD/$name.log" 2>&1 &&
    cmake --install "$THIRD/build/$name" >>"$THIRD/$name.log" 2>&1 ||
    { tail -40 "$THIRD/$name.log" >&2; return 1; }
  mark_built "$name"
}

# Compiles C files straight into a static library, for libraries whose own
# build does not cross-compile cleanly (Lua 5.1's makefiles, Theora's old
# autotools).
archive_library() {
  lib=$1 flags=$2
  shift 2
  objdir="$THIRD/build/$lib"
  rm -rf "$objdir"
  mkdir -p "$objdir" "$PREFIX/lib"
  for c in "$@"; do
    $CC_WIN -O2 $flags -c "$c" -o "$objdir/$(basename "$c" .c).o" || return 1
  done
  rm -f "$PREFIX/lib/lib$lib.a"
  $TRIPLE-ar rcs "$PREFIX/lib/lib$lib.a" "$objdir"/*.o
}

write_pc() {
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
Name: $1
Description: $1 (cross-built for Windows)
Version: $2
Requires: $3
Cflags: -I\${prefix}/include$4
Libs: -L\${prefix}/lib $5
EOF
}

# Only zlib's static library: Debian's source leaves out the resource file
# of its DLL.
build_zlib() {
  built zlib && return 0
  src=$(fetch_source zlib) || return 1
  say "building zlib from $(basename "$src")"
  b="$THIRD/build/zlib"
  rm -rf "$b"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release >"$THIRD/zlib.log" 2>&1 &&
    cmake --build "$b" -j "$JOBS" --target zlibstatic >>"$THIRD/zlib.log" 2>&1 ||
    { tail -40 "$THIRD/zlib.log" >&2; return 1; }
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  cp "$src/zlib.h" "$b/zconf.h" "$PREFIX/include/"
  cp "$b/libzlibstatic.a" "$PREFIX/lib/libz.a"
  write_pc zlib 1.2.13 "" "" "-lz"
  mark_built zlib
}

build_lua() {
  built lua && return 0
  src=$(fetch_source lua5.1) || return 1
  say "building lua from $(basename "$src")"
  files=""
  for c in "$src"/src/*.c; do
    case $(basename "$c") in lua.c | luac.c | print.c) continue ;; esac
    files="$files $c"
  done
  archive_library lua5.1 "-I$src/src" $files || return 1
  mkdir -p "$PREFIX/include/lua5.1"
  for h in lua.h luaconf.h lualib.h lauxlib.h; do cp "$src/src/$h" "$PREFIX/include/lua5.1/"; done
  cp "$src/etc/lua.hpp" "$PREFIX/include/lua5.1/" 2>/dev/null || true
  write_pc lua5.1 5.1.5 "" "/lua5.1" "-llua5.1"
  mark_built lua
}

build_theora() {
  built theora && return 0
  src=$(fetch_source libtheora) || return 1
  say "building theora from $(basename "$src")"
  files=""
  for c in "$src"/lib/*.c; do
    # The stand-in for a build without the encoder; ours has the encoder.
    case $(basename "$c") in encoder_disabled.c) continue ;; esac
    files="$files $c"
  done
  archive_library theora "-I$src/include -I$src/lib -I$PREFIX/include -w" $files || return 1
  mkdir -p "$PREFIX/include/theora"
  cp "$src"/include/theora/*.h "$PREFIX/include/theora/"
  for pc in theora theoradec theoraenc; do
    write_pc "$pc" 1.1.1 ogg "" "-ltheora"
  done
  mark_built theora
}

# OpenAL Soft as a DLL when its source package can be fetched. Some
# archives serve no sources for it; then the engine links an import library
# made from the OpenAL API that loads OpenAL32.dll only when first called
# (delay-loaded), with the headers of libopenal-dev: a player's system or
# game folder provides the DLL, and without it the game runs silent (the
# platform layer answers every call as "no device").
build_openal() {
  built openal && return 0
  if fetch_source openal-soft >/dev/null 2>&1; then
    cmake_library openal openal-soft -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF \
      -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF \
      -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF
    return
  fi
  say "no OpenAL Soft sources to be had: linking OpenAL32.dll delay-loaded"
  mkdir -p "$PREFIX/include/AL" "$PREFIX/lib" "$THIRD/build/openal"
  cp /usr/include/AL/al.h /usr/include/AL/alc.h /usr/include/AL/alext.h /usr/include/AL/efx.h "$PREFIX/include/AL/"
  def="$THIRD/build/openal/OpenAL32.def"
  { echo "LIBRARY OpenAL32.dll"; echo "EXPORTS"
    nm -D --defined-only "$(ls /usr/lib/*/libopenal.so.1 | head -1)" |
      awk '$2 == "T" && $3 ~ /^alc?[A-Z]/ { print "  " $3 }' | sort -u; } >"$def"
  $TRIPLE-dlltool -d "$def" -D OpenAL32.dll -y "$PREFIX/lib/libOpenAL32.a" || return 1
  write_pc openal 1.19.1 "" "" "-lOpenAL32"
  mark_built openal
}

build_libraries() {
  mkdir -p "$SOURCES" "$STAMPS"
  build_zlib || return 1
  cmake_library png libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  cmake_library jpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF
  cmake_library ogg libogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF
  cmake_library vorbis libvorbis -DBUILD_SHARED_LIBS=OFF
  build_theora
  build_lua
  # With our zlib: FreeType's own copy would clash with it at link time.
  cmake_library freetype freetype -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  cmake_library googletest googletest -DBUILD_SHARED_LIBS=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
  # SDL 2 and OpenAL Soft stay DLLs, as Windows games ship them.
  cmake_library sdl2 libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  # The engine and the tests have their own main() and stay console
  # programs: no SDL2main, no renamed main, no -mwindows.
  sed -i 's/-lSDL2main//; s/-Dmain=SDL_main//; s/-mwindows//' "$PREFIX/lib/pkgconfig/sdl2.pc"
  build_openal
}

build_engine() {
  say "building the engine, the tools and the tests"
  cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DPH_WINDOWS_DEPS="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DPH_BENCH=OFF "$@" >/dev/null
  cmake --build "$OUT" -j "$JOBS"
}

# The DLLs a program needs that are not Windows' own: ours (SDL 2, OpenAL
# Soft) and the compiler's run-time, found by their import tables.
DLL_DIRS="$PREFIX/bin $(dirname "$($CC_WIN -print-libgcc-file-name)") /usr/$TRIPLE/lib"
copy_dlls() {
  target=$1
  shift
  pending="$*"
  while [ -n "$pending" ]; do
    next=""
    for binary in $pending; do
      for dll in $($TRIPLE-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$target/$dll" ] && continue
        for d in $DLL_DIRS; do
          if [ -f "$d/$dll" ]; then
            cp "$d/$dll" "$target/"
            next="$next $target/$dll"
            break
          fi
        done
      done
    done
    pending=$next
  done
}

# The demo game as a player gets it: the content the Linux build made, the
# engine and its DLLs beside it.
pack_demo() {
  if [ ! -f "$ROOT/build/demo/data.pak" ]; then
    say "making the demo's content with the Linux tools (build/)"
    PH_BUILD_TARGET=demo_game "$ROOT/scripts/setup.sh" "$ROOT/build"
  fi
  rm -rf "$OUT/demo"
  mkdir -p "$OUT/demo"
  (cd "$ROOT/build/demo" && tar cf - --exclude=CMakeFiles --exclude='*.cmake' --exclude='*.stamp' .) |
    (cd "$OUT/demo" && tar xf -)
  cp "$OUT/playhead.exe" "$OUT/demo/"
  copy_dlls "$OUT/demo" "$OUT/demo/playhead.exe"
}

# For game authors: the engine, the content tools and their DLLs in bin/,
# the demo game, the README and the tools' manuals.
pack_zip() {
  version=$(sed -n 's/^project(Playhead VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  name="playhead-$version-windows"
  stage="$OUT/zip/$name"
  rm -rf "$OUT/zip"
  mkdir -p "$stage/bin" "$stage/doc"
  for exe in playhead pak swfbuild swfplay swfinfo fontmake oggsynth fxview fxsprite; do
    [ -f "$OUT/$exe.exe" ] && cp "$OUT/$exe.exe" "$stage/bin/"
  done
  copy_dlls "$stage/bin" "$stage"/bin/*.exe
  cp -r "$OUT/demo" "$stage/demo"
  rm -f "$stage"/demo/*.dll "$stage/demo/playhead.exe"
  cp "$ROOT/README.md" "$stage/doc/"
  [ -d "$ROOT/docs" ] && cp -r "$ROOT/docs" "$stage/doc/docs"
  for tool in fontmake fxview pak swfbuild swfplay; do
    cp "$ROOT/tools/$tool/README.md" "$stage/doc/$tool.md"
  done
  rm -f "$OUT/$name.zip"
  (cd "$OUT/zip" && zip -qr "$OUT/$name.zip" "$name")
  say "packed $OUT/$name.zip"
}

"$ROOT/scripts/install-packages.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  cmake ninja-build pkg-config dpkg-dev zip libopenal-dev
enable_source_packages
build_libraries
say "libraries ready in $PREFIX"
build_engine "$@"
pack_demo
pack_zip
say "done: $OUT/playhead.exe, $OUT/demo/, the tests in $OUT/tests/"
