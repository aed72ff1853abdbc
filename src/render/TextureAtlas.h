// The texture atlas index: ".tai" files map image names to the DDS file that
// holds them and the size the image was laid out at.
//
// A ".tai" file is a list of lines "name width height ..." (anything after
// the two integers is ignored). Names may contain '.', '/', ':' and '\'.
// Every record of a file points at the file's base name + ".dds".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct AtlasEntry {
    char entryName[100] = {};
    char textureFile[100] = {};
    uint32_t width = 0;
    uint32_t height = 0;
};

// Appends the records of one ".tai" file held in memory; parsing stops at
// the first line that does not start with a name.
void parseAtlasIndex(const char* fileName, const char* text, size_t size,
                     std::vector<AtlasEntry>& out);

// The first record named name; the index is built from every ".tai" file on
// the first call and kept until exit.
const AtlasEntry* findAtlasEntry(const char* name);

// Drops the index so that the next lookup builds it again (tests).
void resetAtlasIndex();

}  // namespace render
