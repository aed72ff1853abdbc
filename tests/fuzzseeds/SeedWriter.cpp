// Writes the seed corpora of the fuzz targets, one folder per target below
// the output folder (seeds/fuzz_<name>/), from readable sources: the demo
// game's descriptions, effects and scripts, the movie descriptions beside
// this file, and files made here with the project's own writers (swfbuild,
// oggsynth, fontmake, the save-file writer and the image fixtures). A
// fuzzer that starts from real files of every kind reaches past the first
// header check within its short run.
//
//   fuzzseeds OUT DEMO_DIR SEED_SOURCES FACE.ttf [CLIP.ogv]
//
// OUT/package/ receives the files the build then packs with `pak` into
// OUT/fuzz_package/. A missing clip (no ffmpeg) leaves the Theora target
// with its built-in clip only.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oggsynth/Synth.h"
#include "render/ImageFixtures.h"
#include "script/Lua.h"
#include "script/Persist.h"
#include "FontMaker.h"
#include "swfbuild/Text.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

fs::path g_out;
bool g_failed = false;

void fail(const std::string& what) {
    fprintf(stderr, "fuzzseeds: %s\n", what.c_str());
    g_failed = true;
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = g_out / ("fuzz_" + target);
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        fail("cannot write " + (dir / name).string());
}

void writeSeed(const std::string& target, const std::string& name, const std::string& text) {
    writeSeed(target, name, Bytes(text.begin(), text.end()));
}

