#include "platform/Module.h"

#include <dlfcn.h>

namespace platform {

const char* moduleSuffix() { return ".so"; }

// dlopen searches the library path only for names without a '/': a
// relative path gets "./" in front.
Module* loadModule(const std::string& pathWithoutSuffix) {
    if (pathWithoutSuffix.empty())
        return nullptr;
    std::string path = pathWithoutSuffix + moduleSuffix();
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    return static_cast<Module*>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* moduleSymbol(Module* module, const char* name) { return module && name ? dlsym(module, name) : nullptr; }

void unloadModule(Module* module) {
    if (module)
        dlclose(module);
}

}  // namespace platform
