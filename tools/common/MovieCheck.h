// Whether an SWF file the player loaded was whole: the player reads what it
// can of a damaged movie and plays that, silently, as a game must; a tool
// that checks content reports it instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

// What is wrong with the SWF file `bytes` once the player's loader stopped
// after `loadedBytes` bytes of the movie's body (the movie definition's
// loaded-bytes count: positions after the 8-byte file header for a
// compressed file, from the file's start otherwise); empty when nothing is.
// The loader stops early when the data run out before the length the
// header declares: a cut file, or compressed data that do not inflate.
std::string movieDamage(const std::vector<unsigned char>& bytes, int64_t loadedBytes);

}  // namespace tool
