// Logging entry points.
//
// A shipped game keeps no log: unless a developer asked for one with
// `playhead --log FILE`, every entry point accepts its message and drops it,
// so a read-only game directory or a full disk can never affect a game.
// With the developer log open, each entry is one line in that file (or on
// the standard error stream for "-"), written at once so that nothing is
// lost when the process dies.
#pragma once

namespace core {

void logMessage(const char* text);
void logError(const char* text);
void setLogLevel(int level);
void closeLog();

// The developer log. openDevLog("-") writes to the standard error stream;
// false when the file cannot be created (the log then stays closed).
bool openDevLog(const char* path);
bool devLogOpen();
// One line "[topic] text"; a text spanning lines is written as it is.
void devLog(const char* topic, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "[missing] KIND 'NAME' was not found": an asset a game asked for by name.
void logMissingFile(const char* kind, const char* name);

}  // namespace core
