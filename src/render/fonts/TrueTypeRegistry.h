// The TrueType registry: up to 16 FreeType faces, each made from a ".ttf"
// content file whose bytes stay open for as long as the face lives. Text
// sprites find their faces here by name. The application root owns one.
#pragma once

#include <cstddef>
#include <string>

#include "render/Content.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace render {

class TrueTypeRegistry {
public:
    static constexpr int kMaxFaces = 16;
    static constexpr size_t kNameBytes = 32;   // names compare on their first 32 bytes

    TrueTypeRegistry();    // starts FreeType; without it every registration fails
    ~TrueTypeRegistry();   // faces, their files, the library
    TrueTypeRegistry(const TrueTypeRegistry&) = delete;
    TrueTypeRegistry& operator=(const TrueTypeRegistry&) = delete;

    // Loads "<name>.ttf" as a face. False when 16 faces exist, the name is
    // taken, the file is missing or FreeType refuses it (a message names it).
    bool registerFont(const char* name);
    FT_FaceRec_* face(const char* name) const;   // none when not registered
    FT_LibraryRec_* library() const { return m_library; }
    int count() const { return m_count; }

private:
    struct Entry {
        std::string name;          // at most kNameBytes bytes
        FT_FaceRec_* face = nullptr;
        ContentFile file;
    };
    FT_LibraryRec_* m_library = nullptr;
    Entry m_entries[kMaxFaces];
    int m_count = 0;
};

// The registry text sprites and `register_font` use (none until set).
TrueTypeRegistry* trueTypeRegistry();
void setTrueTypeRegistry(TrueTypeRegistry* registry);

}  // namespace render
