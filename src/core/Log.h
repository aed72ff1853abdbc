// Logging entry points. The engine keeps no log file: every entry point
// accepts its message and drops it, so a read-only game directory or a full
// disk can never affect a game.
#pragma once

namespace core {

void logMessage(const char* text);
void logError(const char* text);
void setLogLevel(int level);
void closeLog();

}  // namespace core
