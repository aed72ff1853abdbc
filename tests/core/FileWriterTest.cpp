/*
 * Tests core::FileWriter in two ways. A writer on a path in a folder that does not exist reports
 * it is not open, returns 0 from write and records error 6. A writer on a temp file formats
 * numbers and ignores a null text. Reopening with true appends to the file, and reopening with
 * false empties it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileWriter.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary, so the expected strings are compared byte for byte.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileWriter, WriteWithoutFileFailsWithInvalidHandle) {
    core::FileWriter writer("/nonexistent-dir/x/y.txt", false);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.write("abc", 3), 0u);
    EXPECT_EQ(writer.lastError(), 6);
}

TEST(FileWriter, FormatsAndAppends) {
    fs::path path = fs::temp_directory_path() / ("ph_writer_" + std::to_string(getpid()) + ".txt");
    {
        core::FileWriter writer(path.c_str(), false);
        ASSERT_TRUE(writer.isOpen());
        writer.writeText("n=");
        // The value is above the largest signed 32-bit int, so this checks that it is printed
        // without a sign.
        writer.writeUnsigned(4000000000u);
        writer.writeText(" i=");
        writer.writeInt(-12);
        writer.writeText(" f=");
        writer.writeFloat(1.23456f);
        writer.writeText(nullptr);
        EXPECT_EQ(writer.lastError(), 0);
        // 26 is 2 for "n=", plus 10 digits, plus 3 for " i=", plus 3 for "-12", plus 3 for " f=",
        // plus 5 for "1.235". The float is rounded to three decimals and the null text adds
        // nothing.
        EXPECT_EQ(writer.size(), 26u);
    }
    {
        core::FileWriter writer(path.c_str(), true);
        writer.writeText("+");
        EXPECT_EQ(writer.size(), 27u);
    }
    EXPECT_EQ(slurp(path), "n=4000000000 i=-12 f=1.235+");
    {
        // Opening with false and writing nothing leaves an empty file.
        core::FileWriter writer(path.c_str(), false);   // truncates
    }
    EXPECT_EQ(slurp(path), "");
    fs::remove(path);
}

}  // namespace
