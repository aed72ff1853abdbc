/*
 * Checks the host file helpers against a real temporary tree: existence tests, single and
 * recursive directory creation, and recursive deletion. Paths may use '/' or the engine's '\'
 * separator, and null or empty paths are refused without crashing. Each test owns its own TempDir,
 * so no state is shared between tests and every tree is removed afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "vfs/Fixtures.h"
#include "vfs/HostFiles.h"

namespace {

using fixtures::TempDir;

// Asks the host through stat rather than VFS::fileExists, so directory creation is checked
// independently of the code under test.
bool isDir(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(HostFiles, FileExists) {
    TempDir dir;
    std::string file = dir.write("a/b.txt", "x");
    EXPECT_TRUE(VFS::fileExists(file.c_str()));
    EXPECT_TRUE(VFS::fileExists((dir / "a").c_str()));
    EXPECT_TRUE(VFS::fileExists((dir.path() + "\\a\\b.txt").c_str()));   // engine separators
    EXPECT_FALSE(VFS::fileExists((dir / "missing").c_str()));
    EXPECT_FALSE(VFS::fileExists(""));
    EXPECT_FALSE(VFS::fileExists(nullptr));
}

TEST(HostFiles, MakeDirectory) {
    TempDir dir;
    EXPECT_EQ(VFS::makeDirectory((dir / "new").c_str()), 0);
    EXPECT_TRUE(isDir(dir / "new"));
    // Creating a directory that already exists returns -1 and leaves errno as EEXIST.
    EXPECT_EQ(VFS::makeDirectory((dir / "new").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    // Only the last component is created, so a missing parent makes the call fail.
    EXPECT_EQ(VFS::makeDirectory((dir / "no/parent").c_str()), -1);
}

TEST(HostFiles, MakePath) {
    TempDir dir;
    dir.makeDir("exists");
    const struct {
        std::string path;
        int result;
        std::string made;
    } cases[] = {
        {dir.path() + "\\exists\\x\\y", 0, dir / "exists/x/y"},
        {dir.path() + "/p/q/r", 0, dir / "p/q/r"},
        {dir.path() + "\\exists", -1, dir / "exists"},      // the last one already there
        {dir.path() + "\\s\\t\\", -1, dir / "s/t"},        // trailing separator: last mkdir repeats
    };
    // Every case must leave its directory in place, even those returning -1. The result reflects
    // only the last mkdir, which fails when that directory already exists. With a trailing
    // separator, "\s\t\" makes s, then t, then tries t again.
    for (const auto& c : cases) {
        EXPECT_EQ(VFS::makePath(c.path.c_str()), c.result) << c.path;
        EXPECT_TRUE(isDir(c.made)) << c.path;
    }
}

TEST(HostFiles, DeleteTree) {
    TempDir dir;
    dir.write("tree/a/b/c.txt", "x");
    dir.write("tree/d.txt", "y");
    std::string outside = dir.write("outside/keep.txt", "keep");
    // A link inside the tree points at a directory outside it. Deleting the tree must remove the
    // link itself and leave outside/keep.txt alone.
    std::filesystem::create_directory_symlink(dir / "outside", dir / "tree/link");
    VFS::deleteTree((dir.path() + "\\tree").c_str());
    EXPECT_FALSE(VFS::fileExists((dir / "tree").c_str()));
    EXPECT_TRUE(VFS::fileExists(outside.c_str()));   // links are removed, not followed

    // deleteTree also accepts a plain file and removes it.
    std::string single = dir.write("single.txt", "z");
    VFS::deleteTree(single.c_str());
    EXPECT_FALSE(VFS::fileExists(single.c_str()));
}

TEST(HostFiles, DeleteTreeIgnoresLongPaths) {
    TempDir dir;
    std::string base = dir.path() + "/";
    // A file whose path is exactly 260 bytes long is left alone; 259 is deleted.
    for (size_t length : {size_t(260), size_t(259)}) {
        // The name fills whatever the directory and its slash leave, so the whole path is exactly
        // length bytes. With a 20-byte base, for example, the name is 240 bytes for the 260 case.
        // The ASSERT confirms that write kept that length.
        std::string name(length - base.size(), 'n');
        std::string path = dir.write(name, "x");
        ASSERT_EQ(path.size(), length);
        VFS::deleteTree(path.c_str());
        EXPECT_EQ(VFS::fileExists(path.c_str()), length == 260) << length;
    }
    // Empty and null paths must be ignored without crashing.
    VFS::deleteTree("");
    VFS::deleteTree(nullptr);
}

}  // namespace
