// What the engine asks of the game's own scripts: its start script, the
// hooks it may leave out, and the report of the latest script error.
#pragma once

#include <cstdint>
#include <string>

namespace script {

// compileScriptFile for the game's start script: an error is not reported
// but kept in lastErrorMessage/lastErrorTrace, since it ends the start-up.
int32_t runStartScript(const char* name);
// Whether the global `name` is a function: hooks a game may leave out are
// called only then.
bool isGlobalFunction(const char* name);
// The message and traceback ("stack traceback:" and one line per level;
// empty for a chunk that did not compile) of the latest script error.
const std::string& lastErrorMessage();
const std::string& lastErrorTrace();

}  // namespace script
