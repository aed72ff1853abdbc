// Directory listings come in one fixed name order, whatever order the
// host's file system keeps its entries in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace {

// listsBefore compares letters as upper case, so "ab" reads as "AB" and 'B' (0x42) sorts before
// '_' (0x5F). A shorter prefix comes first, case only breaks a full tie ("A" before "a"), and
// bytes such as 0xE9 compare by their raw value, after 'z'.
TEST(DirectoryOrder, NamesCompareWithLettersUpperCased) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    const Case cases[] = {
        {"a", "B", true},      {"B", "a", false},     {"ab", "a_b", true},   // 'B' < '_'
        {"a_b", "ab", false},  {"Z", "_", true},      {"a", "ab", true},
        {"ab", "a", false},    {"A", "a", true},      {"a", "A", false},     // case decides last
        {"a", "a", false},     {"9", "a", true},      {"\xe9", "z", false},  // other bytes as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::listsBefore(c.a, c.b), c.before) << c.a << " / " << c.b;
}

TEST(DirectoryOrder, ListingIsSortedWhateverTheCreationOrder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "phdir-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory's name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    for (const char* name : {"zeta.txt", "a_b", "Beta.txt", "ab", "alpha.txt", "B", "b.lua", "_x"}) {
        // Names without a dot become directories and the rest become files, so both kinds are
        // sorted together.
        if (std::string(name).find('.') == std::string::npos)
            std::filesystem::create_directory(dir + "/" + name);
        else
            std::ofstream(dir + "/" + name) << name;
    }
    std::vector<std::string> listed;
    ASSERT_TRUE(platform::listDirectory(dir.c_str(), [&](const platform::DirEntry& e) {
        // Names starting with '.' are skipped, which drops "." and "..".
        if (e.name[0] != '.')
            listed.emplace_back(e.name);
    }));
    // The directory is removed before the comparison, so a mismatch still leaves no temporary
    // files behind.
    std::filesystem::remove_all(dir);
    const std::vector<std::string> expected = {"ab", "alpha.txt", "a_b", "B", "b.lua", "Beta.txt",
                                               "zeta.txt", "_x"};
    EXPECT_EQ(listed, expected);
}

}  // namespace
