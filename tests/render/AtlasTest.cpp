/*
 * Checks parseAtlasIndex, which turns atlas index text into records holding an entry name, a width
 * and a height, one record per line, skipping further numbers and // comments. Each record names
 * its texture file as the index file's base name with the last extension replaced by .dds, and
 * either slash separates folders. Parsing stops at the first line that does not start with a name,
 * and names are cut to 99 characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/TextureAtlas.h"

namespace {

// The parser's own return value is dropped; only the records appended to out are checked.
std::vector<render::AtlasEntry> parse(const char* fileName, const std::string& text) {
    std::vector<render::AtlasEntry> out;
    render::parseAtlasIndex(fileName, text.data(), text.size(), out);
    return out;
}

TEST(AtlasIndex, ReadsNameWidthHeightPerLine) {
    // The backslash in rooms\hall.tai still splits off the folder, so the texture is hall.dds; the
    // 0 0 1 1 after door.png and the comment after key.png are skipped.
    auto out = parse("rooms\\hall.tai",
                     "door.png 64 128 0 0 1 1\n"
                     "items/key.png 16 16 // a comment\n"
                     "c:\\art\\x.png 3 4\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_STREQ(out[0].entryName, "door.png");
    EXPECT_STREQ(out[0].textureFile, "hall.dds");
    EXPECT_EQ(out[0].width, 64u);
    EXPECT_EQ(out[0].height, 128u);
    EXPECT_STREQ(out[1].entryName, "items/key.png");
    EXPECT_EQ(out[1].width, 16u);
    EXPECT_STREQ(out[2].entryName, "c:\\art\\x.png");
    EXPECT_EQ(out[2].height, 4u);
}

TEST(AtlasIndex, StopsAtALineWithoutAName) {
    struct Case { const char* text; size_t records; };
    const Case cases[] = {
        {"a 1 2\n5 6 7\nb 1 2\n", 1},        // a number where a name belongs
        {"a 1 2\n\"quoted\" 1 2\n", 1},      // a string is not a name
        {"", 0},
        {"// only a comment\n", 0},
        {"a 1 2\nb 3\nc 5 6\n", 2},          // b's missing height swallows the name c
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse("x.tai", c.text).size(), c.records) << c.text;
}

TEST(AtlasIndex, LongNamesAreCutTo99Characters) {
    std::string name(150, 'n');
    auto out = parse("big.tai", name + " 1 1\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(strlen(out[0].entryName), 99u);
}

TEST(AtlasIndex, TextureFileIsTheBaseName) {
    EXPECT_STREQ(parse("atlas.tai", "a 1 1")[0].textureFile, "atlas.dds");
    // Only the last extension is replaced: atlas.v2.tai gives atlas.v2.dds.
    EXPECT_STREQ(parse("dir/sub/atlas.v2.tai", "a 1 1")[0].textureFile, "atlas.v2.dds");
}

}  // namespace
