/*
 * Exercises base_file over caller-owned bytes, growable memory buffers, host files and stdio
 * streams, and checks membuf capacity rules. Each test builds a stream, drives reads, writes and
 * seeks through it, then checks the returned counts and the position the stream is left at.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "swf/base/base_file.h"
#include "swf/base/membuf.h"

namespace swf {
namespace {

TEST(BaseFile, ReadStringStopsAtTheDelimiter) {
  const char bytes[] = {'a', 'b', '\n', 'c', 'd'};
  base_file f(base_file::memory_buffer, sizeof(bytes), bytes);
  char dst[10];
  // read_string returns the count before the delimiter, 2 here, and also consumes the delimiter,
  // so the position ends at 3 rather than 2.
  EXPECT_EQ(f.read_string(dst, 10, '\n'), 2);
  EXPECT_STREQ(dst, "ab");
  EXPECT_EQ(f.get_position(), 3);
}

TEST(BaseFile, ReadStringWithoutDelimiterWithinMax) {
  const char bytes[] = "abcdefgh";
  base_file f(base_file::memory_buffer, 8, bytes);
  char dst[4];
  // When no delimiter appears within max-1 bytes the result is -1, yet dst still receives 3 bytes
  // plus a terminator.
  EXPECT_EQ(f.read_string(dst, 4, '\n'), -1);
  EXPECT_STREQ(dst, "abc");
}

TEST(BaseFile, ReadOnlyMemoryFileRefusesWritesAndKeepsTheCallersBytes) {
  char bytes[4] = {1, 2, 3, 4};
  {
    base_file f(base_file::memory_buffer, 4, bytes);
    f.go_to_end();
    EXPECT_EQ(f.write_byte(9), 0);
    EXPECT_TRUE(f.get_eof());
  }
  // The stream was built over these bytes; destroying it and refusing the write at the end must
  // leave the last byte as it was.
  EXPECT_EQ(bytes[3], 4);   // still ours, still intact (ASan would flag a free)
}

TEST(BaseFile, MemoryFileGrowsAndSeeksClamp) {
  base_file f(base_file::memory_buffer);
  f.write_le32(0x11223344u);
  f.write_le16(0x5566);
  f.write_double64(2.5);
  f.write_string("hi");
  // 4 + 2 + 8 bytes of numbers give 14, and "hi" adds 3 more with its terminator, for 17.
  EXPECT_EQ(f.get_memory_buffer()->size(), 17);
  EXPECT_EQ(f.get_memory_buffer()->capacity(), membuf::BLOCK);
  // Seeks outside the data report SEEK_FAILED but still clamp: -5 lands at 0, and 100 below lands
  // at the size, 17.
  EXPECT_EQ(f.set_position(-5), base_file::SEEK_FAILED);
  EXPECT_EQ(f.get_position(), 0);
  EXPECT_EQ(f.read_le32(), 0x11223344u);
  EXPECT_EQ(f.read_le16(), 0x5566);
  EXPECT_EQ(f.read_double64(), 2.5);
  EXPECT_EQ(f.set_position(100), base_file::SEEK_FAILED);
  EXPECT_EQ(f.get_position(), 17);
  char tail[4];
  EXPECT_EQ(f.read_bytes(tail, 4), 0);
}

TEST(BaseFile, CopiesBetweenStreams) {
  const char bytes[] = "0123456789";
  base_file src(base_file::memory_buffer, 10, bytes);
  base_file dst(base_file::memory_buffer);
  // The second copy asks for 100 bytes, but only 6 of the 10 remain after the first 4 were taken.
  EXPECT_EQ(dst.copy_bytes(&src, 4), 4);
  EXPECT_EQ(dst.copy_bytes(&src, 100), 6);
  membuf all;
  src.set_position(2);
  EXPECT_EQ(src.copy_to(&all), 8);
  EXPECT_EQ(std::memcmp(all.data(), "23456789", 8), 0);
}

TEST(BaseFile, HostFilesAndStdioStreams) {
  std::string path = ::testing::TempDir() + "swf_base_file_test.bin";
  {
    base_file out(path.c_str(), "wb");
    ASSERT_EQ(out.get_error(), 0);
    EXPECT_EQ(out.get_name(), path.c_str());
    out.write_le32(0xCAFEBABEu);
    out.write_float32(0.25f);
  }
  FILE* raw = std::fopen(path.c_str(), "rb");
  ASSERT_NE(raw, nullptr);
  base_file in(raw, true);
  EXPECT_EQ(in.read_le32(), 0xCAFEBABEu);
  EXPECT_EQ(in.read_float32(), 0.25f);
  EXPECT_EQ(in.get_position(), 8);
  char c;
  // All 8 written bytes have been read, so a further read yields 0 and sets eof.
  EXPECT_EQ(in.read_bytes(&c, 1), 0);
  EXPECT_TRUE(in.get_eof());
  std::remove(path.c_str());
}

TEST(BaseFile, MissingHostFileReportsOpenFailure) {
  base_file f("/nonexistent/dir/file.swf", "rb");
  EXPECT_EQ(f.get_error(), base_file::OPEN_FAILED);
  char c;
  EXPECT_EQ(f.read_bytes(&c, 1), 0);
}

TEST(BaseFile, FormattedWriteIsTruncated) {
  base_file f(base_file::memory_buffer);
  std::string long_text(2000, 'x');
  // 2000 characters are requested, but the formatted write is cut to 999.
  EXPECT_EQ(f.printf("%s", long_text.c_str()), 999);
}

TEST(Membuf, CapacityIsAlwaysAMultipleOf4096) {
  membuf m;
  m.resize(0);
  // Even a zero-size request reserves one 4096-byte block, and 4097 rounds up to two blocks.
  EXPECT_EQ(m.capacity(), 4096);
  m.resize(4097);
  EXPECT_EQ(m.capacity(), 8192);
  const char ro[] = "x";
  membuf view(membuf::READ_ONLY, ro, 1);
  // A READ_ONLY view over the caller's bytes refuses both growing and appending.
  EXPECT_FALSE(view.resize(10));
  EXPECT_FALSE(view.append("y", 1));
}

}  // namespace
}  // namespace swf
