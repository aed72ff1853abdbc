// Text lexer: splits text held in memory into names, numbers, quoted
// strings and single punctuation characters, skipping white space and
// comments and counting lines. Every text format of the engine is read with
// it (configuration, texture atlases, fonts, effects). It reads the caller's
// buffer in place and never owns or copies it.
//
//   white space   every byte that is <= 32 as a signed char, so control
//                 characters and all bytes 128..255 separate tokens;
//                 a zero byte or the buffer's end ends the input
//   comments      // to the end of the line, /* ... */ (not nested)
//   names         letter or '_', then letters, digits, '_'
//                 (with LEXFL_PATHNAMES also '.', '/', ':', '\')
//   numbers       optional sign, digits and dots; one dot makes a float,
//                 which may take a lowercase 'e' exponent
//   strings       "..." on one line, no escapes, the quotes dropped
//   punctuation   . , ; : ? ( ) { } [ ] \  ; any other character is an error
//
// Errors set the error flag and make the operation fail; the lexer never
// stops by itself. Names and numbers hold at most 255 characters, strings
// 511: longer ones are errors.
#pragma once

#include <cstdint>
#include <string>

enum LexTokenType : int32_t {
    TT_NAME = 0,
    TT_NUMBER = 1,
    TT_STRING = 2,
    TT_PUNCTUATION = 3,
    TT_NONE = 4,   // never filled
};

// Bits of a number token's subtype.
enum : int32_t {
    TT_INTEGER = 1,
    TT_FLOAT = 2,
    TT_VALUESVALID = 4,
};

// Option bits of the lexer.
enum : uint32_t {
    LEXFL_NOERRORS = 1,      // errors are not formatted
    LEXFL_NOWARNINGS = 2,    // warnings are not formatted
    LEXFL_PATHNAMES = 16,    // names may contain '.', '/', ':' and '\'
};

// Punctuation ids of the default table.
enum : int32_t {
    P_DOT = 1, P_COMMA = 2, P_SEMICOLON = 3, P_COLON = 4, P_QUESTION = 5,
    P_PARENOPEN = 6, P_PARENCLOSE = 7, P_BRACEOPEN = 8, P_BRACECLOSE = 9,
    P_SQBRACKETOPEN = 10, P_SQBRACKETCLOSE = 11, P_BACKSLASH = 12,
};

struct LexToken {
    std::string text;
    int32_t type = TT_NONE;
    int32_t subtype = 0;   // numbers: TT_* bits; names/strings: length; punctuation: id
    int32_t intValue = 0;
    float floatValue = 0.0f;
    int line = 0;          // line the token starts on

    // Values of a number token, computed on first use; 0 for other tokens.
    int32_t GetIntValue();
    float GetFloatValue();
    void Clear();

private:
    void ComputeValues();
};

class idLexer {
public:
    static constexpr int kMaxTokenLength = 255;
    static constexpr int kMaxStringLength = 511;

    explicit idLexer(uint32_t flags = 0);
    idLexer(const char* buffer, int length, const char* name, uint32_t flags = 0);
    ~idLexer();
    idLexer(const idLexer&) = delete;
    idLexer& operator=(const idLexer&) = delete;

    bool LoadMemory(const char* buffer, const char* name, int length);
    void FreeSource();

    bool  ReadToken(LexToken& token);
    void  UnreadToken();
    bool  SkipWhiteSpace();
    bool  PeekTokenString(const char* text);
    bool  RequireTokenString(const char* text);
    bool  RequireName(LexToken& token);
    bool  SkipToString(const char* text);
    bool  ReadTokenSameLine(LexToken& token);
    bool  SkipLine();
    bool  SkipBraces(bool parseFirstBrace);
    int   ReadInt();
    bool  ReadBool();
    float ReadFloat();
    bool  ReadFloats(int count, float* values);

    bool        IsLoaded() const { return m_loaded; }
    bool        HadError() const { return m_hadError; }
    int         GetLine() const { return m_line; }
    uint32_t    GetFlags() const { return m_flags; }
    void        SetFlags(uint32_t flags) { m_flags = flags; }
    const char* GetSourceName() const { return m_name.c_str(); }
    // The last formatted error or warning (empty when none, or suppressed).
    const char* GetLastMessage() const { return m_message; }
    // Whether unread input is left (white space and comments included).
    bool        HasInput() const { return m_loaded && m_pos < m_end && *m_pos != '\0'; }

    void Error(const char* format, ...);
    void Warning(const char* format, ...);

private:
    bool AtEnd() const { return m_pos >= m_end || *m_pos == '\0'; }
    bool SkipComment(bool& ended);
    bool ReadNumber(LexToken& token);
    bool ReadString(LexToken& token);
    bool ReadName(LexToken& token);
    bool ReadPunctuation(LexToken& token);

    bool m_loaded = false;
    std::string m_name;
    const char* m_start = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_lastPos = nullptr;
    int m_length = 0;
    int m_line = 1;
    int m_lastLine = 1;
    uint32_t m_flags = 0;
    bool m_hadError = false;
    char m_message[512] = {};

    // Lookup of the (shared, default) punctuation table.
    const int* m_firstPunctuation = nullptr;   // first character -> first candidate, -1 none
    const int* m_nextPunctuation = nullptr;    // candidate -> next candidate, -1 ends the chain
};
