/*
 * Owns a FreeType library and a fixed array of named faces, each built from a content file kept
 * open until the registry is destroyed. registerFont fills the next slot only on success, face
 * looks names up linearly, and a process-wide pointer makes one registry reachable elsewhere.
 */
#include "render/fonts/TrueTypeRegistry.h"

#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/Log.h"

namespace render {
namespace {

TrueTypeRegistry* g_registry = nullptr;

// Keys keep the first kNameBytes bytes, so longer names that share them map to one face.
std::string clipName(const char* name) { return std::string(name).substr(0, TrueTypeRegistry::kNameBytes); }

}  // namespace

TrueTypeRegistry* trueTypeRegistry() { return g_registry; }
void setTrueTypeRegistry(TrueTypeRegistry* registry) { g_registry = registry; }

TrueTypeRegistry::TrueTypeRegistry() {
    FT_Library library = nullptr;
    // On failure m_library stays null and every registerFont returns false.
    if (FT_Init_FreeType(&library) == 0)
        m_library = library;
}

TrueTypeRegistry::~TrueTypeRegistry() {
    for (int i = 0; i < m_count; ++i) {
        FT_Done_Face(m_entries[i].face);
        closeContent(m_entries[i].file);
    }
    if (m_library)
        FT_Done_FreeType(m_library);
    // Clears the global pointer only while it still names this registry.
    if (g_registry == this)
        g_registry = nullptr;
}

bool TrueTypeRegistry::registerFont(const char* name) {
    if (!name || !m_library || m_count >= kMaxFaces || face(name))
        return false;
    Entry& entry = m_entries[m_count];
    std::string fileName = std::string(name) + ".ttf";
    if (!openContent(fileName.c_str(), entry.file)) {
        core::logMissingFile("font", fileName.c_str());
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_library, entry.file.data, FT_Long(entry.file.size), 0, &face) != 0) {
        fprintf(stderr, "playhead: '%s' is not a TrueType font FreeType can read\n", fileName.c_str());
        closeContent(entry.file);
        // Resets the slot so a later registration starts from an empty file.
        entry.file = ContentFile{};
        return false;
    }
    entry.name = clipName(name);
    entry.face = face;
    ++m_count;
    return true;
}

FT_FaceRec_* TrueTypeRegistry::face(const char* name) const {
    if (!name)
        return nullptr;
    std::string key = clipName(name);
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i].name == key)
            return m_entries[i].face;
    return nullptr;
}

}  // namespace render
