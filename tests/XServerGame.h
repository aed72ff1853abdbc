// Runs the engine on a virtual X server for end-to-end tests: a game folder
// with a driver script ("drive.sh", started inside xvfb-run with the engine's
// path as $1) that starts the engine, moves and clicks with xdotool, ends it
// and writes "exit N" to driver.out. The game writes what it saw to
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

// Runs drive.sh in game and collects what it left; the folder is removed.
inline Run run(const std::filesystem::path& game, const std::string& engine) {
    const std::string command = "cd '" + game.string() + "' && xvfb-run -a -s '-screen 0 1280x1024x24' sh drive.sh '" +
                                engine + "' > xvfb.out 2>&1";
    Run r;
    r.status = std::system(command.c_str());
    r.driver = readAll(game / "driver.out");
    r.events = readAll(game / "events.txt");
    r.diagnostics = readAll(game / "xvfb.out") + readAll(game / "engine.out");
    std::filesystem::remove_all(game);
    return r;
}

}  // namespace xserver
