// Fuzz target: any text given to the description reader builds a movie or
// reports an error, and the written movie is well-formed.
#include "SwfReader.h"
#include "swfbuild/Text.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    swfbuild::Movie movie;
    std::string error;
    if (!swfbuild::buildFromText(text, movie, error)) return 0;
    swfcheck::ParsedMovie parsed = swfcheck::parseMovie(movie.bytes());
    // Raw tags may be malformed on purpose; everything else must walk cleanly.
    if (text.find("raw") == std::string_view::npos && !parsed.error.empty()) std::abort();
    return 0;
}
