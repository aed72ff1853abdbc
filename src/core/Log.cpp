/*
 * Holds one process-wide developer log stream, which openDevLog replaces. Every entry point goes
 * through writeLine, which drops the entry while no stream is open and otherwise prints one
 * topic-tagged line and flushes it.
 */
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace core {

namespace {

FILE* devLogFile = nullptr;   // null: no developer log, every entry is dropped
bool devLogOwned = false;     // false for the standard error stream

void writeLine(const char* topic, const char* text) {
    if (!devLogFile)
        return;
    size_t length = strlen(text);
    while (length && text[length - 1] == '\n')
        --length;   // player messages carry their own line ends
    fprintf(devLogFile, "[%s] %.*s\n", topic, int(length), text);
    fflush(devLogFile);
}

}  // namespace

void logMessage(const char* text) { writeLine("script", text ? text : ""); }
void logError(const char* text) { writeLine("error", text ? text : ""); }
// Accepted for callers, but the level changes nothing.
void setLogLevel(int) {}

void closeLog() {
    // The standard error stream is never closed, only forgotten.
    if (devLogFile && devLogOwned)
        fclose(devLogFile);
    devLogFile = nullptr;
    devLogOwned = false;
}

bool openDevLog(const char* path) {
    closeLog();
    if (!path)
        return false;
    // "-" selects the standard error stream, which is never marked as owned.
    if (strcmp(path, "-") == 0) {
        devLogFile = stderr;
        return true;
    }
    devLogFile = fopen(path, "w");
    devLogOwned = devLogFile != nullptr;
    return devLogOwned;
}

bool devLogOpen() { return devLogFile != nullptr; }

void devLog(const char* topic, const char* format, ...) {
    if (!devLogFile)
        return;
    // Formatted text longer than 2047 bytes is cut off by vsnprintf.
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    writeLine(topic, text);
}

void logMissingFile(const char* kind, const char* name) {
    devLog("missing", "%s '%s' was not found", kind, name ? name : "");
}

}  // namespace core
