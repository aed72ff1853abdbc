/*
 * Tests the Text conversions. UTF-8 and UTF-16 round trip, including a character stored as a
 * surrogate pair, and malformed input becomes U+FFFD. The ANSI functions use Windows-1252 bytes
 * and turn unmappable characters into '?'. localTimeText returns eight characters with colons at
 * positions 2 and 5.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Text.h"

TEST(Text, Utf8RoundTripsAndReplacesBadSequences) {
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},   // surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(wideToUtf8(c.wide), c.utf8);
    }
    // Overlong and encoded-surrogate sequences get one replacement character per byte, so two and
    // three bytes give two and three U+FFFD.
    const Case bad[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},              // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
    };
    for (const auto& c : bad)
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide);
    // A lone high surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, and the x after it is
    // kept.
    EXPECT_EQ(wideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Text, AnsiIsWindows1252) {
    EXPECT_EQ(ansiToWide("A\x80\xE9"), u"A\u20ac\u00e9");
    EXPECT_EQ(wideToAnsi(u"A\u20ac\u00e9"), "A\x80\xE9");
    EXPECT_EQ(wideToAnsi(u"\u4e2d"), "?");
    EXPECT_EQ(ansiToWide(""), u"");
}

TEST(Text, LocalTimeText) {
    const char* text = localTimeText();
    ASSERT_EQ(strlen(text), 8u);
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[5], ':');
}
