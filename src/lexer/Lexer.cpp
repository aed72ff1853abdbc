#include "lexer/Lexer.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Every byte up to and including the space counts as white space, control characters included;
// bytes above 127 are negative as signed char, so they count as white space too.
bool isWhite(char c) { return static_cast<signed char>(c) <= ' '; }

// The only table the engine uses; entries sharing a first character would
// be listed longest first.
const struct {
    const char* text;
    int32_t id;
} kDefaultPunctuation[] = {
    {".", P_DOT},          {",", P_COMMA},        {";", P_SEMICOLON},       {":", P_COLON},
    {"?", P_QUESTION},     {"(", P_PARENOPEN},    {")", P_PARENCLOSE},      {"{", P_BRACEOPEN},
    {"}", P_BRACECLOSE},   {"[", P_SQBRACKETOPEN}, {"]", P_SQBRACKETCLOSE}, {"\\", P_BACKSLASH},
    {nullptr, 0},
};

// Lookup arrays of the default table, shared by every lexer.
struct DefaultLookup {
    int first[256];
    // One entry per table row, the terminating null row included; that last entry stays -1.
    int next[sizeof kDefaultPunctuation / sizeof kDefaultPunctuation[0]];
    DefaultLookup() {
        for (int& f : first)
            f = -1;
        for (int& n : next)
            n = -1;
        // Walking backwards keeps each chain in table order.
        for (int i = int(sizeof next / sizeof next[0]) - 2; i >= 0; --i) {
            auto c = static_cast<unsigned char>(kDefaultPunctuation[i].text[0]);
            next[i] = first[c];
            first[c] = i;
        }
    }
};

DefaultLookup& defaultLookup() {
    // A function-local static: built once, on the first lexer's construction.
    static DefaultLookup lookup;
    return lookup;
}

// NaN gives 0 and out-of-range values saturate instead of converting with undefined behaviour: 3e9
// gives 2147483647, -2.7 gives -2.
int32_t clampToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);   // truncates toward zero
}

// Finite values beyond float's range become infinities of their sign; an infinite input stays
// infinite.
float clampToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kMax)
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

}  // namespace

// --- tokens ---------------------------------------------------------------

void LexToken::Clear() {
    text.clear();   // keeps the capacity: no allocation per token
    type = TT_NONE;
    subtype = 0;
    intValue = 0;
    floatValue = 0.0f;
    line = 0;
}

int32_t LexToken::GetIntValue() {
    ComputeValues();
    return intValue;
}

float LexToken::GetFloatValue() {
    ComputeValues();
    return floatValue;
}

void LexToken::ComputeValues() {
    // Only numbers have values, and TT_VALUESVALID makes the work happen once per token. A number
    // with two or more dots has subtype 0, so both values stay zero.
    if (type != TT_NUMBER || (subtype & TT_VALUESVALID))
        return;
    subtype |= TT_VALUESVALID;
    intValue = 0;
    floatValue = 0.0f;
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = first < last && *first == '-';
    // std::from_chars does not accept a leading '+', so both signs are stripped here. Example:
    // "-12" reads 12, then intValue and floatValue become -12.
    if (first < last && (*first == '+' || *first == '-'))
        ++first;   // the sign is applied below, so overflow saturates evenly
    if (subtype & TT_FLOAT) {
        double value = 0.0;
        auto result = std::from_chars(first, last, value);
        if (result.ec == std::errc::result_out_of_range)
            value = std::numeric_limits<double>::infinity();
        if (negative)
            value = -value;
        floatValue = clampToFloat(value);
        intValue = clampToInt(value);
    } else if (subtype & TT_INTEGER) {
        uint64_t value = 0;
        auto result = std::from_chars(first, last, value);
        if (result.ec == std::errc::result_out_of_range)
            value = std::numeric_limits<uint64_t>::max();
        // Going through double lets one saturation rule serve both values: "99999999999" gives
        // intValue 2147483647 and about 1e11 as float.
        double magnitude = double(value);
        intValue = clampToInt(negative ? -magnitude : magnitude);
        floatValue = clampToFloat(negative ? -magnitude : magnitude);
    }
}

// --- loading ----------------------------------------------------------------

