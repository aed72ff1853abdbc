/*
 * Decides from the SWF header whether the player's loader read the whole movie body, comparing the
 * declared length with the loaded count.
 */
#include "common/MovieCheck.h"

namespace tool {

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::string movieDamage(const std::vector<unsigned char>& bytes, int64_t loadedBytes) {
    if (bytes.size() < 8)
        return "shorter than an SWF header";
    const bool compressed = bytes[0] == 'C' && bytes[1] == 'W' && bytes[2] == 'S';
    const bool plain = bytes[0] == 'F' && bytes[1] == 'W' && bytes[2] == 'S';
    if (!compressed && !plain)
        return "no SWF header";
    const int64_t declared = le32(bytes.data() + 4);
    // The declared length includes the 8-byte header, which a compressed count skips: declared
    // 1000 means a 992-byte body.
    const int64_t bodyEnd = compressed ? declared - 8 : declared;
    if (loadedBytes >= bodyEnd)
        return {};
    const std::string what = compressed ? "compressed data end" : "file ends";
    return what + " after " + std::to_string(loadedBytes) + " of the " + std::to_string(bodyEnd) +
           " bytes the header declares";
}

}  // namespace tool
