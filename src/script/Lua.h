// The Lua 5.1 C API, for the files that talk to the interpreter directly.
#pragma once

#include <lua.hpp>