idLexer::idLexer(uint32_t flags) : m_flags(flags) {
    // Every lexer points at the shared default arrays; no per-lexer copy is made.
    DefaultLookup& lookup = defaultLookup();
    m_firstPunctuation = lookup.first;
    m_nextPunctuation = lookup.next;
}

idLexer::idLexer(const char* buffer, int length, const char* name, uint32_t flags)
    : idLexer(flags) {
    LoadMemory(buffer, name, length);
}

idLexer::~idLexer() { FreeSource(); }

bool idLexer::LoadMemory(const char* buffer, const char* name, int length) {
    // The buffer is not copied: the lexer keeps pointers into it, so it must outlive the reads. A
    // null buffer or negative length gives an empty script that reads no tokens.
    if (m_loaded) {
        Error("idLexer::LoadMemory: another script already loaded");
        return false;
    }
    if (!buffer || length < 0)
        length = 0;
    m_name = name ? name : "";
    m_start = buffer ? buffer : "";
    m_pos = m_start;
    m_end = m_start + length;
    m_lastPos = m_pos;
    m_length = length;
    m_line = 1;
    m_lastLine = 1;
    m_loaded = true;
    return true;
}

void idLexer::FreeSource() {
    // Only the shared default lookup exists, so there is nothing to free.
    m_loaded = false;
}

// --- messages ---------------------------------------------------------------

void idLexer::Error(const char* format, ...) {
    // The flag is set even when LEXFL_NOERRORS silences the message; vsnprintf truncates overlong
    // messages to the buffer.
    m_hadError = true;
    if (m_flags & LEXFL_NOERRORS)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(m_message, sizeof m_message, format, args);
    va_end(args);
}

void idLexer::Warning(const char* format, ...) {
    // Warnings write into the same buffer as errors, so a later warning replaces an error's text.
    if (m_flags & LEXFL_NOWARNINGS)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(m_message, sizeof m_message, format, args);
    va_end(args);
}

// --- white space ------------------------------------------------------------

// At a slash: skips one comment. ended reports that the input ended inside.
bool idLexer::SkipComment(bool& ended) {
    ended = false;
    // Returns false when the slash starts no comment, leaving m_pos on it. A line comment also
    // consumes its newline and counts the line.
    if (m_pos + 1 >= m_end)
        return false;
    if (m_pos[1] == '/') {
        m_pos += 2;
        while (!AtEnd() && *m_pos != '\n')
            ++m_pos;
        if (AtEnd()) {
            ended = true;
            return true;
        }
        ++m_line;
        ++m_pos;
        return true;
    }
    if (m_pos[1] != '*')
        return false;
    m_pos += 2;
    for (;;) {
        if (AtEnd()) {
            ended = true;   // a comment that is never closed ends the input
            return true;
        }
        char c = *m_pos;
        bool hasNext = m_pos + 1 < m_end;
        if (c == '*' && hasNext && m_pos[1] == '/') {
            m_pos += 2;
            return true;
        }
        if (c == '\n')
            ++m_line;
        else if (c == '/' && hasNext && m_pos[1] == '*')
            Warning("nested comment");
        ++m_pos;
    }
}

bool idLexer::SkipWhiteSpace() {
    // True leaves m_pos on the first character of a token; false means the input ended, possibly
    // inside a comment.
    if (!m_loaded)
        return false;
    for (;;) {
        while (!AtEnd() && isWhite(*m_pos)) {
            if (*m_pos == '\n')
                ++m_line;
            ++m_pos;
        }
        if (AtEnd())
            return false;
        if (*m_pos != '/')
            return true;
        bool ended = false;
        if (!SkipComment(ended))
            return true;   // a lone slash: not white space
        if (ended)
            return false;
    }
}

// --- tokens -----------------------------------------------------------------