Bytes withPrefix(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// --- movies and the script code inside them ------------------------------------------

Bytes buildMovie(const fs::path& description, bool compressed) {
    const Bytes text = readFile(description);
    swfbuild::Movie movie;
    std::string error;
    if (!swfbuild::buildFromText(std::string(text.begin(), text.end()), movie, error)) {
        fail(description.string() + ": " + error);
        return {};
    }
    movie.compressed(compressed);
    return movie.bytes();
}

uint32_t littleEndian(const Bytes& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count && at + size_t(i) < b.size(); ++i)
        v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

struct ScriptBlocks {
    std::vector<Bytes> actions;   // DoAction and DoInitAction code
    std::vector<Bytes> abc;       // DoABC blocks
};

// Walks the tags from `at` to `end` of an uncompressed movie, into sprites.
void collectScripts(const Bytes& swf, size_t at, size_t end, ScriptBlocks& out) {
    constexpr uint32_t kDoAction = 12, kDefineSprite = 39, kDoInitAction = 59, kDoAbc = 82;
    while (at + 2 <= end) {
        const uint32_t header = littleEndian(swf, at, 2);
        at += 2;
        uint32_t length = header & 0x3f;
        if (length == 0x3f) {
            length = littleEndian(swf, at, 4);
            at += 4;
        }
        if (at + length > end)
            return;
        const auto body = swf.begin() + std::ptrdiff_t(at);
        switch (header >> 6) {
        case kDoAction: out.actions.emplace_back(body, body + length); break;
        case kDoInitAction:
            if (length > 2)
                out.actions.emplace_back(body + 2, body + length);
            break;
        case kDefineSprite: collectScripts(swf, at + 4, at + length, out); break;
        case kDoAbc: {
            size_t start = 4;   // flags, then the block's name up to its 0
            while (start < length && body[std::ptrdiff_t(start)] != 0)
                ++start;
            if (start + 1 < length)
                out.abc.emplace_back(body + std::ptrdiff_t(start) + 1, body + length);
            break;
        }
        default: break;
        }
        at += length;
    }
}

ScriptBlocks scriptsOf(const Bytes& swf) {
    ScriptBlocks blocks;
    if (swf.size() < 9 || swf[0] != 'F')
        return blocks;
    const size_t rectBits = 5 + 4 * (swf[8] >> 3);
    const size_t firstTag = 8 + (rectBits + 7) / 8 + 4;
    collectScripts(swf, firstTag, swf.size(), blocks);
    return blocks;
}

void writeMovieSeeds(const fs::path& demo, const fs::path& sources) {
    const std::vector<fs::path> descriptions = {
        demo / "scene.txt", demo / "panel.txt",          demo / "cursor.txt",
        demo / "console.txt", sources / "scripts.txt", sources / "as3.txt",
    };
    int actionCount = 0, abcCount = 0;
    for (const fs::path& description : descriptions) {
        const std::string stem = description.stem().string();
        writeSeed("swfbuild_text", stem + ".txt", readFile(description));
        const Bytes movie = buildMovie(description, false);
        if (movie.empty())
            continue;
        for (const char* target : {"swf_load", "swf_display"})
            writeSeed(target, stem + ".swf", movie);
        writeSeed("swf_load", stem + "-compressed.swf", buildMovie(description, true));
        const ScriptBlocks blocks = scriptsOf(movie);
        for (const Bytes& code : blocks.actions)
            if (code.size() <= 4096)   // the target's own limit
                writeSeed("swf_action", "actions" + std::to_string(actionCount++), code);
        for (const Bytes& block : blocks.abc)
            writeSeed("swf_abc", "block" + std::to_string(abcCount++), block);
    }
    if (actionCount == 0 || abcCount == 0)
        fail("the movies hold no action code or no ABC block");
}

// --- text formats -------------------------------------------------------------------

void writeTextSeeds(const fs::path& demo) {
    for (const char* effect : {"sunglow.effect", "fireflies.effect"}) {
        writeSeed("effect", effect, readFile(demo / effect));
        writeSeed("lexer", effect, readFile(demo / effect));
    }
    for (const char* text : {"config.cfg", "console.txt", "strings.en.txt"})
        writeSeed("lexer", text, readFile(demo / text));
    writeSeed("lexer", "vfs.cfg", readFile(demo / "vfscfg" / "vfs.cfg"));
    // Check files as save_check_info writes them: "name size" per line.
    writeSeed("checkfile", "saves", std::string("data 4\nsave 1.dat 4294967295\ncheck 12\n"));
    writeSeed("checkfile", "names", std::string("slot 0.sav 1024\nslot 1.sav 0\nthumb.jpg 77\n"));
}

// --- sounds, images and fonts -----------------------------------------------------------

void writeSoundSeeds() {
    writeSeed("sound", "blip.ogg", oggsynth::encode(oggsynth::tone(880, 0.05, 0.5f)));
    writeSeed("sound", "stereo.ogg", oggsynth::encode(oggsynth::tone(440, 0.2, 0.4f, 0.1f, 2)));
}

void writeImageSeeds() {
    using fixtures::DdsKind;
    const fixtures::Colour orange{255, 128, 0, 200};
    writeSeed("render_dds", "bgra.dds", fixtures::solidDds(DdsKind::Bgra32, 8, 4, orange));
    writeSeed("render_dds", "dxt1.dds", fixtures::solidDds(DdsKind::Dxt1, 8, 8, orange));
    writeSeed("render_dds", "dxt3.dds", fixtures::solidDds(DdsKind::Dxt3, 8, 4, orange));
    writeSeed("render_dds", "dxt5.dds", fixtures::solidDds(DdsKind::Dxt5, 4, 8, orange));
    writeSeed("render_jpeg", "small.jpg", fixtures::solidJpeg(16, 8, orange, 80));
    std::vector<uint8_t> rgb(24 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    writeSeed("render_jpeg", "pattern.jpg", fixtures::encodeJpeg(24, 16, rgb, 60));
}

void writeFontSeeds(const fs::path& face) {
    fontmake::Options options;
    options.ttf = readFile(face);
    options.pixelSize = 10;
    options.textureWidth = 64;
    options.textureFile = "debug.dds";
    fontmake::addRange("32-126", options.codes);
    fontmake::addCharacters("\xc3\xa4\xd0\x96", options.codes);
    fontmake::sortUnique(options.codes);
    fontmake::Result result;
    std::string error;
    if (!fontmake::makeFont(options, result, error)) {
        fail("fontmake: " + error);
        return;
    }
    writeSeed("font_file", "debug.font", result.fontText);
    writeSeed("lexer", "debug.font", result.fontText);
    writeSeed("render_dds", "font.dds", result.dds);
}

// --- save files -------------------------------------------------------------------------

// A save as the demo writes it (pluto.persist of its state table), with a
// shared table and a cycle as saves of bigger games have. The target takes
// a payload whose header it makes itself, or a whole text after 0xff.
void writeSaveSeeds() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const char* state = R"lua(
local shared = {name = "lamp", on = true}
local t = {version = 2, door_clicks = 3, sun = {x = 120.5, y = -40}, presses = 7, lit = true,
           language = "en", items = {"key", "map", 12, false}, a = shared, b = shared}
t.self = t
return t)lua";
    if (luaL_dostring(L, state) != 0) {
        fail(std::string("save state: ") + lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    lua_newtable(L);   // no permanent values
    if (!script::persistValue(L, lua_gettop(L), lua_gettop(L) - 1)) {
        fail(std::string("persist: ") + lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const Bytes whole(text, text + length);
    constexpr size_t kHeader = 12;   // magic, payload length, checksum
    if (whole.size() > kHeader && whole[kHeader] != 0xff)
        writeSeed("unpersist", "payload", Bytes(whole.begin() + kHeader, whole.end()));
    writeSeed("unpersist", "whole", withPrefix(0xff, whole));
    lua_close(L);
}

// --- byte programs ------------------------------------------------------------------------

// Path programs in the tessellation target's code: a tolerance byte, then
// operations (op % 6: 0 begin path with fills f0, f1 and line, 1 and 2 a
// line, 3 a curve, 4 end path, 5 a new shape), coordinates as signed bytes.
void writePathSeeds() {
    auto square = [](Bytes& p, int8_t x, int8_t y, int8_t side, uint8_t fill) {
        const uint8_t f0 = fill, f1 = 0, line = 2;   // read as value % 4 - 1 (and % 3 - 1)
        p.insert(p.end(), {0, f0, f1, line, uint8_t(x), uint8_t(y)});
        p.insert(p.end(), {1, uint8_t(int8_t(x + side)), uint8_t(y)});
        p.insert(p.end(), {1, uint8_t(int8_t(x + side)), uint8_t(int8_t(y + side))});
        p.insert(p.end(), {1, uint8_t(x), uint8_t(int8_t(y + side))});
        p.insert(p.end(), {1, uint8_t(x), uint8_t(y)});
        p.push_back(4);
    };
    Bytes one{8};
    square(one, 0, 0, 20, 1);
    writeSeed("swf_tesselate", "square", one);
    Bytes holed{8};
    square(holed, -30, -30, 60, 1);
    square(holed, -10, -10, 20, 1);   // the same fill style inside: a hole
    writeSeed("swf_tesselate", "hole", holed);
    Bytes curved{16, 0, 2, 1, 3, 0, 0};
    curved.insert(curved.end(), {3, 20, uint8_t(-20), 40, 0, 3, 20, 20, 0, 0, 4, 5});
    square(curved, 10, 10, 10, 2);
    writeSeed("swf_tesselate", "curves", curved);
}

// Call programs of the built-ins target: argument counts, kinds and
// indexes into its receivers and method names. Fixed pseudo-random bytes
// of a few lengths: every byte string is a program.
void writeCallSeeds() {
    uint32_t state = 2463534242u;
    for (size_t length : {16u, 64u, 200u}) {
        Bytes program(length);
        for (uint8_t& b : program) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = uint8_t(state);
        }
        writeSeed("swf_builtins", "calls" + std::to_string(length), program);
    }
}

// --- videos and packages -----------------------------------------------------------------

// The Theora target's first byte: bit 0 takes the rest as the whole file,
// bit 1 reads it as an alpha video, bit 2 loops.
void writeVideoSeeds(const fs::path& clip) {
    if (clip.empty() || !fs::exists(clip) || fs::file_size(clip) == 0)
        return;
    const Bytes video = readFile(clip);
    writeSeed("theora", "clip", withPrefix(0x01, video));
    writeSeed("theora", "alpha-loop", withPrefix(0x07, video));
}

// The files of a small game for `pak` to pack.
void writePackageFiles(const fs::path& demo) {
    const fs::path dir = g_out / "package";
    fs::create_directories(dir / "scripts");
    fs::copy_file(demo / "config.cfg", dir / "config.cfg", fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "debug.lua", dir / "scripts" / "debug.lua", fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "strings.en.txt", dir / "strings.en.txt", fs::copy_options::overwrite_existing);
    const Bytes movie = buildMovie(demo / "cursor.txt", false);
    std::ofstream(dir / "cursor.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: fuzzseeds OUT DEMO_DIR SEED_SOURCES FACE.ttf [CLIP.ogv]\n");
        return 2;
    }
    g_out = argv[1];
    const fs::path demo = argv[2], sources = argv[3], face = argv[4];
    writeMovieSeeds(demo, sources);
    writeTextSeeds(demo);
    writeSoundSeeds();
    writeImageSeeds();
    writeFontSeeds(face);
    writeSaveSeeds();
    writePathSeeds();
    writeCallSeeds();
    writeVideoSeeds(argc > 5 ? fs::path(argv[5]) : fs::path());
    writePackageFiles(demo);
    return g_failed ? 1 : 0;
}
