// `require` finds the game's own modules in the virtual file system: the
// module "ui.menu" is the file "ui\menu.lua", or else "menu.lua" wherever
// it lies, since the file system finds files by their bare names.
#include <string>

#include "script/HostInternal.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

namespace script {

namespace {

bool findModule(const std::string& module, std::string& fileName, std::string& contents) {
    std::string path = module;
    for (char& c : path)
        if (c == '.')
            c = '\\';
    fileName = path + ".lua";
    if (readFile(fileName.c_str(), contents))
        return true;
    size_t lastDot = module.rfind('.');
    if (lastDot == std::string::npos)
        return false;
    fileName = module.substr(lastDot + 1) + ".lua";
    return readFile(fileName.c_str(), contents);
}

// Pushes the compiled chunk, or a line for require's "module not found"
// message; false with the error message pushed when the file does not
// compile. No error is raised here, so the strings are gone before one is.
bool pushModuleChunk(lua_State* L, const char* module) {
    std::string fileName, contents;
    if (!findModule(module, fileName, contents)) {
        lua_pushfstring(L, "\n\tno file '%s.lua' in the game's files", module);
        return true;
    }
    std::string chunkName = "@" + fileName;
    if (luaL_loadbuffer(L, contents.data(), contents.size(), chunkName.c_str()) == 0)
        return true;
    lua_pushfstring(L, "error loading module '%s' from '%s':\n\t%s", module, fileName.c_str(), lua_tostring(L, -1));
    return false;
}

int loadGameModule(lua_State* L) {
    const char* module = luaL_checkstring(L, 1);
    if (!pushModuleChunk(L, module))
        return lua_error(L);
    return 1;
}

}  // namespace

// Entered right after the preload loader, so a game's own module wins over
// a library of the same name on the host.
void installModuleLoader(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        int count = int(lua_objlen(L, -1));
        for (int i = count; i >= 2; --i) {
            lua_rawgeti(L, -1, i);
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushcfunction(L, loadGameModule);
        lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 2);
}

}  // namespace script