bool idLexer::ReadToken(LexToken& token) {
    if (!m_loaded) {
        Error("idLexer::ReadToken: no file loaded");
        return false;
    }
    // Saved before white space is skipped, so UnreadToken also restores the skipped white space
    // and line count.
    m_lastPos = m_pos;
    m_lastLine = m_line;
    token.Clear();
    if (!SkipWhiteSpace())
        return false;
    token.line = m_line;
    char c = *m_pos;
    bool digitNext = m_pos + 1 < m_end && isDigit(m_pos[1]);
    // A sign or dot starts a number only when a digit follows it; otherwise it is looked up as
    // punctuation.
    if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && digitNext))
        return ReadNumber(token);
    if (c == '"')
        return ReadString(token);
    if (isLetter(c) || c == '_')
        return ReadName(token);
    if (ReadPunctuation(token))
        return true;
    Error("unknown punctuation %c", c);
    return false;
}

bool idLexer::ReadNumber(LexToken& token) {
    const char* p = m_pos;
    if (*p == '+' || *p == '-')
        ++p;
    // The dot count sets the subtype: none is an integer, one a float, and "1.2.3" gets subtype 0
    // with no value.
    int dots = 0;
    while (p < m_end && (isDigit(*p) || *p == '.')) {
        dots += *p == '.';
        ++p;
    }
    // Only a floating-point number takes an exponent; "1e3" is 1 and "e3".
    if (dots == 1 && p < m_end && *p == 'e') {
        const char* q = p + 1;
        if (q < m_end && (*q == '+' || *q == '-'))
            ++q;
        // The exponent is taken only when digits follow, so in "1.5e" the "e" is left for the next
        // token.
        if (q < m_end && isDigit(*q)) {
            while (q < m_end && isDigit(*q))
                ++q;
            p = q;
        }
    }
    // The limit counts the whole text, sign and exponent included.
    if (p - m_pos > kMaxTokenLength) {
        Error("number longer than %d characters", kMaxTokenLength);
        return false;
    }
    token.text.assign(m_pos, p);
    token.type = TT_NUMBER;
    token.subtype = dots == 0 ? TT_INTEGER : dots == 1 ? TT_FLOAT : 0;
    m_pos = p;
    return true;
}

bool idLexer::ReadString(LexToken& token) {
    const char* p = m_pos + 1;
    // No escape sequences: a NUL byte stops the scan and ends in the missing-quote error, and on
    // that error m_pos is left where scanning stopped.
    while (p < m_end && *p != '"') {
        if (*p == '\0')
            break;
        if (*p == '\n') {
            m_pos = p;
            Error("newline inside string");
            return false;
        }
        ++p;
    }
    if (p >= m_end || *p != '"') {
        m_pos = p;
        Error("missing trailing quote");
        return false;
    }
    // On this error m_pos stays on the opening quote; subtype holds the text length.
    if (p - (m_pos + 1) > kMaxStringLength) {
        Error("string longer than %d characters", kMaxStringLength);
        return false;
    }
    token.text.assign(m_pos + 1, p);
    token.type = TT_STRING;
    token.subtype = int32_t(token.text.size());
    m_pos = p + 1;
    return true;
}

bool idLexer::ReadName(LexToken& token) {
    // With LEXFL_PATHNAMES, ". / : \" continue a name, so "textures/a.tga" is one token; without
    // it the dot becomes punctuation.
    bool paths = (m_flags & LEXFL_PATHNAMES) != 0;
    const char* p = m_pos;
    while (p < m_end) {
        char c = *p;
        bool pathChar = c == '.' || c == '/' || c == ':' || c == '\\';
        if (!(isLetter(c) || isDigit(c) || c == '_' || (paths && pathChar)))
            break;
        ++p;
    }
    if (p - m_pos > kMaxTokenLength) {
        Error("name longer than %d characters", kMaxTokenLength);
        return false;
    }
    token.text.assign(m_pos, p);
    token.type = TT_NAME;
    token.subtype = int32_t(token.text.size());
    m_pos = p;
    return true;
}

bool idLexer::ReadPunctuation(LexToken& token) {
    auto c = static_cast<unsigned char>(*m_pos);
    // Walks the entries sharing this first character; the first whose whole text fits before m_end
    // and matches wins.
    for (int i = m_firstPunctuation[c]; i >= 0; i = m_nextPunctuation[i]) {
        const char* text = kDefaultPunctuation[i].text;
        size_t length = strlen(text);
        if (size_t(m_end - m_pos) < length || memcmp(m_pos, text, length) != 0)
            continue;
        token.text.assign(text, length);
        token.type = TT_PUNCTUATION;
        token.subtype = kDefaultPunctuation[i].id;
        m_pos += length;
        return true;
    }
    return false;
}

