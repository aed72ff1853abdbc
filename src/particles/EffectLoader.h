// Reading ".effect" files into an effect system: the file is split into
// tokens by the engine's lexer, then read positionally key by key (see
// EffectLoader.cpp for the layout). One emitter is taken from the manager's
// pool per entry of the file.
#pragma once

#include <cstddef>
#include <string>

namespace particle {

class fxSystem;

// fileName already ends in ".effect"; it is read from the engine's content.
// On failure message says why: "File Not Found: <name>", "Lexer Error",
// "no Particle list"; a malformed entry leaves a message but still loads.
bool loadEffect(const char* fileName, fxSystem& system, std::string* message);
// The same over text already in memory (length bytes, no terminator needed).
bool loadEffectText(const char* text, size_t length, const char* fileName, fxSystem& system,
                    std::string* message);

}  // namespace particle
