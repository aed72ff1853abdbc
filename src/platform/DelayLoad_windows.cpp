// Libraries the engine links delay-loaded (OpenAL32.dll when the build has
// no OpenAL of its own) may be missing on a player's system. Instead of the
// loader's exception, every entry point of a missing library answers 0:
// for OpenAL that is "no device", and the game runs silent.
#include <windows.h>
#include <delayimp.h>

#include <cstdio>

namespace platform {

namespace {

INT_PTR WINAPI answerNothing() { return 0; }

FARPROC WINAPI onDelayLoadFailure(unsigned notification, PDelayLoadInfo info) {
    if (notification == dliFailLoadLib) {
        static bool told = false;
        if (!told && info && info->szDll) {
            fprintf(stderr, "%s is not installed: running without it\n", info->szDll);
            told = true;
        }
        // Any module will do: the entry points are then looked up in it,
        // not found, and the next notification hands out the stand-in.
        return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
    }
    if (notification == dliFailGetProc)
        return reinterpret_cast<FARPROC>(answerNothing);
    return nullptr;
}

}  // namespace

// Installed before main() by the host layer's own start-up (Host_windows.cpp
// is always linked).
void installDelayLoadFallback() { __pfnDliFailureHook2 = onDelayLoadFailure; }

}  // namespace platform
