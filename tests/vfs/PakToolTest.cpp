/*
 * Drives the pak command line in-process through runPak, capturing its exit code and both streams,
 * and checks the packages it writes with the engine and with ArchiveSMA2. Each PakTool test writes
 * a small tree below dir/data, including a .svn folder, and builds from it. Exit code 0 is
 * success, 1 a failed operation and 2 a usage error. The tests cover listing, extracting all or
 * one entry, verifying streams, refusing entry names that leave the target folder, skipping the
 * tool's own output and leftovers, and keeping an older package when a build fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pak/PakCommands.h"
#include "vfs/ArchiveSMA2.h"
#include "vfs/Fixtures.h"
#include "vfs/HostFiles.h"
#include "vfs/PackageBytes.h"
#include "vfs/VFS.h"

namespace {

using fixtures::TempDir;

struct PakRun {
    int code;
    std::string out, err;
};

// argv[0] is "pak", as a shell would pass it, and the strings stay alive in args for the whole
// call.
PakRun pak(std::vector<std::string> args) {
    args.insert(args.begin(), "pak");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int code = runPak(int(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

std::string readHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PakTool : public fixtures::VfsTest {
protected:
    // relative path -> contents, below dir/data
    std::map<std::string, std::string> tree = {
        {"scripts/_init.lua", fixtures::prose(40000)},
        {"music/theme.ogg", fixtures::noise(90000)},
        {"textures/rooms/hall.en.dds", fixtures::prose(5000)},
        {"empty.txt", ""},
        {".hidden", "h"},
    };
    TempDir dir;

    // .hidden is packed but the .svn entries are not, as the entry counts in the tests check.
    std::string buildTree() {
        for (const auto& [path, bytes] : tree)
            dir.write("data/" + path, bytes);
        dir.write("data/.svn/entries", "not packed");
        std::string out = dir / "data.pak";
        PakRun r = pak({"build", dir / "data", out, "--quiet"});
        EXPECT_EQ(r.code, 0) << r.err;
        return out;
    }
};

TEST_F(PakTool, BuiltPackageServesEveryEntryThroughTheEngine) {
    std::string out = buildTree();
    VFS::setVariantTags("en");
    ASSERT_TRUE(VFS::mount("sma2", out.c_str()));
    EXPECT_EQ(VFS::fileCount(), tree.size());
    for (const auto& [path, bytes] : tree) {
        // With no slash, rfind gives npos and npos + 1 is 0, so the whole name is used; otherwise
        // the part after the last slash.
        std::string name = path.substr(path.rfind('/') + 1 == 0 ? 0 : path.rfind('/') + 1);
        if (name == "hall.en.dds")
            name = "hall.dds";
        VFS::File* file = VFS::find(name.c_str());
        ASSERT_NE(file, nullptr) << name;
        ASSERT_EQ(file->size(), bytes.size()) << name;
        if (!bytes.empty()) {
            EXPECT_TRUE(fixtures::contents(file) == bytes) << name;
        }
    }
    // Entry names are relative to the packed directory.
    VFS::ArchiveSMA2 archive;
    ASSERT_TRUE(archive.open(out.c_str()));
    std::vector<VFS::ArchiveSMA2::DirectoryEntry> entries;
    archive.readDirectory(entries);
    ASSERT_EQ(entries.size(), tree.size());
    // Entries are ordered by name: ".hidden" comes first and the textures path last of the five.
    EXPECT_STREQ(entries[0].name, ".hidden");
    EXPECT_STREQ(entries[4].name, "textures\\rooms\\hall.en.dds");
}

TEST_F(PakTool, ListShowsStorageForms) {
    std::string out = buildTree();
    PakRun r = pak({"list", out});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::map<std::string, std::string> forms;
    std::string line;
    // Each row after the heading holds size, csize, offset and name. csize reads "stored" for an
    // entry kept as-is.
    std::getline(lines, line);   // heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string size, csize, offset, name;
        fields >> size >> csize >> offset >> name;
        forms[name] = csize;
    }
    EXPECT_EQ(forms["music\\theme.ogg"], "stored");
    EXPECT_EQ(forms["empty.txt"], "stored");
    EXPECT_NE(forms["scripts\\_init.lua"], "stored");
    EXPECT_EQ(forms.size(), tree.size());
}

TEST_F(PakTool, ExtractAllOrOne) {
    std::string out = buildTree();
    PakRun all = pak({"extract", out, "--to", dir / "all"});
    ASSERT_EQ(all.code, 0) << all.err;
    for (const auto& [path, bytes] : tree)
        EXPECT_TRUE(readHost(dir / ("all/" + path)) == bytes) << path;

    // A bare file name finds its entry, and the entry's directory path is recreated under --to. No
    // other entry is written.
    PakRun one = pak({"extract", out, "theme.ogg", "--to", dir / "one"});
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_TRUE(readHost(dir / "one/music/theme.ogg") == tree["music/theme.ogg"]);
    EXPECT_FALSE(VFS::fileExists((dir / "one/empty.txt").c_str()));

    // A full entry name written with '/' also matches.
    PakRun exact = pak({"extract", out, "scripts/_init.lua", "--to", dir / "exact"});
    EXPECT_EQ(exact.code, 0) << exact.err;
    // Exit code 1 when no entry matches.
    EXPECT_EQ(pak({"extract", out, "nothing.here", "--to", dir / "none"}).code, 1);
}

TEST_F(PakTool, VerifyFindsStreamsThatDoNotInflate) {
    std::string out = buildTree();
    EXPECT_EQ(pak({"verify", out}).code, 0);
    std::string good = fixtures::prose(2000);
    std::string z = package_bytes::zlibOf(good);
    z[z.size() / 2] ^= 0x5a;
    std::string bad = dir / "bad.pak";
    // Lay out by hand: one good stored entry, one broken stream.
    using package_bytes::RawEntry;
    // ok's 4 bytes "fine" sit right after the directory, followed by the corrupted stream.
    std::vector<RawEntry> e = {{"ok", 4, 0, 0}, {"broken.txt", 2000, uint32_t(z.size()), 0}};
    uint32_t dirSize = uint32_t(package_bytes::directory(e).size());
    e[0].offset = 13 + dirSize;
    e[1].offset = 13 + dirSize + 4;
    dir.write("bad.pak", package_bytes::header(2, 2, dirSize) + package_bytes::directory(e) + "fine" + z);
    PakRun r = pak({"verify", bad});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("broken.txt: does not inflate to its size"), std::string::npos) << r.err;
    // A directory entry pointing past the end is reported as well.
    e[1].offset = 1u << 30;
    dir.write("far.pak", package_bytes::header(2, 2, dirSize) + package_bytes::directory(e) + "fine" + z);
    EXPECT_EQ(pak({"verify", dir / "far.pak"}).code, 1);
    EXPECT_EQ(pak({"verify", dir / "missing.pak"}).code, 1);
}

TEST_F(PakTool, ExtractNeverWritesOutsideTheTarget) {
    std::string bytes = package_bytes::encode({{"..\\escape.txt", "x", false},
                                               {"a\\..\\..\\escape2.txt", "x", false},
                                               {"\\abs.txt", "x", false},
                                               {"c:\\drive.txt", "x", false},
                                               {"fine\\in.txt", "in", false}});
    std::string pkg = dir.write("evil.pak", bytes);
    dir.makeDir("target/inner");
    // Names with .., a leading separator or a drive letter make the run exit 1, while the safe
    // entry is still extracted.
    PakRun r = pak({"extract", pkg, "--to", dir / "target/inner"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(VFS::fileExists((dir / "target/escape.txt").c_str()));
    EXPECT_FALSE(VFS::fileExists((dir / "escape2.txt").c_str()));
    EXPECT_EQ(readHost(dir / "target/inner/fine/in.txt"), "in");
}

// The package written into the folder it packs: a later build never packs
// the earlier package, nor a temporary file a killed build left behind.
TEST_F(PakTool, OutputInsideThePackedFolderIsNeverPacked) {
    tree["music/long.ogg"] = fixtures::noise(3 << 20);
    for (const auto& [path, bytes] : tree)
        dir.write("data/" + path, bytes);
    const std::string out = dir / "data/data.pak";
    dir.write("data/data.pak.partial-1", "left by a killed build");
    // The third build of the old tool read the second package past its
    // end while rewriting it and crashed.
    for (int round = 0; round < 3; ++round) {
        PakRun r = pak({"build", dir / "data", out});
        ASSERT_EQ(r.code, 0) << r.err;
        // From the second round on, the previous round's package sits in the folder and must be
        // reported as skipped.
        const bool skippedOld = r.out.find("skipped " + out + ": the package being written") != std::string::npos;
        EXPECT_EQ(skippedOld, round > 0) << r.out;
        // The leftover .partial-1 is reported as skipped in every round.
        EXPECT_NE(r.out.find("skipped " + out + ".partial-1: the package being written"), std::string::npos);
        VFS::ArchiveSMA2 archive;
        ASSERT_TRUE(archive.open(out.c_str()));
        std::vector<VFS::ArchiveSMA2::DirectoryEntry> entries;
        archive.readDirectory(entries);
        // The entry count stays at the tree size and no name contains data.pak, so neither file
        // was packed.
        EXPECT_EQ(entries.size(), tree.size()) << "round " << round;
        for (const auto& e : entries)
            EXPECT_EQ(std::string(e.name).find("data.pak"), std::string::npos) << e.name;
    }
    EXPECT_EQ(pak({"verify", out}).code, 0);
    // Only the old leftover remains beside the package.
    size_t partials = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        partials += entry.path().filename().string().find(".partial-") != std::string::npos;
    EXPECT_EQ(partials, 1u);
}

// A build that fails leaves the older package as it was and no temporary
// file.
TEST_F(PakTool, FailedBuildKeepsTheOlderPackage) {
    const std::string out = buildTree();
    const std::string before = readHost(out);
    // A file of 4 GiB (sparse) cannot go into a package.
    std::filesystem::resize_file(dir.write("data/huge.bin", ""), uint64_t(4) << 30);
    PakRun r = pak({"build", dir / "data", out, "--quiet"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("file of 4 GiB or more"), std::string::npos) << r.err;
    // The failed build left the earlier package byte for byte as it was.
    EXPECT_TRUE(readHost(out) == before);
    // A folder in the way of the output: written, then not renamed.
    std::filesystem::remove(dir / "data/huge.bin");
    dir.makeDir("blocked.pak/inside");
    r = pak({"build", dir / "data", dir / "blocked.pak", "--quiet"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("pak: writing " + (dir / "blocked.pak") + " failed"), std::string::npos) << r.err;
    // No temporary file is left beside the blocked output either.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

// --help prints usage on stdout with exit 0, --version works after a command word, and an unknown
// option exits 2 with its name on stderr.
TEST_F(PakTool, HelpAndVersion) {
    PakRun help = pak({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: pak build", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    PakRun version = pak({"build", "--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("pak (playhead) ", 0), 0u) << version.out;
    PakRun unknown = pak({"build", "a", "b", "--bogus"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err.rfind("pak: unknown option --bogus\n", 0), 0u) << unknown.err;
}

TEST_F(PakTool, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate"}, {"build", "only-one"}, {"list"}, {"verify", "a", "b"},
        {"extract"}, {"build", "a", "b", "--bogus"},
    };
    // Each wrong argument list exits 2 and prints usage on stderr.
    for (const auto& args : cases) {
        PakRun r = pak(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    // A missing source folder is a failed build, exit 1, not a usage error.
    EXPECT_EQ(pak({"build", dir / "missing", dir / "x.pak"}).code, 1);
}

}  // namespace
