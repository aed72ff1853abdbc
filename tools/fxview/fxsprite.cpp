// fxsprite: writes a particle sprite as an uncompressed 32-bit DDS file: a
// white disc whose alpha falls off smoothly from the centre to the edge.
// The demo's effects use it, so no binary image is kept in the tree.
//
//   fxsprite OUT.dds [SIZE]      SIZE in pixels, 4..256, 32 by default
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ToolOptions.h"
#include "ddsmake/DdsWrite.h"

namespace {

const tool::Info kInfo{"fxsprite", "usage: fxsprite OUT.dds [SIZE]\n",
                       "Writes the soft white disc particle sprite as an uncompressed DDS file,\n"
                       "SIZE x SIZE pixels (4..256, 32 by default).\n"};

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv))
        return *code;
    if (argc < 2 || argc > 3)
        return tool::usageError(kInfo);
    int size = argc == 3 ? std::atoi(argv[2]) : 32;
    if (size < 4 || size > 256)
        return tool::usageError(kInfo, "SIZE must be 4..256");
    std::vector<uint8_t> out = ddsmake::ddsHeader(uint32_t(size), uint32_t(size), ddsmake::Format::Bgra);
    const float centre = (size - 1) / 2.0f, radius = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - centre, y - centre) / radius;
            float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * (3.0f - 2.0f * (1.0f - d)) ;
            out.insert(out.end(), {255, 255, 255, uint8_t(std::lround(std::fmin(a, 1.0f) * 255.0f))});
        }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
        return tool::failure(kInfo, std::string("cannot write ") + argv[1]);
    return 0;
}
