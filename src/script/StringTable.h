// The string table: keys written in movies and scripts ("ids_...") mapped
// to the localized UTF-16 texts of "strings.st".
//
// File layout: UTF-16 LE; the first line (byte-order mark, header) is
// skipped; then key line, value line, key line, ... until an empty key line
// or the end. Lines end at CR (the unit after it is skipped) or LF. Keys
// are stored in the ANSI code page with ASCII letters lowercased; lookups
// are exact. With the CVar d_noConvertIDS set, every key shows as itself.
#pragma once

#include <cstddef>
#include <string>

class StringTable {
public:
    static constexpr size_t kMaxLineUnits = 999;   // longer lines are cut

    // Empties the table and reads the named file (script::readFile, the
    // VFS by default). false when the name is absent or the file is missing.
    static bool load(const char* name);
    // The same from bytes already in memory.
    static void loadFromMemory(const char* bytes, size_t length);
    static void clear();
    static size_t size();

    static std::u16string translate(const char* key);
    // The entry of key (honouring d_noConvertIDS); false when there is none.
    static bool find(const char* key, std::u16string& text);
    static std::u16string translateWide(const std::u16string& key);
    static std::u16string translateParts(const char* text);   // "a~b": parts translated, '~' kept
};
