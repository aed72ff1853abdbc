/*
 * Tests the SMA2 package format end to end. The engine's builder is compared byte for byte with
 * the independent encoder, then packages are mounted and read back through VFS::find. Building
 * goes through buildFrom, which writes loose files below a TempDir, wraps each in a FileFS record
 * and strips the "src\" prefix from entry names. Mounting tests derive from VfsTest, so each
 * starts with no archives and no variant tags; tests that mount many packages in a loop call
 * VfsTest::reset themselves. Hand-made truncated and damaged packages check that a listed entry
 * serves either its exact bytes or nothing.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vfs/ArchiveFS.h"
#include "vfs/ArchiveSMA2.h"
#include "vfs/Fixtures.h"
#include "vfs/PackageBytes.h"
#include "vfs/VFS.h"

namespace {

using fixtures::contents;
using fixtures::TempDir;
using fixtures::VfsTest;
using namespace package_bytes;

// --- building through the engine -----------------------------------------

struct Recorder : VFS::BuildListener {
    std::vector<std::string> stages;
    // Turns each call into one line. For DIR, DATA_NAME and DATA_FINISHED, a non-null argument is
    // a C string. For any other stage it is read as a uint32_t, and a null argument adds nothing.
    void progress(const char* stage, const void* argument) override {
        std::string line = stage;
        std::string s = stage;
        if (argument && (s == "DIR" || s == "DATA_NAME" || s == "DATA_FINISHED"))
            line += std::string(" ") + static_cast<const char*>(argument);
        else if (argument)
            line += " " + std::to_string(*static_cast<const uint32_t*>(argument));
        stages.push_back(line);
    }
};

// Writes the files below dir/src and builds out.pak from them, entry names
// relative to src. Returns the package's host path ("" on failure).
std::string buildFrom(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files,
                      VFS::BuildListener* listener = nullptr) {
    // Each record is created with the size just written to disk. All of them are released after
    // the build, whether it succeeded or not.
    auto list = std::make_unique<VFS::FileList>();
    for (const auto& [name, bytes] : files) {
        std::string host = dir.write("src/" + name, bytes);
        VFS::File* record = VFS::FileFS::create(host.c_str(), uint32_t(bytes.size()));
        if (!record)
            return "";
        list->files[list->count++] = record;
    }
    std::string out = dir / "out.pak";
    // Host paths reach name stripping with '\' separators, so the prefix is written that way:
    // "…\src\texts\b.txt" becomes "texts\b.txt".
    std::string strip = "src\\";
    bool ok = VFS::buildPackage("sma2", out.c_str(), *list, listener, strip.c_str());
    for (uint32_t i = 0; i < list->count; ++i)
        list->files[i]->release();
    return ok ? out : "";
}

std::string readHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An entry stays deflated only when csize is below size * 7 / 10 rounded down. For 3 bytes the
// limit is 2, so csize 2 is refused although it is under 70%. 699 of 1000 keeps, 700 does not, and
// an empty entry never keeps. The 4000000000 pairs show the limit is computed without 32-bit
// overflow.
TEST(PackageFormat, CompressionThreshold) {
    const struct {
        uint32_t size, csize;
        bool keep;
    } cases[] = {
        {1000, 699, true}, {1000, 700, false}, {10, 6, true},  {10, 7, false},
        {0, 0, false},     {3, 1, true},       {3, 2, false},  {4000000000u, 2799999999u, true},
        {4000000000u, 2800000000u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VFS::keepCompressed(c.size, c.csize), c.keep) << c.size << " " << c.csize;
}

// Everything up to and including the first occurrence of strip is dropped. When nothing follows
// it, or strip is null or empty, the path is kept whole.
TEST(PackageFormat, EntryNamesAfterStripPrefix) {
    const struct {
        const char* path;
        const char* strip;
        const char* name;
    } cases[] = {
        {"data\\textures\\a.png", "data\\", "textures\\a.png"},
        {"x\\data\\y\\data\\z", "data\\", "y\\data\\z"},   // first occurrence
        {"other\\a.png", "data\\", "other\\a.png"},
        {"x\\data\\", "data\\", "x\\data\\"},              // nothing follows
        {"a.png", nullptr, "a.png"},
        {"a.png", "", "a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VFS::packageEntryName(c.path, c.strip), c.name) << c.path;
}

class Package : public VfsTest {};

TEST_F(Package, BuildWritesTheDocumentedLayout) {
    TempDir dir;
    std::string a = fixtures::noise(300), b = fixtures::prose(5000);
    std::string pak = buildFrom(dir, {{"raw.bin", a}, {"texts/b.txt", b}, {"empty", ""}});
    ASSERT_FALSE(pak.empty());
    // Noise stays stored because deflate cannot shrink it, prose is deflated, and the empty file
    // is stored. The engine must keep the listing order and turn '/' into '\'.
    std::string expected = encode({{"raw.bin", a, false}, {"texts\\b.txt", b, true}, {"empty", "", false}});
    EXPECT_EQ(readHost(pak), expected);
}

TEST_F(Package, ListenerSeesEveryStage) {
    TempDir dir;
    Recorder rec;
    ASSERT_FALSE(buildFrom(dir, {{"a.txt", fixtures::prose(1000)}, {"e", ""}}, &rec).empty());
    // DIR lines carry the full host path with backslashes, so the TempDir path is converted the
    // same way.
    std::string src = dir.path();
    for (char& c : src)
        if (c == '/')
            c = '\\';
    // The expected DATA_CSIZE is the length zlibOf produces, so the engine's stream must have that
    // same length.
    uint32_t csize = uint32_t(zlibOf(fixtures::prose(1000)).size());
    // DIR_FINISHED reports the directory size: (5 + 13) + (1 + 13) = 32 for the names a.txt and e.
    std::vector<std::string> expected = {
        "DIR_STARTED",
        "DIR " + src + "\\src\\a.txt",
        "DIR " + src + "\\src\\e",
        "DIR_FINISHED 32",
        "DATA_STARTED",
        "DATA_NAME a.txt", "DATA_SIZE 1000", "DATA_CSIZE " + std::to_string(csize), "DATA_FINISHED a.txt",
        "DATA_NAME e", "DATA_SIZE 0", "DATA_CSIZE 0", "DATA_FINISHED e",
        "DATA_FINISHED",
    };
    EXPECT_EQ(rec.stages, expected);
}

TEST_F(Package, MountedPackageServesIdenticalBytes) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files = {
        {"music/theme.ogg", fixtures::noise(200000, 7)},
        {"scripts/_init.lua", fixtures::prose(150000)},
        {"one.txt", "1"},
        {"empty.dat", ""},
        {"textures/logo.en.png", fixtures::prose(3000) + fixtures::noise(10)},
    };
    std::string pak = buildFrom(dir, files);
    ASSERT_FALSE(pak.empty());
    // Tags are set before mounting, so logo.en.png is registered under logo.png with the tag en.
    VFS::setVariantTags("en");
    ASSERT_TRUE(VFS::mount("sma2", pak.c_str()));
    // Mounting the same package a second time is refused.
    EXPECT_FALSE(VFS::mount("sma2", pak.c_str()));
    for (const auto& [path, bytes] : files) {
        // Lookups use the file name alone, the part after the last '/'.
        std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        if (name == "logo.en.png")
            name = "logo.png";
        VFS::File* file = VFS::find(name.c_str());
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->size(), bytes.size()) << name;
        // An empty entry is found with size 0 but gives no data pointer.
        if (bytes.empty())
            EXPECT_EQ(file->data(0, 0), nullptr);
        else
            EXPECT_TRUE(contents(file) == bytes) << name;
    }
    auto* ogg = dynamic_cast<VFS::FileSMA2*>(VFS::find("theme.ogg"));
    auto* lua = dynamic_cast<VFS::FileSMA2*>(VFS::find("_init.lua"));
    ASSERT_TRUE(ogg && lua);
    // The threshold keeps noise stored, so its compressedSize is 0.
    EXPECT_EQ(ogg->compressedSize(), 0u);   // noise is stored
    EXPECT_GT(lua->compressedSize(), 0u);   // text is deflated
    VFS::File* logo = VFS::find("logo.png");
    EXPECT_EQ(logo->tagCount, 1u);
    EXPECT_STREQ(logo->tags[0], "en");
}

TEST_F(Package, EntryWithoutDirectoryIsRegisteredWhole) {
    TempDir dir;
    std::string pak = dir.write("p.pak", encode({{"logo.en.png", "x", false}}));
    ASSERT_TRUE(VFS::mount("sma2", pak.c_str()));
    EXPECT_EQ(contents(VFS::find("logo.en.png")), "x");
    // With no directory part, the name is not split into a tag, so only the full name is found.
    EXPECT_EQ(VFS::find("logo.png"), nullptr);
}

TEST_F(Package, ViewsAndRanges) {
    TempDir dir;
    std::string stored = fixtures::noise(70000), packed = fixtures::prose(70000);
    std::string pak = dir.write("p.pak", encode({{"d\\s.bin", stored, false}, {"d\\c.txt", packed, true}}));
    ASSERT_TRUE(VFS::mount("sma2", pak.c_str()));
    for (const char* name : {"s.bin", "c.txt"}) {
        SCOPED_TRACE(name);
        VFS::File* file = VFS::find(name);
        ASSERT_NE(file, nullptr);
        const std::string& body = std::string(name) == "s.bin" ? stored : packed;
        const char* whole = file->data(0, 0);
        ASSERT_NE(whole, nullptr);
        // A second whole view returns the same pointer, so the bytes are held rather than read
        // again.
        EXPECT_EQ(file->data(0, 0), whole);
        // A length of 0 means up to the end: data(16, 0) covers size - 16 bytes.
        const char* tail = file->data(16, 0);
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(std::string(tail, body.size() - 16), body.substr(16));
        EXPECT_EQ(std::string(file->data(69990, 10), 10), body.substr(69990));
        // A range must lie wholly inside the entry. 69990 + 11 passes the 70000-byte end, offset
        // 70000 leaves nothing, and 1 + UINT32_MAX must not wrap back into range.
        EXPECT_EQ(file->data(69990, 11), nullptr);
        EXPECT_EQ(file->data(70000, 0), nullptr);
        EXPECT_EQ(file->data(1, UINT32_MAX), nullptr);
        file->close();
        // close does not end the record; a later data call reads the bytes again.
        EXPECT_EQ(std::string(file->data(0, 5), 5), body.substr(0, 5));   // readable after close
        file->close();
    }
    // Any range of a compressed entry comes from the one inflated buffer.
    VFS::File* c = VFS::find("c.txt");
    const char* base = c->data(0, 0);
    // An offset view of the compressed entry is the whole buffer's pointer plus the offset.
    EXPECT_EQ(c->data(100, 0), base + 100);
    c->close();
}

// Only a full 13-byte header with the magic SMA and version 2 mounts. A missing file fails too,
// and no failure leaves an archive counted.
TEST_F(Package, HeadersThatAreNotMounted) {
    TempDir dir;
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"version 1", header(1, 0, 0)},
        {"version 3", header(3, 0, 0)},
        {"wrong magic", "SMB" + header(2, 0, 0).substr(3)},
        {"four bytes", "SMA\x02"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        std::string pak = dir.write("bad.pak", c.bytes);
        EXPECT_FALSE(VFS::mount("sma2", pak.c_str())) << c.label;
    }
    EXPECT_FALSE(VFS::mount("sma2", (dir / "missing.pak").c_str()));
    EXPECT_EQ(VFS::archiveCount(), 0u);
}

TEST_F(Package, DirectoryAndPackageRecordsUnderOneName) {
    TempDir dir;
    std::string pak = dir.write("p.pak", encode({{"ui\\logo.png", "pak-plain", false},
                                                 {"ui\\menu.png", "pak-menu", false}}));
    dir.write("loose/logo.png", "loose-plain");
    dir.write("loose/menu.en.png", "loose-en");
    VFS::setVariantTags("en");
    ASSERT_TRUE(VFS::mount("sma2", pak.c_str()));
    ASSERT_TRUE(VFS::mount("filesystem", (dir / "loose").c_str()));
    // Both records carry no active tags, so the package's record, mounted first, is kept.
    EXPECT_EQ(contents(VFS::find("logo.png")), "pak-plain");   // same tags: first stays
    // The loose menu.en.png matches the active tag en, so it replaces the untagged package record.
    EXPECT_EQ(contents(VFS::find("menu.png")), "loose-en");    // more active tags win
}

// Every prefix of a package: mounting never fails badly, and whatever is
// served is exactly the original contents.
TEST_F(Package, EveryTruncationIsReadSafely) {
    std::vector<Content> items = {{"a\\one.txt", fixtures::prose(400), true},
                                  {"a\\two.bin", fixtures::noise(100), false},
                                  {"three", "3", false}};
    std::string full = encode(items);
    TempDir dir;
    // Every length from 0 to the full size goes into its own file. reset runs first, so an earlier
    // mount cannot serve names for this cut.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        VfsTest::reset();
        std::string pak = dir.write("t" + std::to_string(cut) + ".pak", full.substr(0, cut));
        VFS::mount("sma2", pak.c_str());
        for (const Content& c : items) {
            // For "three", rfind gives npos and npos + 1 wraps to 0, so the whole name is used.
            std::string name = c.name.substr(c.name.rfind('\\') + 1);
            VFS::File* file = VFS::find(name.c_str());
            if (!file)
                continue;
            const char* bytes = file->data(0, 0);
            ASSERT_NE(bytes, nullptr) << cut << " " << name;   // listed means readable
            EXPECT_EQ(std::string(bytes, file->size()), c.bytes) << cut << " " << name;
        }
        // Only the complete package must list all three entries.
        if (cut == full.size()) {
            EXPECT_EQ(VFS::fileCount(), 3u);
        }
    }
}

// Each case pairs an intact first entry with one damaged in a single way, and mounting must still
// succeed. Good entries serve their bytes; a damaged one is either dropped or listed but yields no
// data.
TEST_F(Package, DamagedDirectoriesServeWhatFits) {
    std::string good = fixtures::prose(300);
    std::string goodZ = zlibOf(good);
    std::string brokenZ = goodZ;
    // Flipping bits in the middle of the stream gives the case whose stream must fail to inflate.
    brokenZ[brokenZ.size() / 2] ^= 0x55;
    const uint32_t base = 13;
    auto dirOf = [](const std::vector<RawEntry>& e) { return directory(e); };
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<const char*> served;
        std::vector<const char*> listedButUnreadable;
    };
    // Entries: "d\ok" always well-formed, followed by the damaged one.
    auto make = [&](RawEntry damaged, const std::string& damagedData, uint32_t count = 2,
                    int dirSizeDelta = 0) {
        // The directory is encoded once with placeholder offsets to learn its size, since offsets
        // do not change a record's length. ok's data follows the directory, and the damaged
        // entry's data follows ok's unless the case set its own offset.
        std::vector<RawEntry> e = {{"d\\ok", uint32_t(good.size()), 0, 0}, damaged};
        uint32_t dirSize = uint32_t(dirOf(e).size());
        e[0].offset = base + dirSize;
        if (e[1].offset == 0)
            e[1].offset = base + dirSize + uint32_t(good.size());
        // count and dirSizeDelta let a case overstate the header's entry count or directory size.
        return header(2, count, uint32_t(int(dirSize) + dirSizeDelta)) + dirOf(e) + good + damagedData;
    };
    std::string unterminated = header(2, 2, 0);
    {
        // The second record is a bare name with no NUL and no numbers. It is counted in
        // directorySize, so the directory ends in the middle of a record.
        std::vector<RawEntry> e = {{"d\\ok", uint32_t(good.size()), 0, 0}};
        std::string d = dirOf(e) + "d\\noend";
        uint32_t dirSize = uint32_t(d.size());
        e[0].offset = base + dirSize;
        unterminated = header(2, 2, dirSize) + dirOf(e) + "d\\noend" + good;
    }
    // Bounds past the file, wrapping sums, a size no stream can give and an empty name are
    // dropped. Streams that fail or inflate short are listed but unreadable. An overstated count
    // or directorySize is limited to what the file holds.
    const Case cases[] = {
        {"offset beyond the end", make({"d\\far", 10, 0, 0x7fffffff}, ""), {"ok"}, {}},
        {"size beyond the end", make({"d\\long", 1000, 0, 0}, "short"), {"ok"}, {}},
        {"csize beyond the end", make({"d\\z", 300, 5000, 0}, goodZ), {"ok"}, {}},
        {"offset plus size wraps", make({"d\\wrap", 0xffffff00u, 0, 0x200}, ""), {"ok"}, {}},
        {"size no stream can give", make({"d\\bomb", 0xfffffff0u, uint32_t(goodZ.size()), 0}, goodZ),
         {"ok"}, {}},
        {"stream fails to inflate", make({"d\\bad", 300, uint32_t(brokenZ.size()), 0}, brokenZ),
         {"ok"}, {"bad"}},
        {"stream inflates to less", make({"d\\less", 301, uint32_t(goodZ.size()), 0}, goodZ),
         {"ok"}, {"less"}},
        {"count larger than the directory", make({"d\\z2", 300, uint32_t(goodZ.size()), 0}, goodZ, 1000),
         {"ok", "z2"}, {}},
        {"directory runs past the file", make({"d\\z3", 300, uint32_t(goodZ.size()), 0}, goodZ, 2, 100000),
         {"ok", "z3"}, {}},
        {"name without terminator", unterminated, {"ok"}, {}},
        {"empty name", make({"", 1, 0, 0}, "x"), {"ok"}, {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VfsTest::reset();
        std::string pak = dir.write("damaged.pak", c.bytes);
        ASSERT_TRUE(VFS::mount("sma2", pak.c_str()));
        // Dropped entries are not counted; listed but unreadable ones are.
        EXPECT_EQ(VFS::fileCount(), c.served.size() + c.listedButUnreadable.size());
        for (const char* name : c.served) {
            VFS::File* file = VFS::find(name);
            ASSERT_NE(file, nullptr) << name;
            EXPECT_EQ(contents(file), good);
        }
        for (const char* name : c.listedButUnreadable) {
            VFS::File* file = VFS::find(name);
            ASSERT_NE(file, nullptr) << name;
            EXPECT_EQ(file->data(0, 0), nullptr);
            // A failed inflate is remembered: the second call gives null as well.
            EXPECT_EQ(file->data(0, 0), nullptr);   // and stays so
        }
    }
}

TEST_F(Package, ReadDirectoryDescribesProblems) {
    TempDir dir;
    std::string bytes = encode({{"a", "x", false}});
    // Byte 9 is the lowest byte of directorySize (3 magic + 2 version + 4 count bytes before it).
    bytes[9] = char(200);   // directorySize far beyond the file
    std::string pak = dir.write("p.pak", bytes);
    VFS::ArchiveSMA2 archive;
    ASSERT_TRUE(archive.open(pak.c_str()));
    std::vector<VFS::ArchiveSMA2::DirectoryEntry> entries;
    std::vector<std::string> problems;
    // readDirectory still returns true for an oversized directorySize, but reports the problem in
    // the list.
    EXPECT_TRUE(archive.readDirectory(entries, &problems));
    EXPECT_FALSE(problems.empty());
}

TEST_F(Package, BuildFailuresAreReported) {
    TempDir dir;
    auto list = std::make_unique<VFS::FileList>();
    std::string host = dir.write("src/a.txt", "abc");
    list->files[list->count++] = VFS::FileFS::create(host.c_str(), 3);
    // The build fails when the output's directory does not exist, and when the type is unknown.
    EXPECT_FALSE(VFS::buildPackage("sma2", (dir / "no/such/dir/out.pak").c_str(), *list, nullptr, nullptr));
    EXPECT_FALSE(VFS::buildPackage("zip", (dir / "out.pak").c_str(), *list, nullptr, nullptr));
    // The filesystem type is accepted for a build and reports success.
    EXPECT_TRUE(VFS::buildPackage("filesystem", (dir / "out.pak").c_str(), *list, nullptr, nullptr));
    unlink(host.c_str());   // the record can no longer be read
    EXPECT_FALSE(VFS::buildPackage("sma2", (dir / "out.pak").c_str(), *list, nullptr, nullptr));
    list->files[0]->release();
    // What was written before the failure is still a readable package.
    EXPECT_TRUE(VFS::mount("sma2", (dir / "out.pak").c_str()));
    // The failed build left a package with no entries that still mounts.
    EXPECT_EQ(VFS::fileCount(), 0u);
}

// A file whose size changed after it was listed (or that is the package
// being written) fails the build instead of being read past its end.
TEST_F(Package, FilesThatChangedSinceListingFailTheBuild) {
    TempDir dir;
    const std::string host = dir.write("src/a.txt", std::string(5000, 'a'));
    // A listed size of 1 MiB, one byte short of the 5000 on disk, or one byte over them must each
    // fail the build.
    for (uint32_t listed : {1u << 20, 4999u, 5001u}) {
        auto list = std::make_unique<VFS::FileList>();
        list->files[list->count++] = VFS::FileFS::create(host.c_str(), listed);
        EXPECT_FALSE(VFS::buildPackage("sma2", (dir / "out.pak").c_str(), *list, nullptr, nullptr)) << listed;
        list->files[0]->release();
    }
}

}  // namespace
