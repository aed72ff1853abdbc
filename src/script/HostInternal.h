// Pieces of the script host shared between its own files.
#pragma once

#include <string>

struct lua_State;

namespace script {

// Coroutine globals and get_class_metatable, set directly by init.
int createNewThread(lua_State* L);
int resumeThread(lua_State* L);
int yieldThread(lua_State* L);
int getClassMetatable(lua_State* L);

// The persistence library as the global table "pluto".
void openPersistence(lua_State* L);

// Reads a script file through the virtual file system.
bool readVfsFile(const char* name, std::string& contents);

}  // namespace script

namespace script {

// `require` looks in the game's files (ScriptRequire.cpp).
void installModuleLoader(lua_State* L);

// Error reports (ScriptErrors.cpp). traceHandler is the message handler of
// every protected run; beginProtectedRun clears the previous traceback.
int  traceHandler(lua_State* L);
void beginProtectedRun();
void noteError(const char* message);          // remembers it, writes the developer log
bool firstReportOf(const char* message);      // false when reported before
void forgetReportedErrors();

}  // namespace script
