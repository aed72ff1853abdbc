/*
 * Tests idLexer over in-memory text, always passing a pointer and an explicit length, so embedded
 * zero bytes and text past the length can be checked. Table-driven tests run each input through
 * tokens(), which reads until ReadToken first fails and records each token's type, text and line
 * along with HadError. The other tests cover number values and subtypes, the path-name flag,
 * length limits, the typed readers, unread, peek, require and same-line reads, brace skipping,
 * loading rules, suppressed messages and reads bounded by the given length. Every test builds its
 * own lexers, so no state carries from one to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/Lexer.h"

namespace {

// Copies the compared fields out of a LexToken, keeping the text as a std::string because the same
// token object is refilled on every read.
struct Tok {
    int type;
    std::string text;
    int line;
};

// Every token of the input up to the first failure.
std::vector<Tok> tokens(const std::string& input, uint32_t flags = 0, bool* error = nullptr) {
    // The size is passed separately from data(), so inputs built with std::string(ptr, n) reach
    // the lexer with their zero bytes intact.
    idLexer lexer(input.data(), int(input.size()), "test", flags);
    std::vector<Tok> out;
    LexToken token;
    // The loop stops at the first false, whether from end of input or an error; HadError tells the
    // two apart, e.g. "a = 1" gives only a, with error true.
    while (lexer.ReadToken(token))
        out.push_back({token.type, token.text, token.line});
    if (error)
        *error = lexer.HadError();
    return out;
}

// The label is printed on failures; error is the expected HadError once reading has stopped.
struct TokenCase {
    const char* label;
    std::string input;
    std::vector<Tok> expected;
    bool error;
};

TEST(Lexer, TokenSequences) {
    const TokenCase cases[] = {
        {"line comment", "a // x y\nb", {{TT_NAME, "a", 1}, {TT_NAME, "b", 2}}, false},
        {"block comment counts lines", "a /* 1\n2\n */ b", {{TT_NAME, "a", 1}, {TT_NAME, "b", 3}}, false},
        {"nested comment does not nest", "a /* /* */ b */", {{TT_NAME, "a", 1}, {TT_NAME, "b", 1}}, true},
        {"unclosed block comment ends input", "a /* b c", {{TT_NAME, "a", 1}}, false},
        {"line comment at end", "a //", {{TT_NAME, "a", 1}}, false},
        {"zero byte ends input", std::string("a\0b", 3), {{TT_NAME, "a", 1}}, false},
        {"zero byte after comment", std::string("a /**/\0b", 8), {{TT_NAME, "a", 1}}, false},
        {"high byte separates names", "a\xC0" "b", {{TT_NAME, "a", 1}, {TT_NAME, "b", 1}}, false},
        {"control bytes are white space", "a\x01\x1f" "b", {{TT_NAME, "a", 1}, {TT_NAME, "b", 1}}, false},
        {"minus then space is an error", "- 5", {}, true},
        {"sign needs a digit next", "-.5", {}, true},
        {"delete byte is not white space", "a\x7f", {{TT_NAME, "a", 1}}, true},
        {"equals is not punctuation", "a = 1", {{TT_NAME, "a", 1}}, true},
        {"lone slash is not punctuation", "a / b", {{TT_NAME, "a", 1}}, true},
        {"1e3 is 1 then e3", "1e3", {{TT_NUMBER, "1", 1}, {TT_NAME, "e3", 1}}, false},
        {"float exponent", "1.5e3 2.0e-2", {{TT_NUMBER, "1.5e3", 1}, {TT_NUMBER, "2.0e-2", 1}}, false},
        {"exponent without digits", "1.5east", {{TT_NUMBER, "1.5", 1}, {TT_NAME, "east", 1}}, false},
        {"uppercase E is not an exponent", "1.5E3", {{TT_NUMBER, "1.5", 1}, {TT_NAME, "E3", 1}}, false},
        {"dot then name", "a.b", {{TT_NAME, "a", 1}, {TT_PUNCTUATION, ".", 1}, {TT_NAME, "b", 1}}, false},
        {"string keeps backslash", "\"a\\b\" c", {{TT_STRING, "a\\b", 1}, {TT_NAME, "c", 1}}, false},
        {"empty string", "\"\"", {{TT_STRING, "", 1}}, false},
        {"newline inside string", "\"ab\ncd\"", {}, true},
        {"string ends at end of input", "\"abc", {}, true},
        {"string ends at zero byte", std::string("\"ab\0c\"", 6), {}, true},
        {"punctuation table", ".,;:?(){}[]\\",
         {{3, ".", 1}, {3, ",", 1}, {3, ";", 1}, {3, ":", 1}, {3, "?", 1}, {3, "(", 1},
          {3, ")", 1}, {3, "{", 1}, {3, "}", 1}, {3, "[", 1}, {3, "]", 1}, {3, "\\", 1}},
         false},
        {"path without flag", "textures/room1.png", {{TT_NAME, "textures", 1}}, true},
        {"name with digits and underscore", "_a1_b2", {{TT_NAME, "_a1_b2", 1}}, false},
        {"crlf counts one line", "a\r\nb", {{TT_NAME, "a", 1}, {TT_NAME, "b", 2}}, false},
    };
    for (const TokenCase& c : cases) {
        bool error = false;
        std::vector<Tok> got = tokens(c.input, 0, &error);
        // ASSERT stops the whole test at the first case with a wrong token count, which also keeps
        // the indexed loop below within both vectors.
        ASSERT_EQ(got.size(), c.expected.size()) << c.label;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.expected[i].type) << c.label << " #" << i;
            EXPECT_EQ(got[i].text, c.expected[i].text) << c.label << " #" << i;
            EXPECT_EQ(got[i].line, c.expected[i].line) << c.label << " #" << i;
        }
        EXPECT_EQ(error, c.error) << c.label;
    }
}

