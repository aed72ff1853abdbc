// Where textures and atlas indexes read their bytes from: the VFS by bare
// file name. Tests and tools may put another source in its place (an
// in-memory file set), so that the loaders run without mounted content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace render {

// One opened file: its whole contents, valid until closeContent.
struct ContentFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    void* handle = nullptr;   // the source's own record
};

struct ContentSource {
    bool (*open)(const char* name, ContentFile& file) = nullptr;   // false: no such file
    void (*close)(ContentFile& file) = nullptr;
    // Calls visit with the name of every file whose name ends in extension
    // (".tai"), in the source's order.
    void (*list)(const char* extension, const std::function<void(const char*)>& visit) = nullptr;
};

bool openContent(const char* name, ContentFile& file);
void closeContent(ContentFile& file);
void listContent(const char* extension, const std::function<void(const char*)>& visit);

// Replaces the source (all none: back to the VFS).
void setContentSource(const ContentSource& source);

// A content name without its folders and its extension:
// "textures\rooms\hall.tai" -> "hall".
std::string contentBaseName(const char* fileName);

}  // namespace render
