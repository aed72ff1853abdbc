#!/bin/sh
# Runs the Windows build (scripts/windows.sh) under Debian's Wine on a
# virtual X server: every test program of build-win/tests, then the demo
# game for a number of frames with a screenshot, checked at chosen pixels
# and against the Linux build's screenshot of the same frame.
#
#   scripts/windows-test.sh
#
# OpenGL goes through Wine to Mesa on the X server, OpenAL Soft plays to its
# null output. The Wine prefix lives in build-win/wine (made on first use).
# PH_WIN_BUILD: the build folder (default build-win); PH_DEMO_FRAMES: the
# demo's frames (default 60).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${PH_WIN_BUILD:-"$ROOT/build-win"}
FRAMES=${PH_DEMO_FRAMES:-60}
TRIPLE=x86_64-w64-mingw32

say() { echo "windows-test: $*"; }

"$ROOT/scripts/install-packages.sh" wine wine64 xvfb xauth python3
[ -f "$OUT/playhead.exe" ] || { say "no Windows build in $OUT: run scripts/windows.sh first"; exit 1; }

WINE=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$OUT/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Test programs find SDL 2, OpenAL Soft and the compiler's run-time here.
windows_path() { echo "Z:$1" | sed 's|/|\\|g'; }
GCC_DLLS=$(dirname "$($TRIPLE-gcc-posix -print-libgcc-file-name)")
export WINEPATH="$(windows_path "$OUT/third-party/prefix/bin");$(windows_path "$GCC_DLLS");$(windows_path "/usr/$TRIPLE/lib")"
export ALSOFT_DRIVERS=null PLAYHEAD_NO_ERROR_BOX=1

# Everything below runs on one virtual X server, passed in as DISPLAY.
if [ -z "${PH_WINE_INNER:-}" ]; then
  export PH_WINE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

started=$(date +%s)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "making the Wine prefix $WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1 || true
fi
wineserver -p 60 2>/dev/null || true   # kept between programs, stopped at the end
trap 'wineserver -k 2>/dev/null || true' EXIT

failed=0
passed=0
for exe in "$OUT"/tests/*/test_*.exe; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  log="$OUT/$name.log"
  # Each program runs in its own build folder, as CTest runs it.
  if (cd "$(dirname "$exe")" && "$WINE" "$exe" --gtest_brief=1 >"$log" 2>&1); then
    passed=$((passed + 1))
    say "$name: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" | head -1)"
  else
    failed=$((failed + 1))
    say "$name FAILED:"
    grep -E '^\[  FAILED|Failure|error' "$log" | head -40 || tail -20 "$log"
  fi
done

# The demo as a player starts it, in a copy of its folder without the
# single-instance lock (another copy may be running).
demo="$OUT/demo-run"
rm -rf "$demo"
cp -r "$OUT/demo" "$demo"
printf 'd_mutexName ""\n' >"$demo/config.own"
say "running the demo for $FRAMES frames"
if (cd "$demo" && "$WINE" playhead.exe --frames "$FRAMES" --screenshot shot.png >demo.log 2>&1) &&
  [ -f "$demo/shot.png" ]; then
  linux=""
  if [ -x "$ROOT/build/playhead" ]; then
    linux_game="$OUT/demo-linux"
    rm -rf "$linux_game"
    cp -r "$ROOT/build/demo" "$linux_game"
    printf 'd_mutexName ""\n' >"$linux_game/config.own"
    SDL_VIDEODRIVER=offscreen "$ROOT/build/playhead" --game "$linux_game" --frames "$FRAMES" \
      --screenshot "$linux_game/shot.png" >"$linux_game/demo.log" 2>&1 && linux="$linux_game/shot.png"
  fi
  if python3 "$ROOT/scripts/demo-pixels.py" "$demo/shot.png" $linux; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  grep 'demo: ' "$demo/demo.log" | tail -2 || true
else
  failed=$((failed + 1))
  say "the demo FAILED:"
  tail -30 "$demo/demo.log"
fi

say "$(($(date +%s) - started)) s under Wine"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
