// fxsprite: writes a particle sprite as an uncompressed 32-bit DDS file: a
// white disc whose alpha falls off smoothly from the centre to the edge.
// The demo's effects use it, so no binary image is kept in the tree.
//
//   fxsprite OUT.dds [SIZE]      SIZE in pixels, 4..256, 32 by default
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fxsprite OUT.dds [SIZE]\n");
        return 2;
    }
    int size = argc == 3 ? std::atoi(argv[2]) : 32;
    if (size < 4 || size > 256) {
        std::fprintf(stderr, "fxsprite: SIZE must be 4..256\n");
        return 2;
    }
    std::vector<uint8_t> out(128, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    uint8_t* h = out.data() + 4;
    putLe32(h + 0, 124);                          // header size
    putLe32(h + 8, uint32_t(size));               // height
    putLe32(h + 12, uint32_t(size));              // width
    putLe32(h + 16, uint32_t(size * size * 4));   // image bytes
    putLe32(h + 72, 32);                          // pixel format size
    putLe32(h + 84, 32);                          // bits per pixel, BGRA
    const float centre = (size - 1) / 2.0f, radius = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - centre, y - centre) / radius;
            float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * (3.0f - 2.0f * (1.0f - d)) ;
            out.insert(out.end(), {255, 255, 255, uint8_t(std::lround(std::fmin(a, 1.0f) * 255.0f))});
        }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "fxsprite: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
