/*
 * Loads Windows dynamic libraries, looks up their symbols and unloads them behind the platform's
 * opaque Module handle, which is the HMODULE cast to a pointer. loadModule takes a name without
 * suffix, adds ".dll", turns it into an absolute wide path and loads it with the system's error
 * boxes held off. moduleSymbol and unloadModule do nothing with a null module.
 */
#include "platform/Module.h"

#include <windows.h>

#include "platform/WideText_windows.h"

namespace platform {

const char* moduleSuffix() { return ".dll"; }

// By full path only; the module's own dependencies are looked for beside
// it (LOAD_WITH_ALTERED_SEARCH_PATH). Load failures show no system box.
Module* loadModule(const std::string& pathWithoutSuffix) {
    if (pathWithoutSuffix.empty())
        return nullptr;
    const std::wstring relative = widePath(pathWithoutSuffix + moduleSuffix());
    wchar_t full[MAX_PATH * 2];
    // When the buffer is too small, GetFullPathNameW returns the size it needs including the
    // terminator, so any length at or above the capacity means the path did not fit.
    const DWORD length = GetFullPathNameW(relative.c_str(), DWORD(sizeof full / sizeof full[0]), full, nullptr);
    if (length == 0 || length >= sizeof full / sizeof full[0])
        return nullptr;
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The previous mode comes back at once, so the quiet error mode holds only for this one load.
    SetErrorMode(previous);
    return reinterpret_cast<Module*>(module);
}

void* moduleSymbol(Module* module, const char* name) {
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

void unloadModule(Module* module) {
    if (module)
        FreeLibrary(reinterpret_cast<HMODULE>(module));
}

}  // namespace platform
