// fontmake: a bitmap font for the engine from a TrueType file.
//   fontmake FACE.ttf OUT [--size PX] [--padding N] [--width W]
//            [--range A-B]... [--chars TEXT] [--chars-file FILE]
// writes OUT.font and OUT.dds (the ".font" names OUT.dds without folders).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "FontMaker.h"
#include "common/ToolOptions.h"

namespace {

// Text for tool::handleOptions and the error helpers; main adds the default range named here.
const tool::Info kInfo{"fontmake",
                       "usage: fontmake FACE.ttf OUT [--size PX] [--padding N] [--width W]\n"
                       "                [--range A-B]... [--chars TEXT] [--chars-file FILE]\n",
                       "Writes the bitmap font OUT.font and its texture OUT.dds from a TrueType\n"
                       "face; without --range or --chars the characters 32-126.\n"};

const tool::Option kOptions[] = {{"--size", 1},  {"--padding", 1}, {"--width", 1},
                                 {"--range", 1}, {"--chars", 1},   {"--chars-file", 1}};

// Reads the whole file in binary; returns false only when the file cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// fclose is checked too, because buffered data may fail to reach the file only at that point.
bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

// Decimal only, and the whole text must be a number. The ±100000 bound keeps the cast to int
// exact, while makeFont checks the real ranges.
bool readInt(const char* text, int& value) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (!*text || *end || v < -100000 || v > 100000)
        return false;
    value = int(v);
    return true;
}

int fail(const std::string& message) { return tool::failure(kInfo, message); }

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv, kOptions))
        return *code;
    // FACE and OUT must come first and must not look like options; everything after them is read
    // as flag and value pairs.
    if (argc < 3 || tool::isOption(argv[1]) || tool::isOption(argv[2]))
        return tool::usageError(kInfo);
    fontmake::Options options;
    const std::string facePath = argv[1], out = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string flag = argv[i];
        // Every flag takes the next argument as its value, so a flag given last with nothing after
        // it is an error.
        if (i + 1 >= argc)
            return tool::usageError(kInfo, flag + " needs a value");
        const char* value = argv[++i];
        bool ok = true;
        if (flag == "--size")
            ok = readInt(value, options.pixelSize);
        else if (flag == "--padding")
            ok = readInt(value, options.padding);
        else if (flag == "--width")
            ok = readInt(value, options.textureWidth);
        else if (flag == "--range")
            ok = fontmake::addRange(value, options.codes);
        else if (flag == "--chars")
            fontmake::addCharacters(value, options.codes);
        else if (flag == "--chars-file") {
            // A failed read leaves text empty, so nothing is added, and ok reports the error
            // below.
            std::string text;
            ok = readFile(value, text);
            fontmake::addCharacters(text, options.codes);
        } else
            return tool::usageError(kInfo, "unexpected " + flag);
        if (!ok)
            return tool::usageError(kInfo, "bad option " + flag + " " + value);
    }
    // The default applies whenever no option added a character, including a --chars with empty
    // text.
    if (options.codes.empty())
        fontmake::addRange("32-126", options.codes);
    // Ranges and characters may repeat or overlap, and Options expects the codes sorted and
    // unique.
    fontmake::sortUnique(options.codes);
    std::string face;
    if (!readFile(facePath, face))
        return fail("cannot read " + facePath);
    options.ttf.assign(face.begin(), face.end());
    const size_t slash = out.find_last_of("/\\");
    // The .font names its texture without folders: an OUT of "fonts/ui/big" gives "big.dds".
    options.textureFile = (slash == std::string::npos ? out : out.substr(slash + 1)) + ".dds";
    fontmake::Result result;
    std::string error;
    if (!fontmake::makeFont(options, result, error))
        return fail(facePath + ": " + error);
    if (!writeFile(out + ".font", result.fontText.data(), result.fontText.size()) ||
        !writeFile(out + ".dds", result.dds.data(), result.dds.size()))
        return fail("cannot write " + out + ".font / .dds");
    printf("fontmake: %s.font: %d glyphs in a %d x %d texture", out.c_str(), result.glyphCount,
           result.textureWidth, result.textureHeight);
    // missing holds the codes the face lacks; they are counted here but not listed.
    if (!result.missing.empty())
        printf(", %zu characters missing from the face", result.missing.size());
    printf("\n");
    return 0;
}
