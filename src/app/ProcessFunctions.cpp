// Script functions of time and the process, the pointer, text comparison
// and memory diagnostics.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/HostFileFunctions.h"
#include "audio/MSound.h"
#include "audio/MediaManager.h"
#include "input/InputHub.h"
#include "platform/Desktop.h"
#include "platform/Host.h"
#include "script/Binding.h"

namespace app {

namespace {

// Milliseconds from the platform's tick counter, pushed as a script number.
int getTickCount(lua_State*) {
    script::pushNumber(platform::tickCountMs());
    return 1;
}

// Blocks the calling thread, so the whole frame waits for the given number of milliseconds.
int makeDelay(lua_State*) {
    platform::sleepMs(script::argInt(1));
    return 0;
}

// Only asks the application to quit through its hook. When no hook is installed the call does
// nothing.
int shutdownFn(lua_State*) {
    if (input::appHooks().requestQuit)
        input::appHooks().requestQuit();
    return 0;
}

// Ends the process at once with std::abort, so no destructors or exit handlers run.
[[noreturn]] int crashApp(lua_State*) { std::abort(); }

int getCurrentFrame(lua_State*) {
    // Reads 0 when the application has installed no frame counter hook.
    script::pushNumber(input::appHooks().frameCount ? input::appHooks().frameCount() : 0);
    return 1;
}

int getFps(lua_State*) {
    // Frames per second from the last frame time: 0.016 s gives 62.5. A zero, negative or absent
    // frame time gives 0 instead of a division.
    const float dt = input::appHooks().frameTime ? input::appHooks().frameTime() : 0.0f;
    script::pushNumber(dt > 0.0f ? 1.0 / double(dt) : 0.0);
    return 1;
}

int isPaused(lua_State*) {
    script::pushBool(input::appHooks().isPaused && input::appHooks().isPaused());
    return 1;
}

int isSoundPlaying(lua_State*) {
    const char* name = script::argString(1);
    MediaManager* media = MediaManager::instance();
    // False when the manager is gone, the name is null or no sound has that name. The look-up also
    // moves the manager's cursor, which iteration shares.
    MSound* sound = media && name ? media->getSound(name) : nullptr;
    script::pushBool(sound && sound->isPlaying());
    return 1;
}

int isWideStringsEqual(lua_State*) {
    script::pushBool(wideStringsEqual(script::argString(1), script::argString(2)));
    return 1;
}

// --- the pointer ----------------------------------------------------------------

int showCursorW(lua_State*) {
    // True raises the platform pointer counter by one and false lowers it, so calls must pair up
    // to return to the earlier visibility.
    platform::changePointerCounter(script::argBool(1) ? 1 : -1);
    return 0;
}

int setClipCursor(lua_State*) {
    // Arguments 1 to 4 go to the platform unchanged and in this order.
    platform::confinePointer(script::argInt(1), script::argInt(2), script::argInt(3), script::argInt(4));
    return 0;
}

int setClipCursorNull(lua_State*) {
    platform::releasePointer();
    return 0;
}

// Remembered for nobody: restore_cursor_pos does nothing.
int savedX = 0, savedY = 0;

int saveCursorPos(lua_State*) {
    platform::pointerPosition(savedX, savedY);
    return 0;
}

// Several registered names share this handler: it takes any arguments and returns nothing to the
// script.
int doNothing(lua_State*) { return 0; }

// --- memory diagnostics -----------------------------------------------------------
// The blocks are never freed, but stay listed here so that leak checkers
// see them as reachable.
std::vector<std::unique_ptr<uint32_t[]>>& keptBlocks() {
    // Allocated with new and never deleted, so the kept blocks outlive static destruction at exit.
    static auto* blocks = new std::vector<std::unique_ptr<uint32_t[]>>;
    return *blocks;
}

int testMemleak(lua_State*) {
    // Adds one 4096-byte block of 1024 words per call.
    keptBlocks().emplace_back(new uint32_t[4096 / 4]);
    return 0;
}

int testMem(lua_State*) {
    // Allocates the given number of 4 MiB blocks as one array: 2 gives 2 * 4194304 / 4 = 2097152
    // words, or 8 MiB. Zero or negative does nothing, and a failed nothrow allocation returns
    // quietly.
    const int64_t n = script::argInt(1);
    if (n <= 0)
        return 0;
    const uint64_t count = uint64_t(n) * (4u << 20) / 4;
    uint32_t* block = new (std::nothrow) uint32_t[count];
    if (!block)
        return 0;
    // Every word is written, so the whole block is touched and not just allocated.
    for (uint64_t i = 0; i < count; ++i)
        block[i] = 12345;
    keptBlocks().emplace_back(block);
    return 0;
}

// Maps script names to handlers. Several names share doNothing.
const script::Functions processFunctions{
    {"get_tick_count", getTickCount},
    {"make_delay", makeDelay},
    {"shutdown", shutdownFn},
    {"crash_app", crashApp},
    {"get_current_frame", getCurrentFrame},
    {"get_fps", getFps},
    {"is_paused", isPaused},
    {"is_snd_playing", isSoundPlaying},
    {"is_wstrings_equal", isWideStringsEqual},
    {"show_cursor_w", showCursorW},
    {"set_clip_cursor", setClipCursor},
    {"set_clip_cursor_null", setClipCursorNull},
    {"save_cursor_pos", saveCursorPos},
    {"restore_cursor_pos", doNothing},
    {"test_memleak", testMemleak},
    {"test_mem", testMem},
    {"mem_dump", doNothing},
    // The player keeps no library of movie definitions, so there is nothing
    // to clear.
    {"clear_char_lib", doNothing},
    {"set_wallpaper", doNothing},
};

}  // namespace

}  // namespace app
