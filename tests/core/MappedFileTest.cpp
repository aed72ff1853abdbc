/*
 * Tests MappedFile on files written into a per-process temp folder that SetUp creates and TearDown
 * removes. Views at offsets inside a file return the bytes at exactly that offset, and viewCount
 * goes up and down with map and unmap. open refuses an empty file, Create without a size, an
 * unknown mode and a missing file. Create with a size makes a file of that length, and writes
 * through a view reach disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/MappedFile.h"

namespace fs = std::filesystem;

namespace {

class MappedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test runs from sharing files.
        dir = fs::temp_directory_path() / ("ph_mapped_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // the file before it is returned and mapped.
    std::string write(const char* name, const std::vector<char>& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    fs::path dir;
};

TEST_F(MappedFileTest, ViewStartsAtGranularityBoundary) {
    // Three granularity units plus 100 bytes, so the last offset, 2 * granularity + 3, plus the 10
    // bytes read still fall inside the file.
    std::vector<char> bytes(3 * MappedFile::granularity() + 100);
    // The i * 7 pattern makes neighbouring bytes differ, so a view that starts at the wrong byte
    // shows up in memcmp.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    std::string path = write("data.bin", bytes);

    MappedFile file;
    ASSERT_TRUE(file.open(path.c_str(), 0, MappedFile::ReadOnly));
    EXPECT_EQ(file.size(), bytes.size());
    // The offsets mix granularity multiples with odd values, and the returned pointer must address
    // the requested byte either way.
    const uint32_t offsets[] = {0, 5000, MappedFile::granularity(), MappedFile::granularity() * 2 + 3};
    for (uint32_t offset : offsets) {
        auto* p = static_cast<const char*>(file.map(offset, 10));
        ASSERT_NE(p, nullptr) << offset;
        EXPECT_EQ(memcmp(p, &bytes[offset], 10), 0) << offset;
        EXPECT_EQ(file.viewCount(), 1);
        file.unmap(const_cast<char*>(p));
        EXPECT_EQ(file.viewCount(), 0);
    }
}

TEST_F(MappedFileTest, RefusesWhatCannotBeMapped) {
    std::string empty = write("empty.bin", {});
    std::string small = write("small.bin", {'a', 'b', 'c'});
    std::string created = (dir / "new.bin").string();

    MappedFile file;
    EXPECT_FALSE(file.open(empty.c_str(), 0, MappedFile::ReadOnly));   // empty files cannot be mapped
    EXPECT_TRUE(file.failed());
    EXPECT_FALSE(file.open(created.c_str(), 0, MappedFile::Create));    // create needs a size
    EXPECT_FALSE(fs::exists(created));                                  // and touches nothing
    // 3 is not one of the named modes.
    EXPECT_FALSE(file.open(small.c_str(), 0, 3));                       // unknown mode
    EXPECT_FALSE(file.open((dir / "missing").c_str(), 0, MappedFile::ReadOnly));

    ASSERT_TRUE(file.open(small.c_str(), 0, MappedFile::ReadOnly));
    EXPECT_FALSE(file.failed());
    // Bytes 2 to 7 are asked for, but the file holds only 3.
    EXPECT_EQ(file.map(2, 5), nullptr);   // past the end
    file.close();
    EXPECT_EQ(file.map(0, 1), nullptr);   // nothing open
}

TEST_F(MappedFileTest, CreateExtendsAndWritesThrough) {
    std::string path = (dir / "out.bin").string();
    {
        MappedFile file;
        ASSERT_TRUE(file.open(path.c_str(), 64, MappedFile::Create));
        // Without a length the view covers the whole 64 bytes, so offset 60 is writable.
        auto* p = static_cast<char*>(file.map(0));
        ASSERT_NE(p, nullptr);
        memcpy(p + 60, "tail", 4);
        file.unmap(p);
    }
    // The file keeps the size given to Create after the MappedFile is destroyed.
    EXPECT_EQ(fs::file_size(path), 64u);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(64);
    in.read(bytes.data(), 64);
    EXPECT_EQ(memcmp(&bytes[60], "tail", 4), 0);
}

}  // namespace
