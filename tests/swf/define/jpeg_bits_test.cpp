// Joining a movie's JPEG tables and a tag's JPEG data into one stream.
#include <gtest/gtest.h>

#include <vector>

#include "swf/define/jpeg_bits.h"

namespace {

using bytes = std::vector<uint8_t>;

// Markers written as their second byte after 0xFF, other bytes as they are.
const bytes soi = {0xFF, 0xD8}, eoi = {0xFF, 0xD9}, dqt = {0xFF, 0xDB, 0x00, 0x02}, sof = {0xFF, 0xC0, 0x00, 0x02};

bytes cat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(JpegStreams, TablesAndImageBecomeOneStream) {
  const bytes scan = {0x12, 0xFF, 0x00, 0x34};   // a stuffed 0xFF stays
  struct {
    const char* name;
    bytes tables, data, expected;
  } cases[] = {
      {"no tables", {}, cat({soi, sof, scan, eoi}), cat({soi, sof, scan, eoi})},
      {"tables before an image", cat({soi, dqt, eoi}), cat({soi, sof, scan, eoi}), cat({soi, dqt, sof, scan, eoi})},
      {"tables with an EOI SOI prefix", cat({eoi, soi, soi, dqt, eoi}), cat({soi, sof, scan, eoi}),
       cat({soi, dqt, sof, scan, eoi})},
      {"image with an EOI SOI prefix", cat({soi, dqt, eoi}), cat({eoi, soi, soi, sof, scan, eoi}),
       cat({soi, dqt, sof, scan, eoi})},
      {"one tag with EOI SOI between tables and image", {}, cat({soi, dqt, eoi, soi, sof, scan, eoi}),
       cat({soi, dqt, sof, scan, eoi})},
      {"cut short", {}, cat({soi, sof, {0xFF}}), cat({soi, sof, {0xFF}})},
      {"nothing", {}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(swf::join_jpeg_streams(c.tables.data(), c.tables.size(), c.data.data(), c.data.size()), c.expected)
        << c.name;
  }
}

// Without a texture bridge nothing decodes: the loader gets null, no crash.
TEST(JpegStreams, DecodingWithoutABridgeGivesNothing) {
  const bytes data = cat({soi, sof, eoi});
  EXPECT_EQ(swf::decode_jpeg_bitmap(data, nullptr), nullptr);
  const bytes alpha(4, 255);
  EXPECT_EQ(swf::decode_jpeg_bitmap(data, &alpha), nullptr);
}

}  // namespace
