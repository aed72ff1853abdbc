/*
 * Looks up atlas records by image name. On its first call, findAtlasEntry fills a static index by
 * listing every ".tai" content file and running parseAtlasIndex on each, and then scans the index
 * linearly. resetAtlasIndex empties it so that the next lookup builds it again. If no file yields
 * a record, the index stays empty and every lookup lists the content again. Returned pointers
 * point into the index vector and become invalid after a reset or rebuild.
 */
#include "render/TextureAtlas.h"

#include <cstring>
#include <string>

#include "lexer/Lexer.h"
#include "render/Content.h"

namespace render {
namespace {

std::vector<AtlasEntry> g_index;

// Copies at most 99 characters and always terminates.
void copyField(char (&field)[100], const std::string& text) {
    size_t n = text.size() < sizeof field - 1 ? text.size() : sizeof field - 1;
    memcpy(field, text.data(), n);
    field[n] = 0;
}

// "textures\rooms\hall.tai" -> "hall.dds"
std::string textureFileFor(const char* fileName) { return contentBaseName(fileName) + ".dds"; }

void buildIndex() {
    listContent(".tai", [](const char* name) {
        ContentFile file;
        if (!openContent(name, file))
            return;
        // A file that cannot be opened is skipped. Records of all files are appended in listing
        // order, so on duplicate names the file listed first wins.
        parseAtlasIndex(name, reinterpret_cast<const char*>(file.data), file.size, g_index);
        closeContent(file);
    });
}

}  // namespace

void parseAtlasIndex(const char* fileName, const char* text, size_t size, std::vector<AtlasEntry>& out) {
    if (!text)
        return;
    std::string textureFile = textureFileFor(fileName);
    idLexer lexer(text, int(size), fileName ? fileName : "", LEXFL_NOERRORS | LEXFL_NOWARNINGS | LEXFL_PATHNAMES);
    LexToken token;
    // Each record takes a name token and two integers cast to uint32_t, and the rest of its line
    // is skipped. The loop ends at the end of the text or at the first token that is not a name.
    while (lexer.ReadToken(token) && token.type == TT_NAME) {
        AtlasEntry entry;
        copyField(entry.entryName, token.text);
        copyField(entry.textureFile, textureFile);
        entry.width = uint32_t(lexer.ReadInt());
        entry.height = uint32_t(lexer.ReadInt());
        lexer.SkipLine();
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
