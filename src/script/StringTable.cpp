/*
 * Loads a UTF-16 LE string table into one process-wide map and looks keys up for display.
 * LineReader cuts the bytes into lines, loadFromMemory pairs each key line with the value line
 * after it and stores the key through keyText, and translate and find consult the map unless the
 * d_noConvertIDS CVar is set, falling back to the key itself widened to UTF-16. translateParts
 * applies translate to each '~'-separated part. load and loadFromMemory both empty the table
 * first, so each load replaces the previous contents.
 */
#include "script/StringTable.h"

#include <map>

#include "config/CVar.h"
#include "core/Text.h"
#include "script/Binding.h"

namespace {

// The value is read on each lookup, so a change to the CVar takes effect at once.
CVar* d_noConvertIDS = declareCVar("d_noConvertIDS", CVAR_BOOL, "false", 32,
                                   "show string-table keys instead of their texts");

// A function-local static exists on first use, whatever the order of static initialization.
std::map<std::string, std::u16string>& entries() {
    static std::map<std::string, std::u16string> table;
    return table;
}

// Reads UTF-16 LE lines from a byte range; a final odd byte is ignored.
class LineReader {
public:
    LineReader(const char* bytes, size_t length)
        : m_bytes(reinterpret_cast<const unsigned char*>(bytes)), m_units(bytes ? length / 2 : 0) {}

    bool atEnd() const { return m_pos >= m_units; }

    std::u16string line() {
        std::u16string text;
        while (m_pos < m_units) {
            char16_t unit = this->unit(m_pos++);
            if (unit == u'\r') {
                // A CR as the very last unit has nothing after it to skip.
                if (m_pos < m_units)
                    ++m_pos;   // normally the LF of a CR LF pair
                break;
            }
            if (unit == u'\n')
                break;
            // Past kMaxLineUnits, units are still read up to the line end but not kept.
            if (text.size() < StringTable::kMaxLineUnits)
                text.push_back(unit);   // the rest of an over-long line is dropped
        }
        return text;
    }

private:
    char16_t unit(size_t index) const {
        // Little-endian: the low byte comes first.
        return char16_t(m_bytes[2 * index] | m_bytes[2 * index + 1] << 8);
    }

    const unsigned char* m_bytes;
    size_t m_units;
    size_t m_pos = 0;
};

// Only ASCII A–Z are lowered; lookups use the key exactly as given, so a key with capitals never
// matches.
std::string keyText(const std::u16string& line) {
    std::string key = wideToAnsi(line);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

int logStrings(lua_State*) { return 0; }

const script::Functions stringTableFunctions{{"log_strings", logStrings}};

}  // namespace

void StringTable::clear() { entries().clear(); }
size_t StringTable::size() { return entries().size(); }

void StringTable::loadFromMemory(const char* bytes, size_t length) {
    clear();
    LineReader reader(bytes, length);
    // The first line is skipped whatever it holds.
    reader.line();   // byte-order mark and header
    while (!reader.atEnd()) {
        std::u16string key = reader.line();
        // An empty key line ends the table; any lines after it are ignored.
        if (key.empty())
            break;
        // A key cut off by the end of the file has no value line at all: it
        // keeps showing as itself rather than as an empty text.
        if (reader.atEnd())
            break;
        // A repeated key keeps the value of its last occurrence.
        entries()[keyText(key)] = reader.line();
    }
}

bool StringTable::load(const char* name) {
    clear();
    std::string contents;
    if (!name || !script::readFile(name, contents))
        return false;
    loadFromMemory(contents.data(), contents.size());
    return true;
}

std::u16string StringTable::translate(const char* key) {
    if (!key)
        return {};
    if (!d_noConvertIDS->value.b) {
        auto it = entries().find(key);
        if (it != entries().end())
            return it->second;
    }
    // An unknown key, or any key while the CVar is set, shows as its own text widened to UTF-16.
    return ansiToWide(key);
}

bool StringTable::find(const char* key, std::u16string& text) {
    if (!key || d_noConvertIDS->value.b)
        return false;
    auto it = entries().find(key);
    if (it == entries().end())
        return false;
    text = it->second;
    return true;
}

std::u16string StringTable::translateWide(const std::u16string& key) {
    return translate(wideToAnsi(key).c_str());
}

// Each part is translated on its own: "ids_a~ids_b" gives translate("ids_a"), then '~', then
// translate("ids_b").
std::u16string StringTable::translateParts(const char* text) {
    if (!text)
        return {};
    std::u16string result;
    std::string rest = text;
    for (;;) {
        size_t tilde = rest.find('~');
        result += translate(rest.substr(0, tilde).c_str());
        if (tilde == std::string::npos)
            return result;
        result += u'~';
        rest.erase(0, tilde + 1);
    }
}
