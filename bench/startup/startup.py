#!/usr/bin/env python3
"""Start-up time of a game: from launching the engine to its first presented
frame (the engine prints that line with --stats), next to the time it takes
to read the game's package once, in the same run. The package is served from
a memory mapping, so start-up should not cost much more than what the
scripts, fonts, textures and the GL context need on top of it.

    bench/startup/startup.py [BUILD_DIR] [GAME_DIR] [RUNS]

Headless by default (offscreen video, null audio); prints medians in ms."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
game = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "demo"))
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
engine = os.path.join(build, "playhead")
# A private copy of the game without its single-instance lock, so that the
# same game running elsewhere does not stop the measured one.
copy = tempfile.mkdtemp(prefix="ph_startup_")
shutil.copytree(game, copy, dirs_exist_ok=True)
with open(os.path.join(copy, "config.own"), "a") as own:
    own.write('d_mutexName ""\n')
game = copy
package = os.path.join(game, "data.pak")
env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"),
           ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))


def first_frame_ms():
    start = time.perf_counter()
    proc = subprocess.Popen([engine, "--game", game, "--frames", "2", "--stats", "1000"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    seen = None
    for line in proc.stdout:
        if line.startswith("stats: first frame presented") and seen is None:
            seen = (time.perf_counter() - start) * 1000.0
    proc.wait()
    if seen is None:
        sys.exit("startup: the engine never reported its first frame")
    return seen


def read_package_ms():
    start = time.perf_counter()
    with open(package, "rb") as f:
        while f.read(1 << 20):
            pass
    return (time.perf_counter() - start) * 1000.0


first_frame_ms()   # warm the file cache and the driver's shader cache
launch = [first_frame_ms() for _ in range(runs)]
read = [read_package_ms() for _ in range(runs)]
size = os.path.getsize(package)
shutil.rmtree(copy, ignore_errors=True)
print(f"launch to first presented frame: median {statistics.median(launch):.1f} ms "
      f"(min {min(launch):.1f}, max {max(launch):.1f}, {runs} runs)")
print(f"reading data.pak ({size / 1024:.0f} KiB) once: median {statistics.median(read):.2f} ms")
