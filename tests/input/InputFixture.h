// In-process input tests: SDL's event queue without a window, a started
// script host, an application root for the run flags, and helpers that
// queue platform events the way SDL delivers them.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "input/InputCVars.h"
#include "input/InputHub.h"
#include "input/InputScript.h"
#include "main/Root.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the events subsystem is started, so the queue works without a window or video.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops events left over from an earlier test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(script::init());
        // Root is created after the script host starts and deleted after it shuts down.
        root = new Root;
        input::resetState();
        input::lockMouse(false);
    }
    void TearDown() override {
        script::shutdown();   // collects every script-created listener
        // Listeners still registered after the script shutdown are dropped, so each test starts
        // with none.
        input::clearListeners();
        delete root;
        SDL_Quit();
    }

    // A fatal assertion in a helper returns only from the helper, so the calling test keeps
    // running after a failed push.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static SDL_Event ofType(uint32_t type) {
        SDL_Event e;
        // Zeroing means every field a helper does not set reads as 0.
        memset(&e, 0, sizeof e);
        e.type = type;
        return e;
    }
    static SDL_Event key(uint32_t type, SDL_Keycode sym, uint16_t mod, SDL_Scancode scan = SDL_SCANCODE_A) {
        SDL_Event e = ofType(type);
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.keysym.scancode = scan;
        return e;
    }
    static SDL_Event text(const char* utf8) {
        SDL_Event e = ofType(SDL_TEXTINPUT);
        // Copying at most size - 1 bytes into the zeroed event keeps the text nul-terminated even
        // when utf8 is longer.
        strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event motion(int x, int y, uint32_t buttons = 0) {
        SDL_Event e = ofType(SDL_MOUSEMOTION);
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = buttons;
        return e;
    }
    static SDL_Event button(uint32_t type, uint8_t which, int x = 0, int y = 0) {
        SDL_Event e = ofType(type);
        e.button.button = which;
        // state follows the type, so a down event reads as pressed and any other type as released.
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event wheel(int y) {
        SDL_Event e = ofType(SDL_MOUSEWHEEL);
        e.wheel.y = y;
        return e;
    }
    static SDL_Event window(uint8_t id) {
        SDL_Event e = ofType(SDL_WINDOWEVENT);
        e.window.event = id;
        return e;
    }

    void run(const std::string& code) { ASSERT_EQ(script::execString(code.c_str()), 0) << code; }
    // Evaluates expr as Lua through tostring into the global __v, reads it back and pops it so the
    // stack stays balanced. __v stays defined afterwards.
    std::string value(const std::string& expr) {
        run("__v = tostring(" + expr + ")");
        lua_State* L = script::currentState();
        lua_getglobal(L, "__v");
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    Root* root = nullptr;
};