void idLexer::UnreadToken() {
    // Steps back one token only; a second call puts back the same position again.
    m_pos = m_lastPos;
    m_line = m_lastLine;
}

bool idLexer::PeekTokenString(const char* text) {
    // Position and line are restored, but ReadToken has moved the saved previous position here, so
    // an UnreadToken after a peek no longer goes back before the earlier token.
    const char* pos = m_pos;
    int line = m_line;
    LexToken token;
    bool read = ReadToken(token);
    m_pos = pos;
    m_line = line;
    return read && text && token.text == text;
}

bool idLexer::RequireTokenString(const char* text) {
    LexToken token;
    if (!ReadToken(token)) {
        Error("couldn't find expected '%s'", text ? text : "");
        return false;
    }
    if (!text || token.text != text) {
        Error("expected '%s' but found '%s'", text ? text : "", token.text.c_str());
        return false;
    }
    return true;
}

bool idLexer::RequireName(LexToken& token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return false;
    }
    if (token.type != TT_NAME) {
        Error("expected a %s but found '%s'", "name", token.text.c_str());
        return false;
    }
    return true;
}

bool idLexer::SkipToString(const char* text) {
    LexToken token;
    while (ReadToken(token))
        if (text && token.text == text)
            return true;
    return false;
}

bool idLexer::ReadTokenSameLine(LexToken& token) {
    int previousLine = m_line;
    if (!ReadToken(token))
        return false;
    // m_line is counted while white space is skipped, so a token that starts on a later line shows
    // a larger line; it is put back and the token cleared.
    if (token.line > previousLine) {
        UnreadToken();
        token.Clear();
        return false;
    }
    return true;
}

bool idLexer::SkipLine() {
    // Reads until a token starts on a later line and puts that token back; false when the input
    // ends first.
    int startLine = m_line;
    LexToken token;
    while (ReadToken(token)) {
        if (token.line > startLine) {
            UnreadToken();
            return true;
        }
    }
    return false;
}

bool idLexer::SkipBraces(bool parseFirstBrace) {
    if (parseFirstBrace && !RequireTokenString("{"))
        return false;
    // Depth starts at 1 for the opening brace, either just required or already read by the caller;
    // unbalanced input runs to the end and returns false.
    int depth = 1;
    LexToken token;
    while (depth > 0) {
        if (!ReadToken(token))
            return false;
        if (token.type != TT_PUNCTUATION)
            continue;
        if (token.subtype == P_BRACEOPEN)
            ++depth;
        else if (token.subtype == P_BRACECLOSE)
            --depth;
    }
    return true;
}

// --- typed reads --------------------------------------------------------------

int idLexer::ReadInt() {
    LexToken token;
    if (!ReadToken(token))
        return 0;
    if (token.type != TT_NUMBER) {
        Error("expected integer value, found '%s'", token.text.c_str());
        return 0;
    }
    if (token.subtype & TT_FLOAT)
        Error("expected integer value, found '%s'", token.text.c_str());
    return token.GetIntValue();
}

bool idLexer::ReadBool() {
    LexToken token;
    if (!ReadToken(token)) {
        Error("couldn't read expected bool");
        return false;
    }
    if (token.type == TT_NAME)
        return token.text == "true";
    if (token.type == TT_NUMBER)
        return token.GetIntValue() != 0;
    Error("expected bool value but not found it");
    return false;
}

float idLexer::ReadFloat() {
    LexToken token;
    if (!ReadToken(token)) {
        Error("couldn't read expected floating point number");
        return 0.0f;
    }
    if (token.type != TT_NUMBER) {
        Error("expected float value, found '%s'", token.text.c_str());
        return 0.0f;
    }
    return token.GetFloatValue();
}

bool idLexer::ReadFloats(int count, float* values) {
    // Returns true whatever happens; failures show only through errors, and a null values reads
    // and discards count numbers.
    for (int i = 0; i < count; ++i) {
        float value = ReadFloat();
        if (values)
            values[i] = value;
    }
    return true;
}
