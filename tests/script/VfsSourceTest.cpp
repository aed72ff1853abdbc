// Script files and "strings.st" read through the real file system layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "script/StringTable.h"
#include "vfs/VFS.h"

namespace {

TEST(VfsSource, ScriptsAndStringTableComeFromMountedFiles) {
    namespace fs = std::filesystem;
    // The folder is removed first, so files left from an earlier run cannot take part.
    fs::path dir = fs::path(PH_BINARY_DIR) / "script_vfs_fixture";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each temporary ofstream is flushed and closed at the end of its statement, before the folder
    // is mounted.
    std::ofstream(dir / "_init.lua") << "function update_frame(dt) last = dt end";
    std::ofstream(dir / "strings.st", std::ios::binary)
        << std::string("\xff\xfe\n\0i\0d\0s\0_\0x\0\n\0X\0\n\0", 18);

    VFS::registerArchiveTypes();
    ASSERT_TRUE(VFS::mount("filesystem", dir.string().c_str()));
    ASSERT_TRUE(script::init());
    EXPECT_EQ(script::compileScriptFile("_init.lua"), 0);
    // A missing script returns 4, where a script that compiles returns 0.
    EXPECT_EQ(script::compileScriptFile("absent.lua"), 4);
    int ref = script::getGlobalFunctionRef("update_frame");
    ASSERT_NE(ref, script::kNoRef);
    // 0.5 is passed as dt, and update_frame stores it in the global last.
    script::callNumber(ref, 0.5);
    script::getGlobal("last");
    EXPECT_EQ(lua_tonumber(script::currentState(), -1), 0.5);
    script::setStackTop(0);
    script::releaseRef(ref);
    script::shutdown();

    // The string table is loaded after the script host has shut down, while the folder is still
    // mounted; VFS shuts down only after the table is cleared.
    EXPECT_TRUE(StringTable::load("strings.st"));
    EXPECT_EQ(StringTable::translate("ids_x"), u"X");
    StringTable::clear();
    VFS::shutdown();
    fs::remove_all(dir);
}

}  // namespace
