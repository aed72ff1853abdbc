// ddsmake: turns a PNG picture into a DDS texture the engine loads.
//
//   ddsmake IN.png OUT.dds [--format auto|bgra|dxt1|dxt3|dxt5]
//
// auto (the default) chooses by the picture's alpha (DdsWrite.h says how).
#include <cstdio>
#include <fstream>
#include <string>

#include "common/PngPicture.h"
#include "common/ToolOptions.h"
#include "ddsmake/DdsWrite.h"

namespace {

// Name, usage line and help text passed to every tool:: call below. The help's byte rates follow
// from 8 bytes per 16 pixels for DXT1 and 16 for DXT3 and DXT5.
const tool::Info kInfo{
    "ddsmake", "usage: ddsmake IN.png OUT.dds [--format auto|bgra|dxt1|dxt3|dxt5]\n",
    "Writes a PNG picture as a DDS texture for the engine (textures, sprites,\n"
    "cursors, fonts).\n"
    "\n"
    "  --format auto   (default) by the picture's alpha: DXT1 when every pixel is\n"
    "                  opaque, or only fully transparent or opaque; DXT5 for any\n"
    "                  other alpha (soft edges, gradients)\n"
    "  --format bgra   uncompressed 32-bit pixels, exactly the picture (4 bytes a\n"
    "                  pixel, against 0.5 for DXT1 and 1 for DXT3 and DXT5)\n"
    "  --format dxt1   4 x 4 blocks of two colours and their blends; alpha below\n"
    "                  128 becomes transparent, the rest opaque\n"
    "  --format dxt3   DXT1's colours with 16 steps of alpha per pixel\n"
    "  --format dxt5   DXT1's colours with alpha blended between two values per\n"
    "                  block\n"};

// The one option main accepts, declared for tool::handleOptions.
const tool::Option kOptions[] = {{"--format", 1}};

// Sets automatic on every call, so the last --format given wins. A known name puts its format in
// format, and "auto" leaves format alone. An unknown name such as "png" matches no name and
// differs from formatName(format), so the call returns false.
bool parseFormat(const std::string& name, bool& automatic, ddsmake::Format& format) {
    automatic = name == "auto";
    for (ddsmake::Format f : {ddsmake::Format::Bgra, ddsmake::Format::Dxt1, ddsmake::Format::Dxt3,
                              ddsmake::Format::Dxt5})
        if (name == ddsmake::formatName(f))
            format = f;
    return automatic || name == ddsmake::formatName(format);
}

// The stream state is sticky, so testing it after close reports a failed open, write or close
// alike.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv, kOptions))
        return *code;
    std::vector<std::string> files;
    bool automatic = true;
    // This value counts only when a --format other than auto is given; otherwise chooseFormat
    // replaces it.
    ddsmake::Format format = ddsmake::Format::Dxt1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--format") {
            if (i + 1 >= argc || !parseFormat(argv[++i], automatic, format))
                return tool::usageError(kInfo, "--format takes auto, bgra, dxt1, dxt3 or dxt5");
        } else {
            files.push_back(argument);
        }
    }
    // Every argument that is not --format or its value counts as a file, and there must be exactly
    // IN and OUT.
    if (files.size() != 2)
        return tool::usageError(kInfo);
    tool::RgbaPicture picture;
    std::string error;
    if (!tool::readPng(files[0], picture, error))
        return tool::failure(kInfo, error);
    if (automatic)
        format = ddsmake::chooseFormat(picture.rgba.data(), size_t(picture.width) * picture.height);
    const std::vector<uint8_t> dds = ddsmake::encodeDds(picture.rgba.data(), picture.width, picture.height, format);
    if (!writeFile(files[1], dds))
        return tool::failure(kInfo, "cannot write " + files[1]);
    std::printf("ddsmake: %s: %u x %u, %s, %zu bytes\n", files[1].c_str(), picture.width, picture.height,
                ddsmake::formatName(format), dds.size());
    return 0;
}
