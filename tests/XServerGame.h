// Runs the engine on a virtual X server for end-to-end tests. The driver
// script starts the engine in the game folder, waits for the game to write
// running.txt, focuses the window titled as given (its id is $wid), then
// runs the test's own steps (xdotool moves, clicks, keys), which end the
// engine and write "exit N" to driver.out. The game writes what it saw to
// events.txt.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace xserver {

inline bool toolsPresent() {
    return std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && "
                       "command -v xauth >/dev/null") == 0;
}

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Run {
    int status = 0;
    std::string driver;        // "exit N\n", "no window\n", or empty without an X server
    std::string events;        // what the game wrote
    std::string diagnostics;   // what xvfb-run and the engine printed
    bool ran() const { return !driver.empty() && driver != "no window\n"; }
};

// Every wait is bounded; without a window the driver gives up at once.
inline const char* const kStartEngine = R"sh(
set -u
SDL_VIDEODRIVER=x11 "$1" --frames 100000 > engine.out 2>&1 &
pid=$!
i=0; while [ ! -f running.txt ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done
if [ ! -f running.txt ]; then kill -KILL $pid; echo "no window" > driver.out; exit 0; fi
wid=$(xdotool search --sync --name "$2" | head -1)
xdotool windowfocus --sync "$wid"
)sh";

// Runs the driver (kStartEngine, then steps) in game and collects what it
// left; the folder is removed.
inline Run run(const std::filesystem::path& game, const std::string& engine, const std::string& windowTitle,
               const char* steps) {
    std::ofstream(game / "drive.sh") << kStartEngine << steps;
    const std::string command = "cd '" + game.string() + "' && xvfb-run -a -s '-screen 0 1280x1024x24' sh drive.sh '" +
                                engine + "' '" + windowTitle + "' > xvfb.out 2>&1";
    Run r;
    r.status = std::system(command.c_str());
    r.driver = readAll(game / "driver.out");
    r.events = readAll(game / "events.txt");
    r.diagnostics = readAll(game / "xvfb.out") + readAll(game / "engine.out");
    std::filesystem::remove_all(game);
    return r;
}

}  // namespace xserver
