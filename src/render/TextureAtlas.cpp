#include "render/TextureAtlas.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "render/Content.h"

namespace render {
namespace {

// Just enough of the engine's text tokenizer for atlas lines: white space
// is every byte up to 32 and every byte from 128; // and /* */ comments;
// names, numbers, quoted strings and single punctuation characters.
class AtlasTokens {
public:
    enum Type { Name, Number, String, Punctuation, None };

    AtlasTokens(const char* text, size_t size) : m_pos(text), m_end(text + size) {}

    // False at the end of the input or on a character no token starts with.
    bool read() {
        m_savedPos = m_pos;
        m_savedLine = m_line;
        m_text.clear();
        m_type = None;
        if (!skipWhiteSpace())
            return false;
        m_tokenLine = m_line;
        char c = *m_pos;
        if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && m_pos + 1 < m_end && isDigit(m_pos[1])))
            return readNumber();
        if (c == '"')
            return readString();
        if (isAlpha(c) || c == '_')
            return readName();
        if (strchr(".,;:?(){}[]\\", c) && c != 0) {
            m_text.assign(1, c);
            m_type = Punctuation;
            ++m_pos;
            return true;
        }
        return false;
    }
    void unread() {
        m_pos = m_savedPos;
        m_line = m_savedLine;
    }
    int readInt() {
        if (!read() || m_type != Number)
            return 0;
        return m_isFloat ? int(strtod(m_text.c_str(), nullptr)) : int(strtol(m_text.c_str(), nullptr, 10));
    }
    bool skipLine() {
        int line = m_tokenLine;
        while (read()) {
            if (m_tokenLine > line) {
                unread();
                return true;
            }
        }
        return false;
    }
    Type type() const { return m_type; }
    const std::string& text() const { return m_text; }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool atEnd() const { return m_pos >= m_end || *m_pos == 0; }

    bool skipWhiteSpace() {
        for (;;) {
            while (!atEnd() && static_cast<signed char>(*m_pos) <= 32) {
                if (*m_pos == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (atEnd())
                return false;
            if (*m_pos == '/' && m_pos + 1 < m_end && m_pos[1] == '/') {
                while (!atEnd() && *m_pos != '\n')
                    ++m_pos;
                continue;
            }
            if (*m_pos == '/' && m_pos + 1 < m_end && m_pos[1] == '*') {
                m_pos += 2;
                while (!atEnd() && !(*m_pos == '*' && m_pos + 1 < m_end && m_pos[1] == '/')) {
                    if (*m_pos == '\n')
                        ++m_line;
                    ++m_pos;
                }
                if (atEnd())
                    return false;
                m_pos += 2;
                continue;
            }
            return true;
        }
    }
    bool readNumber() {
        int dots = 0;
        m_text.push_back(*m_pos++);
        while (!atEnd() && (isDigit(*m_pos) || *m_pos == '.') && m_text.size() < 255) {
            dots += *m_pos == '.';
            m_text.push_back(*m_pos++);
        }
        dots += m_text[0] == '.';
        m_isFloat = dots == 1;
        m_type = Number;
        if (dots > 1)
            m_text.assign(1, '0');
        return true;
    }
    bool readString() {
        ++m_pos;
        while (!atEnd() && *m_pos != '"') {
            if (*m_pos == '\n')
                return false;
            m_text.push_back(*m_pos++);
        }
        if (atEnd())
            return false;
        ++m_pos;
        m_type = String;
        return true;
    }
    bool readName() {
        while (!atEnd() && m_text.size() < 255) {
            char c = *m_pos;
            if (!(isAlpha(c) || isDigit(c) || c == '_' || c == '.' || c == '/' || c == ':' || c == '\\'))
                break;
            m_text.push_back(c);
            ++m_pos;
        }
        m_type = Name;
        return true;
    }

    const char* m_pos;
    const char* m_end;
    const char* m_savedPos = nullptr;
    int m_line = 1;
    int m_savedLine = 1;
    int m_tokenLine = 1;
    bool m_isFloat = false;
    Type m_type = None;
    std::string m_text;
};

std::vector<AtlasEntry> g_index;

void copyField(char (&field)[100], const std::string& text) {
    size_t n = text.size() < sizeof field - 1 ? text.size() : sizeof field - 1;
    memcpy(field, text.data(), n);
    field[n] = 0;
}

// "textures\rooms\hall.tai" -> "hall.dds"
std::string textureFileFor(const char* fileName) {
    std::string base = fileName ? fileName : "";
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    base.append(".dds");
    return base;
}

void buildIndex() {
    listContent(".tai", [](const char* name) {
        ContentFile file;
        if (!openContent(name, file))
            return;
        parseAtlasIndex(name, reinterpret_cast<const char*>(file.data), file.size, g_index);
        closeContent(file);
    });
}

}  // namespace

void parseAtlasIndex(const char* fileName, const char* text, size_t size, std::vector<AtlasEntry>& out) {
    if (!text)
        return;
    std::string textureFile = textureFileFor(fileName);
    AtlasTokens tokens(text, size);
    while (tokens.read() && tokens.type() == AtlasTokens::Name) {
        AtlasEntry entry;
        copyField(entry.entryName, tokens.text());
        copyField(entry.textureFile, textureFile);
        entry.width = uint32_t(tokens.readInt());
        entry.height = uint32_t(tokens.readInt());
        tokens.skipLine();
        out.push_back(entry);
    }
}

const AtlasEntry* findAtlasEntry(const char* name) {
    if (!name)
        return nullptr;
    if (g_index.empty())
        buildIndex();
    for (const AtlasEntry& entry : g_index)
        if (strcmp(entry.entryName, name) == 0)
            return &entry;
    return nullptr;
}

void resetAtlasIndex() { g_index.clear(); }

}  // namespace render
