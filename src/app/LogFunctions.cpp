// The logging entry points scripts can reach. The engine keeps no log:
// each reads its argument as the binding would and drops it.
#include "core/Log.h"
#include "script/Binding.h"

namespace {

int logMessage(lua_State*) {
    core::logMessage(script::argString(1));
    return 0;
}

int logError(lua_State*) {
    core::logError(script::argString(1));
    return 0;
}

int setLogLevel(lua_State*) {
    core::setLogLevel(script::argInt(1));
    return 0;
}

const script::Functions logFunctions{
    {"log_message", logMessage},
    {"log_error", logError},
    {"set_log_level", setLogLevel},
};

}  // namespace
