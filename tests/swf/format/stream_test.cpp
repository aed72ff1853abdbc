// The bounded SWF reader and the decompressing stream.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/format/inflater.h"
#include "swf/format/swf_stream.h"
#include "swf/format/types.h"
#include "swfbuild/Bits.h"
#include "swfbuild/Movie.h"
#include "swfbuild/Records.h"

namespace swf {
namespace {

using bytes = std::vector<uint8_t>;

// Members are built in declaration order, so data exists before file wraps its buffer and file
// exists before in reads from it; reordering the fields would hand the reader a file that has not
// been built yet.
struct stream_over {
  bytes data;
  base_file file;
  swf_stream in;
  explicit stream_over(bytes d)
      : data(std::move(d)), file(base_file::memory_buffer, int(data.size()), data.data()), in(&file) {}
};

// The three bit fields take 19 bits, so the stream sits inside its third byte when read_u16
// starts. The EncodedU32 values cover a two-byte case (300 needs nine bits, two groups of seven)
// and the largest five-byte case.
TEST(SwfStream, BitFieldsAndValues) {
  swfbuild::BitWriter w;
  w.ub(5, 3);
  // -3 in four bits is 1101; read_sint must sign-extend it rather than return 13.
  w.sb(-3, 4);
  w.sb(1000, 12);
  w.u16(0xBEEF);
  w.encodedU32(300);
  w.encodedU32(0xFFFFFFFF);
  w.f32(1.5f);
  w.u32(0x00018000);   // 1.5 in 16.16
  w.string("name");
  stream_over s(w.take());
  EXPECT_EQ(s.in.read_uint(3), 5u);
  EXPECT_EQ(s.in.read_sint(4), -3);
  EXPECT_EQ(s.in.read_sint(12), 1000);
  EXPECT_EQ(s.in.read_u16(), 0xBEEF);   // drops the leftover bits first
  EXPECT_EQ(s.in.read_encoded_u32(), 300u);
  EXPECT_EQ(s.in.read_encoded_u32(), 0xFFFFFFFFu);
  EXPECT_EQ(s.in.read_float(), 1.5f);
  EXPECT_EQ(s.in.read_fixed(), 1.5f);
  base_string name;
  s.in.read_string(&name);
  EXPECT_EQ(name, "name");
  // Every value was read back from inside the buffer, so the overrun flag stays clear.
  EXPECT_FALSE(s.in.overrun());
}

TEST(SwfStream, LengthPrefixedStringsSkipNuls) {
  // The leading 4 counts the NULs too, so the reader consumes a, 0, b, 0 and drops only the NULs
  // from the text, leaving z as the next byte.
  stream_over s({4, 'a', 0, 'b', 0, 'z'});
  base_string text;
  s.in.read_string_with_length(&text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(s.in.read_u8(), 'z');
}

TEST(SwfStream, ReadsNeverPassTheOpenTag) {
  // Tag 9 with a 2-byte body, then a second tag whose bytes must stay unread.
  stream_over s({0x42, 0x02, 0xAA, 0xBB, 0x43, 0x02, 'x', 0});
  int length = 0;
  // Each header is a little-endian word with the code in its top ten bits and the length in its
  // low six: 0x0242 gives code 9 and length 2, and 0x0243 gives code 9 again.
  EXPECT_EQ(s.in.open_tag(&length), 9);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(s.in.read_u32(), 0xBBAAu);   // the missing half reads as zero
  // The read ran past the tag's two bytes, so overrun is set instead of the following 0x43 header
  // being taken as data.
  EXPECT_TRUE(s.in.overrun());
  // Once overrun, reads keep returning zero and empty strings rather than reaching into the next
  // tag.
  EXPECT_EQ(s.in.read_sint(31), 0);
  base_string text;
  s.in.read_string(&text);
  EXPECT_EQ(text, "");
  // close_tag moves to the tag's end at offset 4 and clears the overrun flag, which is why the
  // second open_tag can read its header.
  s.in.close_tag();
  EXPECT_FALSE(s.in.overrun());
  EXPECT_EQ(s.in.open_tag(), 9);
  s.in.read_string(&text);
  EXPECT_EQ(text, "x");
}

TEST(SwfStream, LongTagLengthIsClampedToTheEnclosingLimit) {
  // Length field 63 selects the long form: the next four bytes give 0x7FFFFFFF, but the limit of 9
  // leaves only 3 bytes after the six-byte header, so open_tag reports 3 and close_tag lands on 9.
  stream_over s({0x7F, 0x02, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
  s.in.set_limit(9);
  int length = 0;
  EXPECT_EQ(s.in.open_tag(&length), 9);
  EXPECT_EQ(length, 3);
  s.in.close_tag();
  EXPECT_EQ(s.in.get_position(), 9);
}

TEST(SwfStream, RectAndMatrixRecords) {
  swfbuild::BitWriter w;
  swfbuild::writeRect(w, {-20, 400, 0, 200});
  swfbuild::Matrix m = swfbuild::Matrix::scale(2, 0.5);
  m.b = 0.25;
  m.tx = -100;
  m.ty = 60;
  swfbuild::writeMatrix(w, m);
  swfbuild::writeCxformWithAlpha(w, swfbuild::ColorTransform::add(10, -20, 30, 40));
  stream_over s(w.take());
  rect r;
  r.read(&s.in);
  EXPECT_EQ(r.x_min, -20);
  EXPECT_EQ(r.x_max, 400);
  EXPECT_EQ(r.y_max, 200);
  matrix mx;
  mx.read(&s.in);
  point p = mx.transform(point(10, 10));
  // x' = a x + c y + tx, y' = b x + d y + ty in the builder's terms.
  EXPECT_FLOAT_EQ(p.x, 2 * 10 + 0 * 10 - 100);
  EXPECT_FLOAT_EQ(p.y, 0.25f * 10 + 0.5f * 10 + 60);
  color_transform cx;
  cx.read_rgba(&s.in);
  // The add terms apply per channel on top of an identity multiply: 100+10, 100-20, 100+30 and
  // 100+40.
  EXPECT_EQ(cx.transform(rgba(100, 100, 100, 100)), rgba(110, 80, 130, 140));
}

TEST(Inflater, SeeksAndStopsAtTheEnd) {
  bytes plain(10000);
  // Byte i of the plain data is i*7 mod 256, so any position can be checked without a stored copy;
  // position 6000 gives 42000 mod 256 = 16.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
  bytes z = swfbuild::zlibCompress(plain);
  bytes file = {'p', 'r', 'e'};
  file.insert(file.end(), z.begin(), z.end());
  file.insert(file.end(), {'t', 'a', 'i', 'l'});
  base_file source(base_file::memory_buffer, int(file.size()), file.data());
  source.set_name("movie.swf");
  // The inflater starts at the source's current position, so the three prefix bytes are skipped;
  // the tail after the zlib data shows where the source is left.
  source.set_position(3);
  std::unique_ptr<base_file> inf(make_inflater(&source));
  EXPECT_EQ(inf->get_name(), "movie.swf");
  uint8_t b[4];
  // A successful seek returns 0; seeking forward decompresses up to the target.
  EXPECT_EQ(inf->set_position(6000), 0);
  inf->read_bytes(b, 1);
  EXPECT_EQ(b[0], uint8_t(6000 * 7));
  EXPECT_EQ(inf->set_position(5), 0);   // backwards: inflation restarts
  EXPECT_EQ(inf->get_position(), 5);
  inf->read_bytes(b, 1);
  EXPECT_EQ(b[0], uint8_t(5 * 7));
  // The end is the decompressed size, 10000, and once there reads return 0.
  EXPECT_EQ(inf->go_to_end(), 0);
  EXPECT_EQ(inf->get_position(), 10000);
  EXPECT_TRUE(inf->get_eof());
  EXPECT_EQ(inf->read_bytes(b, 4), 0);
  // The source position is checked only after the inflater is destroyed, since destruction is what
  // hands the unread input back.
  inf.reset();
  // Closing hands unread input back: the source stands after the zlib data.
  EXPECT_EQ(source.get_position(), int(3 + z.size()));
  EXPECT_EQ(source.read_byte(), 't');
}

// Corrupt input must end reading rather than loop: the first read comes back short, later reads
// get nothing, eof is set and a seek past the data reports a nonzero failure.
TEST(Inflater, DamagedDataFailsWithoutHanging) {
  bytes junk = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
  base_file source(base_file::memory_buffer, int(junk.size()), junk.data());
  std::unique_ptr<base_file> inf(make_inflater(&source));
  uint8_t buf[64];
  int n = inf->read_bytes(buf, sizeof(buf));
  EXPECT_LT(n, 64);
  EXPECT_EQ(inf->read_bytes(buf, sizeof(buf)), 0);
  EXPECT_TRUE(inf->get_eof());
  EXPECT_NE(inf->set_position(1000), 0);
}

}  // namespace
}  // namespace swf
