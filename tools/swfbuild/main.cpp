// swfbuild command-line front end: reads a movie description (README.md)
// and writes the SWF file.
//
//   swfbuild input.txt output.swf      ("-" reads the description from stdin)
//
// Files the description names (`bitmap ID file PATH`) are found relative to
// the description's folder, or to the current folder for standard input.
#include "swfbuild/Text.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/ToolOptions.h"

namespace {

const tool::Info kInfo{"swfbuild", "usage: swfbuild DESCRIPTION.txt|- OUT.swf\n",
                       "Writes an SWF movie from a text description (\"-\" reads it from standard\n"
                       "input): shapes, pictures (PNG), sprites, buttons, text fields, ActionScript.\n"
                       "The description's commands are listed in swfbuild's README.\n"};

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv))
        return *code;
    if (argc != 3)
        return tool::usageError(kInfo);
    std::string in = argv[1];
    std::stringstream text;
    if (in == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream f(in, std::ios::binary);
        if (!f)
            return tool::failure(kInfo, "cannot read " + in);
        text << f.rdbuf();
    }
    swfbuild::Movie movie;
    std::string error;
    if (!swfbuild::buildFromText(text.str(), movie, error, in == "-" ? std::string() : folderOf(in)))
        return tool::failure(kInfo, in + ": " + error);
    if (!movie.save(argv[2]))
        return tool::failure(kInfo, movie.error());
    return 0;
}
