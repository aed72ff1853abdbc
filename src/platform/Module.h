// Native extension modules: dynamic libraries loaded by full path.
#pragma once

#include <string>

namespace platform {

struct Module;
// Loads pathWithoutSuffix plus the host's suffix (".so", ".dll") as a path:
// the system's library search path is never used for it. Null when it does
// not load.
Module* loadModule(const std::string& pathWithoutSuffix);
void*   moduleSymbol(Module* module, const char* name);
void    unloadModule(Module* module);
const char* moduleSuffix();

}  // namespace platform