struct NumberCase {
    const char* input;
    int32_t subtype;   // without the values-valid bit
    int32_t intValue;
    float floatValue;
};

TEST(Lexer, NumberValues) {
    // int values of floats truncate toward zero (2.7 gives 2, -2.7 gives -2), out-of-range
    // integers saturate at INT32_MAX or INT32_MIN, 1.0e99 gives float infinity with int INT32_MAX,
    // and "1.2.3" stays a single number token with subtype 0 and zero values.
    const NumberCase cases[] = {
        {"-5", TT_INTEGER, -5, -5.0f},
        {"+7", TT_INTEGER, 7, 7.0f},
        {".5", TT_FLOAT, 0, 0.5f},
        {"1.5e3", TT_FLOAT, 1500, 1500.0f},
        {"2.7", TT_FLOAT, 2, 2.7f},
        {"-2.7", TT_FLOAT, -2, -2.7f},
        {"1.", TT_FLOAT, 1, 1.0f},
        {"1.2.3", 0, 0, 0.0f},
        {"99999999999", TT_INTEGER, INT32_MAX, 99999999999.0f},
        {"-99999999999", TT_INTEGER, INT32_MIN, -99999999999.0f},
        {"1.0e99", TT_FLOAT, INT32_MAX, std::numeric_limits<float>::infinity()},
        {"007", TT_INTEGER, 7, 7.0f},
    };
    for (const NumberCase& c : cases) {
        idLexer lexer(c.input, int(strlen(c.input)), "test");
        LexToken token;
        ASSERT_TRUE(lexer.ReadToken(token)) << c.input;
        EXPECT_EQ(token.type, TT_NUMBER) << c.input;
        EXPECT_EQ(token.subtype, c.subtype) << c.input;
        EXPECT_EQ(token.text, c.input);
        EXPECT_EQ(token.GetIntValue(), c.intValue) << c.input;
        EXPECT_FLOAT_EQ(token.GetFloatValue(), c.floatValue) << c.input;
        EXPECT_EQ(token.subtype, c.subtype | TT_VALUESVALID) << c.input;
    }
}

// Reads a name, a string and two punctuation tokens, and checks the subtype each kind reports.
TEST(Lexer, SubtypesOfNamesStringsAndPunctuation) {
    const char text[] = "abc \"hello\" { ]";
    idLexer lexer(text, int(sizeof text - 1), "test");
    LexToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.subtype, 3);
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.subtype, 5);
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.subtype, P_BRACEOPEN);
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.subtype, P_SQBRACKETCLOSE);
    // A punctuation token asked for a number value gives 0.
    EXPECT_EQ(token.GetIntValue(), 0);   // not a number
}

