// swfbuild command-line front end: reads a movie description (README.md)
// and writes the SWF file.
//
//   swfbuild input.txt output.swf      ("-" reads the description from stdin)
#include "swfbuild/Text.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: swfbuild <description.txt|-> <output.swf>\n");
        return 2;
    }
    std::string in = argv[1];
    std::stringstream text;
    if (in == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream f(in, std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "swfbuild: cannot read %s\n", in.c_str());
            return 1;
        }
        text << f.rdbuf();
    }
    swfbuild::Movie movie;
    std::string error;
    if (!swfbuild::buildFromText(text.str(), movie, error)) {
        std::fprintf(stderr, "swfbuild: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (!movie.save(argv[2])) {
        std::fprintf(stderr, "swfbuild: %s\n", movie.error().c_str());
        return 1;
    }
    return 0;
}
