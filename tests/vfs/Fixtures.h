// Test fixtures of the file system tests: temporary directory trees built
// in code, and a clean VFS for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "vfs/VFS.h"

namespace fixtures {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "phvfs-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made)
            m_path = made;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // Host path of a '/'-separated relative name.
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes a file, creating its directories.
    std::string write(const std::string& relative, const std::string& contents) const {
        std::filesystem::path full = m_path + "/" + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), std::streamsize(contents.size()));
        return full.string();
    }
    void makeDir(const std::string& relative) const {
        std::filesystem::create_directories(m_path + "/" + relative);
    }

private:
    std::string m_path;
};

// Every test starts and ends with an empty VFS and no active tags.
class VfsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        VFS::shutdown();
        VFS::registerArchiveTypes();
        VFS::setVariantTags("");
    }
};

// The whole contents of a record as a string ("" when unreadable).
inline std::string contents(VFS::File* file) {
    if (!file)
        return "<missing>";
    const char* bytes = file->data(0, 0);
    std::string out = bytes ? std::string(bytes, file->size()) : std::string();
    file->close();
    return out;
}

// Bytes that deflate cannot shrink (a fixed-seed generator, not a blob).
inline std::string noise(size_t size, uint32_t seed = 12345) {
    std::string out(size, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return out;
}

// Text that deflates well.
inline std::string prose(size_t size) {
    static const char kWords[] = "the quick brown fox jumps over the lazy dog; ";
    std::string out;
    out.reserve(size);
    while (out.size() < size)
        out += kWords[out.size() % (sizeof kWords - 1)];
    return out;
}

}  // namespace fixtures
