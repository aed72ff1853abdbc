/*
 * Exercises the virtual file system through its public calls: how a record's name and variant tags
 * come from a path, how tag text is parsed, which record wins when names collide, and how
 * mounting, lookup, listing, mapped views, pool use and shutdown behave. Each test runs in the
 * VfsTest fixture and builds real directories in a TempDir, then mounts them with mount or
 * mountTree before querying find, fileAt or listByExtension. Table-driven tests stream each row's
 * path or label into failures, so a broken row names itself. Tests that need an empty table
 * between rows call reset themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "vfs/ArchiveFS.h"
#include "vfs/Fixtures.h"
#include "vfs/VFS.h"

namespace {

using fixtures::contents;
using fixtures::TempDir;
using fixtures::VfsTest;

// A record made from a bare path, to see how the base names it.
class NamedFile : public VFS::File {
public:
    // Calls initFromPath directly, so the naming rows can check name, tags and matchedTags without
    // mounting anything; the other overrides return nothing real because only those fields are
    // read.
    bool init(const char* p) { return initFromPath(p); }
    void release() override { delete this; }
    uint32_t size() const override { return 0; }
    const char* data(uint32_t, uint32_t) override { return nullptr; }
    void close() override {}
};

// One path, the result init must give, the name left after tags are removed, the tags in order,
// and how many of them the active tags matched.
struct NamingCase {
    const char* path;
    bool ok;
    const char* name;
    std::vector<const char*> tags;
    uint32_t matched;
};

// With en and hd active, textures\intro.en.hd.ogg becomes intro.ogg with tags en and hd, both
// matched. The rows show that tag text is split like parseTags: a part over 8 characters is
// dropped from the tags, and when no part survives the name stays whole (a.verylongtag.png). A
// path with no separator keeps its tags in the name, and a 63-character name fits while 64 fails.
TEST_F(VfsTest, RecordNamesAndTags) {
    VFS::setVariantTags("en.hd");
    const NamingCase cases[] = {
        {"textures\\intro.en.hd.ogg", true, "intro.ogg", {"en", "hd"}, 2},
        {"textures/intro.ogg", true, "intro.ogg", {}, 0},
        {"dir\\logo.de.png", true, "logo.png", {"de"}, 0},
        {"dir\\a.de.verylongtag.png", true, "a.png", {"de"}, 0},
        {"dir\\a.verylongtag.png", true, "a.verylongtag.png", {}, 0},
        {"dir\\a.12345678.png", true, "a.png", {"12345678"}, 0},
        {"dir\\a.123456789.png", true, "a.123456789.png", {}, 0},
        {"dir\\x.png.123456789", true, "x.123456789", {"png"}, 0},
        {"dir\\x..png", true, "x.png", {""}, 8},   // the 8 unused active slots are empty
        {"logo.en.png", true, "logo.en.png", {}, 0},
        {"dir\\a.b", true, "a.b", {}, 0},
        {"dir\\noext", true, "noext", {}, 0},
        {"dir\\", true, "dir\\", {}, 0},
        {"", true, "", {}, 0},
        {"d\\123456789012345678901234567890123456789012345678901234567890123", true,
         "123456789012345678901234567890123456789012345678901234567890123", {}, 0},
        {"d\\1234567890123456789012345678901234567890123456789012345678901234", false, "", {}, 0},
    };
    // A fresh record per row, so no field carries over from the previous path.
    for (const NamingCase& c : cases) {
        NamedFile file;
        EXPECT_EQ(file.init(c.path), c.ok) << c.path;
        EXPECT_STREQ(file.name, c.name) << c.path;
        // ASSERT rather than EXPECT: with a wrong count the loop below would compare slots init
        // never set, so a mismatch ends the test here.
        ASSERT_EQ(file.tagCount, c.tags.size()) << c.path;
        for (size_t i = 0; i < c.tags.size(); ++i)
            EXPECT_STREQ(file.tags[i], c.tags[i]) << c.path;
        EXPECT_EQ(file.matchedTags, c.matched) << c.path;
    }
    // The stored path turns forward slashes into backslashes, while the name is taken after either
    // separator, as the textures/intro.ogg row shows.
    NamedFile slashes;
    slashes.init("a/b/c.txt");
    EXPECT_STREQ(slashes.path, "a\\b\\c.txt");
    NamedFile tooLong;
    EXPECT_FALSE(tooLong.init(std::string(260, 'p').c_str()));
}

// parseTags splits on dots and returns how many slots it filled: empty parts between dots are
// kept, a trailing dot stays in the last part, parts longer than 8 characters are dropped, and the
// twelve-part row keeps only the first ten.
TEST_F(VfsTest, TagTextParsing) {
    const struct {
        const char* text;
        std::vector<const char*> parts;
    } cases[] = {
        {"en.hd", {"en", "hd"}},
        {"", {}},
        {"a..b", {"a", "", "b"}},
        {"en.", {"en."}},
        {"123456789.x", {"x"}},
        {"12345678.123456789", {"12345678", "123456789"}},
        {"x.1234567890", {"x"}},
        {"a.b.c.d.e.f.g.h.i.j.k.l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
    };
    for (const auto& c : cases) {
        // Zeroed slots, so any slot parseTags leaves unfilled reads as empty.
        char slots[VFS::kMaxTags][VFS::kTagSize] = {};
        ASSERT_EQ(VFS::parseTags(c.text, slots), c.parts.size()) << c.text;
        for (size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_STREQ(slots[i], c.parts[i]) << c.text;
    }
    VFS::setVariantTags("en.hd");
    EXPECT_TRUE(VFS::isVariantTagActive("en"));
    // Matching against the active list is exact and case-sensitive.
    EXPECT_FALSE(VFS::isVariantTagActive("EN"));
    EXPECT_FALSE(VFS::isVariantTagActive(""));   // only active slots count
}

struct ConflictCase {
    const char* label;
    const char* tags;
    std::vector<const char*> files;   // mounted in this order, one directory each
    const char* winner;               // file name whose contents logo.png serves
};

// Each row mounts its files as separate directories d0, d1 and so on, and writes each file's
// contents as its name, "#" and its index, so the served contents show which mounted file won. The
// rows fix the rule: a record with an inactive tag is dropped, more matched tags win, on a single
// match the tag earlier in the active list wins whatever the mount order, a tagged match beats
// untagged, and a full tie keeps the first mounted.
TEST_F(VfsTest, VariantTagSelectionAndTieBreak) {
    const ConflictCase cases[] = {
        {"first tag wins", "en.hd", {"logo.en.png", "logo.hd.png"}, "logo.en.png"},
        {"whatever the order", "en.hd", {"logo.hd.png", "logo.en.png"}, "logo.en.png"},
        {"order of the tag list", "hd.en", {"logo.en.png", "logo.hd.png"}, "logo.hd.png"},
        {"tagged beats untagged", "en.hd", {"logo.png", "logo.en.png"}, "logo.en.png"},
        {"untagged loses later too", "en.hd", {"logo.en.png", "logo.png"}, "logo.en.png"},
        {"inactive tag rejected", "en.hd", {"logo.de.png"}, nullptr},
        {"more matches win", "en.hd", {"logo.en.png", "logo.en.hd.png"}, "logo.en.hd.png"},
        {"no tags active", "", {"logo.en.png", "logo.png"}, "logo.png"},
        {"equal files: first stays", "en", {"logo.png", "logo.png"}, "logo.png#0"},
        {"same tags: first stays", "en", {"logo.en.png", "logo.en.png"}, "logo.en.png#0"},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh table per row; otherwise records from the previous row would take part in the
        // contest.
        VfsTest::reset();
        VFS::setVariantTags(c.tags);
        TempDir dir;
        for (size_t i = 0; i < c.files.size(); ++i) {
            std::string sub = "d" + std::to_string(i);
            std::string label = c.files[i] + std::string("#") + std::to_string(i);
            dir.write(sub + "/" + c.files[i], label);
            ASSERT_TRUE(VFS::mount("filesystem", (dir / sub).c_str()));
        }
        // contents yields "<missing>" for a null record, which the rejected-tag row relies on.
        std::string got = contents(VFS::find("logo.png"));
        if (!c.winner) {
            EXPECT_EQ(got, "<missing>");
            continue;
        }
        std::string expected = c.winner;
        // A winner named without an index gets the index of the mounted file of that name; tie
        // rows state the index themselves to say which copy wins.
        if (expected.find('#') == std::string::npos) {
            for (size_t i = 0; i < c.files.size(); ++i)
                if (expected == c.files[i])
                    expected += "#" + std::to_string(i);
        }
        EXPECT_EQ(got, expected);
        // Losing variants leave no record behind: only one logo.png remains.
        EXPECT_EQ(VFS::fileCount(), 1u);
    }
}

// Lookup takes a bare name and matches it exactly and case-sensitively; a file in a subdirectory
// is found by its name alone, while any path with a separator, null or a 400-character name finds
// nothing.
TEST_F(VfsTest, FindIsExactAndIgnoresDirectories) {
    TempDir dir;
    dir.write("Data.png", "upper");
    dir.write("data.png", "lower");
    dir.write("sub/a.png", "a");
    VFS::mountTree(dir.path().c_str());
    EXPECT_EQ(contents(VFS::find("Data.png")), "upper");
    EXPECT_EQ(contents(VFS::find("data.png")), "lower");
    EXPECT_EQ(contents(VFS::find("a.png")), "a");
    EXPECT_EQ(VFS::find("sub/a.png"), nullptr);
    EXPECT_EQ(VFS::find("sub\\a.png"), nullptr);
    EXPECT_EQ(VFS::find("DATA.PNG"), nullptr);
    EXPECT_EQ(VFS::find(nullptr), nullptr);
    EXPECT_EQ(VFS::find(std::string(400, 'x').c_str()), nullptr);
}

// Matches the end of each name case-sensitively, so x.TAI is not listed, and fills the list in
// table order, here a.tai before b.tai although b was written first.
TEST_F(VfsTest, ListByExtensionIsCaseSensitive) {
    TempDir dir;
    for (const char* name : {"b.tai", "a.tai", "x.TAI", "c.png", "README"})
        dir.write(name, "x");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    auto list = std::make_unique<VFS::FileList>();
    ASSERT_EQ(VFS::listByExtension(*list, ".tai"), 2u);
    EXPECT_STREQ(list->files[0]->name, "a.tai");   // table order
    EXPECT_STREQ(list->files[1]->name, "b.tai");
    EXPECT_EQ(VFS::listByExtension(*list, "README"), 1u);   // no dot: the whole name
    EXPECT_EQ(VFS::listByExtension(*list, ".png"), 1u);
}

// A second mount of the same directory fails and an unknown type fails, while a missing directory
// mounts with no files, so two archives but only one file are counted. rescan of a path that was
// never mounted returns false.
TEST_F(VfsTest, MountRules) {
    TempDir dir;
    dir.write("one.txt", "1");
    EXPECT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    EXPECT_FALSE(VFS::mount("filesystem", dir.path().c_str()));
    EXPECT_FALSE(VFS::mount("nosuchtype", (dir / "x").c_str()));
    EXPECT_TRUE(VFS::mount("filesystem", (dir / "missing").c_str()));   // no files, no error
    EXPECT_EQ(VFS::archiveCount(), 2u);
    EXPECT_NE(VFS::findArchive(dir.path().c_str()), nullptr);
    EXPECT_FALSE(VFS::rescan((dir / "other").c_str()));
    EXPECT_EQ(VFS::fileCount(), 1u);
}

// mountTree mounts the root and each directory below it as its own archive, here the root, rooms
// and rooms\deep, skipping directories whose name starts with a dot while still taking dot files.
TEST_F(VfsTest, MountTreeSkipsHiddenDirectoriesAndRescans) {
    TempDir dir;
    dir.write("top.txt", "top");
    dir.write(".hiddenfile", "h");
    dir.write("rooms/room1.txt", "r1");
    dir.write("rooms/deep/deeper.txt", "d");
    dir.write(".git/config", "secret");
    VFS::mountTree(dir.path().c_str());
    EXPECT_EQ(contents(VFS::find("top.txt")), "top");
    EXPECT_EQ(contents(VFS::find(".hiddenfile")), "h");   // hidden files are taken
    EXPECT_EQ(contents(VFS::find("deeper.txt")), "d");
    EXPECT_EQ(VFS::find("config"), nullptr);
    EXPECT_EQ(VFS::archiveCount(), 3u);
    // Archive paths are joined with backslashes.
    EXPECT_NE(VFS::findArchive((dir.path() + "\\rooms\\deep").c_str()), nullptr);

    VFS::File* before = VFS::find("top.txt");
    dir.write("new.txt", "new");
    // A second mountTree over the same root adds the new file, keeps the records already handed
    // out at the same addresses and adds no archives.
    VFS::mountTree(dir.path().c_str());
    EXPECT_EQ(VFS::find("top.txt"), before);   // existing slots unchanged
    EXPECT_EQ(contents(VFS::find("new.txt")), "new");
    EXPECT_EQ(VFS::archiveCount(), 3u);
}

// Only regular files and symlinks that resolve to one become records: the fifo and the dangling
// link are skipped, leaving plain, target and link.
TEST_F(VfsTest, OnlyPlainFilesBecomeRecords) {
    TempDir dir;
    dir.write("plain.txt", "p");
    dir.write("target.txt", "t");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);   // opening it would block
    std::filesystem::create_symlink(dir / "target.txt", dir / "link.txt");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.txt");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    EXPECT_EQ(VFS::find("pipe"), nullptr);
    EXPECT_EQ(VFS::find("dangling.txt"), nullptr);
    EXPECT_EQ(contents(VFS::find("link.txt")), "t");   // links to files are files
    EXPECT_EQ(VFS::fileCount(), 3u);
    VFS::ArchiveFS archive;
    // openFile refuses the fifo too, instead of opening it.
    EXPECT_EQ(archive.openFile((dir / "pipe").c_str()), nullptr);
}

// data(offset, length) returns a pointer into a view of the host file, where length 0 means up to
// the end; a range that runs past the size, starts at the end or wraps when offset and length are
// added gives null.
TEST_F(VfsTest, DirectoryRecordViews) {
    TempDir dir;
    std::string body = fixtures::prose(64 * 1024);
    dir.write("big.txt", body);
    dir.write("empty.txt", "");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    VFS::File* file = VFS::find("big.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->size(), body.size());

    const char* whole = file->data(0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(file->data(0, 0), whole);   // same range: same view, no remap
    const char* tail = file->data(16, 0);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::string(tail, body.size() - 16), body.substr(16));
    const char* middle = file->data(5000, 100);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(std::string(middle, 100), body.substr(5000, 100));

    const struct {
        uint32_t offset, length;
    } outside[] = {{0, uint32_t(body.size() + 1)},
                   {uint32_t(body.size()), 1},
                   {uint32_t(body.size()), 0},
                   {uint32_t(body.size() + 1), 0},
                   {1, UINT32_MAX},
                   {UINT32_MAX, 2}};
    for (const auto& r : outside)
        EXPECT_EQ(file->data(r.offset, r.length), nullptr) << r.offset << "+" << r.length;
    // The last byte alone is a valid range, so a range may end exactly at the size.
    EXPECT_NE(file->data(uint32_t(body.size() - 1), 1), nullptr);
    file->close();
    file->close();   // twice is harmless

    VFS::File* empty = VFS::find("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
    // An empty file has a record and size 0 but no view.
    EXPECT_EQ(empty->data(0, 0), nullptr);
}

// size is the one recorded at scan time, while data opens the host file when asked, so a file
// removed after mounting reads as null but keeps its size.
TEST_F(VfsTest, VanishedFileReadsAsNone) {
    TempDir dir;
    std::string path = dir.write("gone.txt", "contents");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    VFS::File* file = VFS::find("gone.txt");
    ASSERT_NE(file, nullptr);
    unlink(path.c_str());
    EXPECT_EQ(file->data(0, 0), nullptr);
    EXPECT_EQ(file->size(), 8u);   // the scanned size stays
}

// openFile builds a record for any host path without entering it in the table; the caller gives it
// back with release. Directories and missing paths give null.
TEST_F(VfsTest, OpenFileOutsideTheTable) {
    TempDir dir;
    std::string path = dir.write("host.bin", "abc");
    dir.makeDir("folder");
    VFS::ArchiveFS archive;
    ASSERT_TRUE(archive.open(dir.path().c_str()));
    VFS::File* file = archive.openFile(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 3u);
    EXPECT_EQ(contents(file), "abc");
    EXPECT_EQ(VFS::fileCount(), 0u);
    file->release();
    EXPECT_EQ(archive.openFile((dir / "folder").c_str()), nullptr);
    EXPECT_EQ(archive.openFile((dir / "nothing").c_str()), nullptr);
}

TEST_F(VfsTest, DumpFileTableWritesPathsInTableOrder) {
    TempDir dir;
    dir.write("content/b.txt", "b");
    dir.write("content/a.txt", "a");
    // A relative path: the mount succeeds with no files, and rescan later resolves it against the
    // working directory of that moment.
    ASSERT_TRUE(VFS::mount("filesystem", "content"));   // relative: resolved on use
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Run after chdir, so content now resolves inside the temporary directory.
    VFS::rescan("content");
    EXPECT_EQ(contents(VFS::find("a.txt")), "a");
    // Writes vfs.txt in the working directory, one stored path per line in table order.
    VFS::dumpFileTable();
    std::ifstream in("vfs.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Restored before the final check, so a mismatch does not leave later tests running inside the
    // temporary directory.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(text, "content\\a.txt\ncontent\\b.txt\n");
}

// Each mounted file takes one record from the FileFS pool; shutdown hands all of them back and
// empties both the file and the archive tables.
TEST_F(VfsTest, ShutdownReturnsRecordsToThePool) {
    uint32_t available = VFS::FileFS::poolAvailable();
    TempDir dir;
    for (int i = 0; i < 20; ++i)
        dir.write("f" + std::to_string(i), "x");
    VFS::mount("filesystem", dir.path().c_str());
    EXPECT_EQ(VFS::FileFS::poolAvailable(), available - 20);
    VFS::shutdown();
    EXPECT_EQ(VFS::FileFS::poolAvailable(), available);
    EXPECT_EQ(VFS::fileCount(), 0u);
    EXPECT_EQ(VFS::archiveCount(), 0u);
}

// With more files than kMaxFiles, the mount reports the full pool once on standard error rather
// than once per file, keeps exactly kMaxFiles records, and those records still read.
TEST_F(VfsTest, FullPoolIsReportedOnceAndTheRestStillServes) {
    TempDir dir;
    const int kFiles = VFS::kMaxFiles + 5;
    for (int i = 0; i < kFiles; ++i)
        dir.write("f" + std::to_string(i), "x");
    testing::internal::CaptureStderr();
    VFS::mount("filesystem", dir.path().c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ERROR! Files more than 8000\n");
    EXPECT_EQ(VFS::fileCount(), uint32_t(VFS::kMaxFiles));
    EXPECT_EQ(contents(VFS::fileAt(0)), "x");
}

}  // namespace

namespace {

// Two folders hold a file of the same name: the folder listed first is
// scanned first and keeps the name, whatever the host file system's order.
TEST_F(VfsTest, SameNameInTwoFoldersGoesToTheFirstInNameOrder) {
    struct Case {
        const char* first;
        const char* second;
    };
    // In the first two pairs the expected folder is not the one plain byte comparison puts first
    // ('S' and '_' sort before lowercase letters), and the third differs by case alone, so these
    // rows pin the order the scan sorts folders by.
    for (const Case& c : {Case{"art", "Sound"}, Case{"ab", "a_b"}, Case{"Music", "music"}}) {
        // Empties the table, so the previous pair's same.txt cannot take the name.
        reset();
        TempDir dir;
        // The second folder is written first, so creation order cannot produce the expected result
        // by chance.
        dir.write(std::string(c.second) + "/same.txt", c.second);
        dir.write(std::string(c.first) + "/same.txt", c.first);
        VFS::mountTree(dir.path().c_str());
        EXPECT_EQ(contents(VFS::find("same.txt")), c.first) << c.first << " / " << c.second;
    }
}

}  // namespace
