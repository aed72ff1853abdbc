// Calls into scripts made by the input listeners: a global function looked
// up by name at the moment of the call (absent: nothing happens), and
// pieces of code run as chunks. Script errors are reported by the host.
#pragma once

#include <string>

#include "script/ScriptFunction.h"
#include "script/ScriptHost.h"

namespace input {

// False when no global function of that name exists.
template <class... Args> bool callGlobal(const char* name, Args... args) {
    int ref = script::getGlobalFunctionRef(name);
    if (ref == script::kNoRef)
        return false;
    script::pushRef(ref);
    (script::pushArgument(args), ...);
    script::protectedCall(int(sizeof...(Args)));
    script::releaseRef(ref);
    return true;
}

// Empty code is not run: an empty chunk would do nothing anyway.
inline void runCode(const std::string& code) {
    if (!code.empty())
        script::execBuffer(code.data(), code.size(), code.c_str());
}

}  // namespace input
