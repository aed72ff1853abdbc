// `playhead --new DIR`: a small game to start from. It runs as written once
// its build script has made the scene movie (and a font when the host has
// the DejaVu faces) with the tools beside the engine or on PATH.
#pragma once

#include <string>

namespace game_template {

// Writes the game into `directory` (created when missing). Refuses a
// directory that already holds any of the template's files, so nothing of
// an author's is overwritten. `toolDirectory` is where the engine's tools
// lie (the build script also looks on PATH). false with `error` set.
bool writeGame(const std::string& directory, const std::string& toolDirectory, std::string& error);

}  // namespace game_template