// With LEXFL_PATHNAMES, slashes, dots, colons and backslashes stay inside the name; without the
// flag the same path stops at the slash with an error.
TEST(Lexer, PathNamesWithFlag) {
    auto got = tokens("textures/room1.png c:\\x.y", LEXFL_PATHNAMES);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "textures/room1.png");
    EXPECT_EQ(got[1].text, "c:\\x.y");
}

// Names and numbers may be up to 255 characters and string bodies up to 511 between the quotes;
// one character more makes ReadToken fail and sets HadError.
TEST(Lexer, LengthLimits) {
    const struct {
        std::string input;
        bool ok;
    } cases[] = {
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {std::string(255, '1'), true},
        {std::string(256, '1'), false},
        {"\"" + std::string(511, 'x') + "\"", true},
        {"\"" + std::string(512, 'x') + "\"", false},
    };
    for (const auto& c : cases) {
        idLexer lexer(c.input.data(), int(c.input.size()), "test");
        LexToken token;
        EXPECT_EQ(lexer.ReadToken(token), c.ok) << c.input.size();
        EXPECT_EQ(lexer.HadError(), !c.ok);
    }
}

// Holds the expected result and error flag for each of ReadInt, ReadFloat and ReadBool on the same
// input.
struct TypedCase {
    const char* input;
    int intResult;
    float floatResult;
    bool boolResult;
    bool intError;
    bool floatError;
    bool boolError;
};

TEST(Lexer, TypedReads) {
    // Example trace: "2.7" makes ReadInt return 2 with an error, ReadFloat return 2.7 without one,
    // and ReadBool return true; "0" reads as false without an error.
    const TypedCase cases[] = {
        {"2.7", 2, 2.7f, true, true, false, false},
        {"7", 7, 7.0f, true, false, false, false},
        {"0", 0, 0.0f, false, false, false, false},
        {"true", 0, 0.0f, true, true, true, false},
        {"TRUE", 0, 0.0f, false, true, true, false},
        {"\"1\"", 0, 0.0f, false, true, true, true},
        {"", 0, 0.0f, false, false, true, true},
        {"{", 0, 0.0f, false, true, true, true},
    };
    for (const TypedCase& c : cases) {
        int length = int(strlen(c.input));
        // Each reader gets its own lexer, so one reader's error or consumed token cannot affect
        // another's result.
        idLexer a(c.input, length, "int"), b(c.input, length, "float"), d(c.input, length, "bool");
        EXPECT_EQ(a.ReadInt(), c.intResult) << c.input;
        EXPECT_EQ(a.HadError(), c.intError) << c.input;
        EXPECT_FLOAT_EQ(b.ReadFloat(), c.floatResult) << c.input;
        EXPECT_EQ(b.HadError(), c.floatError) << c.input;
        EXPECT_EQ(d.ReadBool(), c.boolResult) << c.input;
        EXPECT_EQ(d.HadError(), c.boolError) << c.input;
    }
}

TEST(Lexer, ReadFloatsFillsZeroForNonNumbers) {
    const char text[] = "1 x 3.5";
    idLexer lexer(text, int(sizeof text - 1), "test");
    // Every slot starts at 9, so each slot's expected value shows that ReadFloats wrote it.
    float v[3] = {9, 9, 9};
    // The name x does not make ReadFloats fail; its slot receives 0.
    EXPECT_TRUE(lexer.ReadFloats(3, v));
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 3.5f);
}

TEST(Lexer, UnreadPeekAndRequire) {
    const char text[] = "alpha\nbeta gamma";
    idLexer lexer(text, int(sizeof text - 1), "test");
    LexToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    // After the unread, the line count is back on alpha's line, and the next peek or require sees
    // alpha again.
    lexer.UnreadToken();
    EXPECT_EQ(lexer.GetLine(), 1);
    // A peek leaves the token in place, so the require that follows still finds alpha.
    EXPECT_TRUE(lexer.PeekTokenString("alpha"));
    EXPECT_TRUE(lexer.RequireTokenString("alpha"));
    EXPECT_FALSE(lexer.PeekTokenString("gamma"));
    EXPECT_TRUE(lexer.RequireName(token));
    EXPECT_EQ(token.text, "beta");
    EXPECT_EQ(lexer.GetLine(), 2);
    EXPECT_FALSE(lexer.RequireTokenString("delta"));
    EXPECT_TRUE(lexer.HadError());
    // The failed require for delta consumed gamma, so nothing is left to read.
    EXPECT_FALSE(lexer.RequireTokenString("x"));   // input ended
}

