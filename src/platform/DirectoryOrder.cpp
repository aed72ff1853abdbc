// The order directory listings are handed out in, the same on every host.
#include "platform/Files.h"

#include <cstring>

namespace platform {

namespace {
unsigned char upperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
}  // namespace

bool listsBefore(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (; *p || *q; ++p, ++q) {
        unsigned char x = upperAscii(*p), y = upperAscii(*q);
        if (x != y)
            return x < y;
    }
    // The same name but for case (only a case-sensitive host has both).
    return strcmp(a, b) < 0;
}

}  // namespace platform
