// Record naming: the table key and the variant tags of a path.
#include "vfs/VFS.h"

#include <cstring>

namespace VFS {

uint32_t parseTags(const char* text, char slots[kMaxTags][kTagSize]) {
    if (!text || !*text)
        return 0;
    uint32_t count = 0;
    const char* partStart = text;
    for (const char* p = text; *p && count < kMaxTags; ++p) {
        // The last character always belongs to the last part, even a '.'.
        bool last = p[1] == '\0';
        if (*p != '.' && !last)
            continue;
        size_t length = last ? size_t(p + 1 - partStart) : size_t(p - partStart);
        size_t limit = last ? 9 : 8;
        if (length <= limit) {   // longer parts are dropped, not counted
            memcpy(slots[count], partStart, length);
            slots[count][length] = '\0';
            ++count;
        }
        partStart = p + 1;
    }
    return count;
}

namespace {

// Moves the extension (the last parsed part) over the text after the first
// dot of the name and returns the number of real tags.
uint32_t splitTags(char* name, char tags[kMaxTags][kTagSize]) {
    char* dot = strchr(name, '.');
    if (!dot)
        return 0;
    uint32_t parts = parseTags(dot + 1, tags);
    if (parts < 2)
        return 0;
    // The extension is at most 9 bytes, shorter than what it replaces.
    strcpy(dot + 1, tags[parts - 1]);
    memset(tags[parts - 1], 0, kTagSize);
    return parts - 1;
}

uint32_t countMatches(const char tags[kMaxTags][kTagSize], uint32_t tagCount) {
    uint32_t matched = 0;
    for (uint32_t t = 0; t < tagCount; ++t)
        for (uint32_t slot = 0; slot < kMaxTags; ++slot)
            if (strcmp(activeTag(slot), tags[t]) == 0)
                ++matched;
    return matched;
}

}  // namespace

bool File::initFromPath(const char* sourcePath) {
    tagCount = 0;
    matchedTags = 0;
    memset(tags, 0, sizeof tags);
    path[0] = '\0';
    name[0] = '\0';
    if (!sourcePath || !*sourcePath)
        return true;
    size_t length = strlen(sourcePath);
    if (length >= sizeof path)
        return false;
    for (size_t i = 0; i <= length; ++i)
        path[i] = sourcePath[i] == '/' ? '\\' : sourcePath[i];

    const char* slash = strrchr(path, '\\');
    const char* base = slash ? slash + 1 : nullptr;
    if (base && *base) {
        if (strlen(base) >= sizeof name) {
            path[0] = '\0';
            return false;
        }
        strcpy(name, base);
        tagCount = splitTags(name, tags);
        matchedTags = countMatches(tags, tagCount);
    }
    if (!name[0]) {
        // No directory part: the whole path is the key and carries no tags.
        if (length >= sizeof name) {
            path[0] = '\0';
            return false;
        }
        strcpy(name, path);
    }
    return true;
}

}  // namespace VFS
