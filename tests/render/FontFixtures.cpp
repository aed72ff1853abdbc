/*
 * Builds the fixtures used by the font tests. fontText writes a .font description, and whiteDds
 * asks the image fixtures for a solid white DDS. Three callbacks serve the files() map as a
 * content source once installMemoryContent is called. removeMemoryContent resets the source and
 * then empties the map. dejavu reads a TrueType face from the system font directory.
 */
#include "FontFixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "ImageFixtures.h"
#include "render/Content.h"

namespace fontfix {
namespace {

// The ContentFile points straight into the map's bytes. It stays valid only while that map entry
// is unchanged, which is why closeMemory has nothing to release.
bool openMemory(const char* name, render::ContentFile& file) {
    auto it = files().find(name);
    if (it == files().end())
        return false;
    file.data = it->second.data();
    file.size = it->second.size();
    return true;
}

void closeMemory(render::ContentFile&) {}

// Matches names by suffix and skips names shorter than the extension. Visits follow the map's
// sorted key order.
void listMemory(const char* extension, const std::function<void(const char*)>& visit) {
    const size_t n = strlen(extension);
    for (auto& [name, bytes] : files())
        if (name.size() >= n && name.compare(name.size() - n, n, extension) == 0)
            visit(name.c_str());
}

}  // namespace

std::string fontText(const char* texture, int textureWidth, int textureHeight, int fontHeight,
                     const std::vector<GlyphRow>& glyphs) {
    // The font name and texture are quoted. Each glyph is written as eight numbers followed by
    // spaces, all after the symbols line.
    std::string text = "font \"test font\"\ntexture \"" + std::string(texture) + "\"\ntexture_size " +
                       std::to_string(textureWidth) + " " + std::to_string(textureHeight) + "\nfont_height " +
                       std::to_string(fontHeight) + "\nsymbols\n";
    for (const GlyphRow& g : glyphs)
        for (int v : {int(g.code), g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.advance})
            text += std::to_string(v) + " ";
    return text;
}

std::vector<uint8_t> whiteDds(int width, int height) {
    return fixtures::solidDds(fixtures::DdsKind::Bgra32, uint32_t(width), uint32_t(height),
                              fixtures::Colour{255, 255, 255, 255});
}

std::map<std::string, std::vector<uint8_t>>& files() {
    static std::map<std::string, std::vector<uint8_t>> map;
    return map;
}

void installMemoryContent() {
    render::ContentSource source;
    source.open = openMemory;
    source.close = closeMemory;
    source.list = listMemory;
    render::setContentSource(source);
}

void removeMemoryContent() {
    render::setContentSource(render::ContentSource{});
    files().clear();
}

// Returns an empty vector when the file cannot be opened; callers use that to skip.
std::vector<uint8_t> dejavu(const char* face) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + face + ".ttf", std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fontfix