TEST(Lexer, SameLineAndSkipLine) {
    const char text[] = "a b c\nd e\n\nf";
    idLexer lexer(text, int(sizeof text - 1), "test");
    LexToken token;
    ASSERT_TRUE(lexer.ReadToken(token));                  // a
    EXPECT_TRUE(lexer.ReadTokenSameLine(token));          // b
    EXPECT_TRUE(lexer.SkipLine());                        // drops c, stops before d
    // A same-line read that fails does not consume the token on the later line, as the next
    // ReadToken still returns d.
    EXPECT_FALSE(lexer.ReadTokenSameLine(token));         // d starts a later line
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.text, "d");
    ASSERT_TRUE(lexer.ReadTokenSameLine(token));
    EXPECT_EQ(token.text, "e");
    EXPECT_FALSE(lexer.ReadTokenSameLine(token));         // f is two lines below
    // The failed same-line read leaves the token's type as TT_NONE.
    EXPECT_EQ(token.type, TT_NONE);
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.text, "f");
    EXPECT_EQ(token.line, 4);
    // Nothing follows f, so SkipLine reports failure.
    EXPECT_FALSE(lexer.SkipLine());
}

TEST(Lexer, SkipBracesAndSkipToString) {
    const char text[] = "{ a { b } c } after { { } end";
    idLexer lexer(text, int(sizeof text - 1), "test");
    // Skips the whole first brace group, nested braces included, so "after" comes next.
    EXPECT_TRUE(lexer.SkipBraces(true));
    LexToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.text, "after");
    // The remaining "{ { } end" closes only the inner brace before input runs out, so SkipBraces
    // fails.
    EXPECT_FALSE(lexer.SkipBraces(true));   // never balances
    idLexer second(text, int(sizeof text - 1), "test");
    EXPECT_TRUE(second.SkipToString("after"));
    EXPECT_FALSE(second.SkipToString("missing"));
}

TEST(Lexer, LoadingRules) {
    // A default-constructed lexer has no source, so reading fails and counts as an error.
    idLexer lexer;
    LexToken token;
    EXPECT_FALSE(lexer.ReadToken(token));
    EXPECT_TRUE(lexer.HadError());
    EXPECT_TRUE(lexer.LoadMemory("x", "one", 1));
    // A second load is refused while a source is loaded and the first source name stays;
    // FreeSource must come first.
    EXPECT_FALSE(lexer.LoadMemory("y", "two", 1));
    EXPECT_STREQ(lexer.GetSourceName(), "one");
    lexer.FreeSource();
    EXPECT_TRUE(lexer.LoadMemory("y", "two", 1));
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.text, "y");
    // A null pointer with length 0 is an empty input: no token, but no error either.
    idLexer empty(nullptr, 0, "empty");
    EXPECT_FALSE(empty.ReadToken(token));
    EXPECT_FALSE(empty.HadError());
}

TEST(Lexer, ErrorMessagesCanBeSuppressed) {
    // LEXFL_NOERRORS only empties the message; the quiet lexer still reports HadError.
    idLexer loud("=", 1, "t"), quiet("=", 1, "t", LEXFL_NOERRORS);
    LexToken token;
    EXPECT_FALSE(loud.ReadToken(token));
    EXPECT_FALSE(quiet.ReadToken(token));
    EXPECT_STREQ(loud.GetLastMessage(), "unknown punctuation =");
    EXPECT_STREQ(quiet.GetLastMessage(), "");
    EXPECT_TRUE(quiet.HadError());
}

TEST(Lexer, NeverReadsPastTheGivenLength) {
    // The buffer holds more than the lexer is told about; nothing beyond
    // the length may become part of a token.
    const char text[] = "abc\"def\" 12.5xyz";
    const struct {
        int length;
        const char* lastText;
        bool error;
    } cases[] = {{2, "ab", false}, {5, "abc", true}, {10, "1", false}, {12, "12.", false}, {13, "12.5", false}};
    for (const auto& c : cases) {
        idLexer lexer(text, c.length, "t");
        LexToken token, last;
        while (lexer.ReadToken(token))
            last = token;
        EXPECT_EQ(last.text, c.lastText) << c.length;
        EXPECT_EQ(lexer.HadError(), c.error) << c.length;
    }
}

}  // namespace
