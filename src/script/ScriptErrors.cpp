// Tracebacks of script errors, the developer log's view of them, and the
// rule that an error raised again every frame is reported once.
#include <cstdio>
#include <string>
#include <unordered_set>

#include "core/Log.h"
#include "script/GameScript.h"
#include "script/HostInternal.h"
#include "script/Lua.h"

namespace script {

namespace {

std::string lastTrace;       // traceback of the latest error, empty for compile errors
std::string lastMessage;     // message of the latest error
std::unordered_set<std::string> reportedCallErrors;
constexpr size_t kMaxRememberedErrors = 1024;   // past that, reports start over
constexpr int kMaxTraceLevels = 24;

// One level in the interpreter's own traceback wording.
void appendLevel(std::string& trace, lua_State* L, lua_Debug& frame) {
    lua_getinfo(L, "Snl", &frame);
    char where[320], what[320];
    if (frame.currentline > 0)
        snprintf(where, sizeof where, "%s:%d", frame.short_src, frame.currentline);
    else
        snprintf(where, sizeof where, "%s", frame.short_src);
    if (frame.name)
        snprintf(what, sizeof what, "function '%s'", frame.name);
    else if (*frame.what == 'm')
        snprintf(what, sizeof what, "main chunk");
    else if (*frame.what == 'C')
        snprintf(what, sizeof what, "?");
    else
        snprintf(what, sizeof what, "function <%s:%d>", frame.short_src, frame.linedefined);
    trace += std::string("\n\t") + where + ": in " + what;
}

}  // namespace

// Message handler of protected calls: keeps the stack as it was where the
// error was raised, and leaves the message itself unchanged.
int traceHandler(lua_State* L) {
    lastTrace = "stack traceback:";
    lua_Debug frame;
    for (int level = 1; level <= kMaxTraceLevels && lua_getstack(L, level, &frame); ++level)
        appendLevel(lastTrace, L, frame);
    if (lua_getstack(L, kMaxTraceLevels + 1, &frame))
        lastTrace += "\n\t...";
    return 1;
}

void beginProtectedRun() { lastTrace.clear(); }

void noteError(const char* message) {
    lastMessage = message ? message : "";
    if (!lastTrace.empty())
        core::devLog("script error", "%s\n%s", lastMessage.c_str(), lastTrace.c_str());
    else
        core::devLog("script error", "%s", lastMessage.c_str());
}

bool firstReportOf(const char* message) {
    if (reportedCallErrors.size() >= kMaxRememberedErrors)
        reportedCallErrors.clear();
    return reportedCallErrors.insert(message ? message : "").second;
}

void forgetReportedErrors() {
    reportedCallErrors.clear();
    lastMessage.clear();
    lastTrace.clear();
}

const std::string& lastErrorMessage() { return lastMessage; }
const std::string& lastErrorTrace() { return lastTrace; }

}  // namespace script
