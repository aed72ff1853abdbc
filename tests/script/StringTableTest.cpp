// "strings.st" parsing and translation.
#include "ScriptFixture.h"

#include "config/CVar.h"
#include "script/StringTable.h"

namespace {

// UTF-16 LE bytes of a text; "\r" and "\n" pass through as units.
std::string utf16(const std::u16string& text) {
    // Each UTF-16 unit becomes two bytes, low byte first, so u"\x00e9" gives 0xE9 then 0x00; units
    // are copied one by one with no check for surrogate pairs.
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(char(unit & 0xff));
        bytes.push_back(char(unit >> 8));
    }
    return bytes;
}

// Every table in these tests begins with the byte-order-mark unit and a first line "strings",
// followed by a line ending and then alternating key and value lines.
const std::u16string kHeader = u"\xfeff" u"strings";

class StringTableTest : public ScriptFixture {
protected:
    // Stores the encoded bytes under the name that the fixture's in-memory file source serves,
    // then loads them; a failed ASSERT here leaves only this helper, and the test goes on.
    void load(const std::u16string& text) {
        files["strings.st"] = utf16(text);
        ASSERT_TRUE(StringTable::load("strings.st"));
    }
    // The string table and the d_noConvertIDS cvar outlive the fixture, so both are reset here,
    // before the base TearDown shuts the script host down; otherwise a test that sets the cvar to
    // true would change the tests after it.
    void TearDown() override {
        StringTable::clear();
        setFromText(*findCVar("d_noConvertIDS"), "false");
        ScriptFixture::TearDown();
    }
};

TEST_F(StringTableTest, LineEndingsGiveTheSameTable) {
    // The same pairs are loaded once with CRLF and once with LF endings; the count stays 2 on the
    // second pass as well.
    for (const char16_t* eol : {u"\r\n", u"\n"}) {
        std::u16string e = eol;
        load(kHeader + e + u"ids_a" + e + u"Alpha" + e + u"ids_b" + e + u"B\x00e9ta" + e);
        EXPECT_EQ(StringTable::size(), 2u);
        EXPECT_EQ(StringTable::translate("ids_a"), u"Alpha");
        EXPECT_EQ(StringTable::translate("ids_b"), u"B\x00e9ta");
    }
}

TEST_F(StringTableTest, KeysAreStoredLowercase) {
    load(kHeader + u"\nIDS_Mixed\nvalue\n");
    // Keys are lowercased only when loaded, not when looked up: the mixed-case lookup misses, and
    // a missing key comes back unchanged as UTF-16.
    EXPECT_EQ(StringTable::translate("IDS_Mixed"), u"IDS_Mixed");
    EXPECT_EQ(StringTable::translate("ids_mixed"), u"value");
    EXPECT_EQ(StringTable::translateWide(u"ids_mixed"), u"value");
}

TEST_F(StringTableTest, EmptyKeyLineEndsTheTable) {
    // The blank line after "A" ends reading, so ids_b is never stored and its lookup gives back
    // the key.
    load(kHeader + u"\nids_a\nA\n\nids_b\nB\n");
    EXPECT_EQ(StringTable::size(), 1u);
    EXPECT_EQ(StringTable::translate("ids_b"), u"ids_b");
}

TEST_F(StringTableTest, LaterPairsReplaceEarlierOnes) {
    // With a repeated key, the value read last wins.
    load(kHeader + u"\nids_a\nfirst\nids_a\nsecond\n");
    EXPECT_EQ(StringTable::translate("ids_a"), u"second");
}

TEST_F(StringTableTest, NoConvertShowsKeys) {
    load(kHeader + u"\nids_a\nA\n");
    // With the cvar true, translate gives back the key even though the key is in the table.
    setFromText(*findCVar("d_noConvertIDS"), "true");
    EXPECT_EQ(StringTable::translate("ids_a"), u"ids_a");
}

TEST_F(StringTableTest, TranslatePartsKeepsTheTildes) {
    load(kHeader + u"\nids_a\nA\nids_b\nB\n");
    // Each piece between tildes is translated alone and the tildes are put back; empty and unknown
    // pieces stay as they are, so "~ids_a~x~" becomes "~A~x~".
    EXPECT_EQ(StringTable::translateParts("ids_a~ids_b"), u"A~B");
    EXPECT_EQ(StringTable::translateParts("~ids_a~x~"), u"~A~x~");
    EXPECT_EQ(StringTable::translateParts(""), u"");
}

TEST_F(StringTableTest, DamagedFiles) {
    // There is no line ending after "Bee", so the end of the data ends the last value.
    std::string good = utf16(kHeader + u"\nids_a\nA\nids_b\nBee");
    struct Case {
        const char* what;
        std::string bytes;
        size_t entries;
    } cases[] = {
        {"odd size: final byte ignored", good + "x", 2},
        {"cut inside the last value", good.substr(0, good.size() - 2), 2},
        {"cut after a key line", utf16(kHeader + u"\nids_a\nA\nids_b\n"), 1},
        {"cut inside a key line", utf16(kHeader + u"\nids_a\nA\nids_"), 1},
        {"header only", utf16(kHeader), 0},
        {"one byte", "x", 0},
        {"empty", "", 0},
        {"lone CR at the end", utf16(kHeader + u"\nids_a\nA\r"), 1},
    };
    // load returns true for every damaged case, including zero-length data; only the counts
    // differ.
    for (const Case& c : cases) {
        files["strings.st"] = c.bytes;
        EXPECT_TRUE(StringTable::load("strings.st")) << c.what;
        EXPECT_EQ(StringTable::size(), c.entries) << c.what;
    }
    // Reloading the odd-sized data shows that the spare final byte is not added to the last value.
    files["strings.st"] = good + "x";
    StringTable::load("strings.st");
    EXPECT_EQ(StringTable::translate("ids_b"), u"Bee");
}

TEST_F(StringTableTest, LongLinesAreCut) {
    // The value comes back exactly kMaxLineUnits units long, and the rest of that line is not read
    // as the next key, because ids_next still maps to N.
    std::u16string longValue(1500, u'v');
    load(kHeader + u"\nids_long\n" + longValue + u"\nids_next\nN\n");
    EXPECT_EQ(StringTable::translate("ids_long").size(), StringTable::kMaxLineUnits);
    EXPECT_EQ(StringTable::translate("ids_next"), u"N");
}

TEST_F(StringTableTest, MissingFileLeavesAnEmptyTable) {
    // A failed load, from an absent file or a null name, still empties the table that was loaded
    // before it.
    load(kHeader + u"\nids_a\nA\n");
    EXPECT_FALSE(StringTable::load("absent.st"));
    EXPECT_FALSE(StringTable::load(nullptr));
    EXPECT_EQ(StringTable::size(), 0u);
    EXPECT_EQ(StringTable::translate("ids_a"), u"ids_a");
}

}  // namespace
