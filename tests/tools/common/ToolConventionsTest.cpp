// Every content tool run as an author runs it: --help, --version and an
// unknown option behave the same in all of them, and bad input (a missing,
// cut or damaged file) is one line on standard error with exit code 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "swfbuild/Movie.h"

namespace fs = std::filesystem;

namespace {

// Result of one tool run: the exit code (-1 if the process did not exit normally) and the whole of
// its standard output and standard error.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// name -> path of every tool this build made, from "name=path|..."
std::map<std::string, std::string> tools() {
    // PH_TOOLS comes from the build. Items without '=' are skipped, and a repeated name keeps its
    // last path.
    std::map<std::string, std::string> found;
    std::istringstream list(PH_TOOLS);
    std::string item;
    while (std::getline(list, item, '|')) {
        const size_t equals = item.find('=');
        if (equals != std::string::npos)
            found[item.substr(0, equals)] = item.substr(equals + 1);
    }
    return found;
}

class ToolConventions : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so parallel test processes do not share scratch
        // files; TearDown removes it with all that the tools wrote.
        dir = fs::temp_directory_path() / ("ph_tools_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a tool in the scratch folder with the arguments (shell words).
    // Under the sanitizers a leak report at exit would replace the exit
    // code this test checks; what the tools hold at exit is not its matter.
    ToolRun run(const std::string& tool, const std::string& arguments) {
        // Arguments are pasted unquoted so the shell splits them into words. Standard input comes
        // from /dev/null, so a tool waiting for input ends instead of hanging. tools().at throws
        // std::out_of_range for a name the build did not list.
        const std::string command = "cd '" + dir.string() + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " +
                                    "SDL_VIDEODRIVER=offscreen '" + tools().at(tool) + "' " + arguments +
                                    " > out.txt 2> err.txt < /dev/null";
        const int status = std::system(command.c_str());
        ToolRun r;
        // WEXITSTATUS has meaning only after a normal exit; a run ended by a signal gives -1,
        // which no case accepts.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Each run overwrites out.txt and err.txt, so they hold only this run's output.
        r.out = read("out.txt");
        r.err = read("err.txt");
        return r;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        // Read in binary so output is compared byte for byte; a file that is missing reads as an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream flushes and closes at the end of the statement, before any run can
        // read the file.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    fs::path dir;
};

TEST_F(ToolConventions, EveryToolIsBuiltAndTested) {
    // A tool added under tools/ joins the list in this test's CMakeLists.txt.
    for (const char* name : {"ddsmake", "fontmake", "fxsprite", "fxview", "oggsynth", "pak", "swfbuild", "swfinfo"})
        EXPECT_EQ(tools().count(name), 1u) << name;
}

TEST_F(ToolConventions, HelpGoesToStandardOutput) {
    for (const auto& [name, path] : tools()) {
        const ToolRun r = run(name, "--help");
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
        // rfind with position 0 returns 0 only when the output starts with the text.
        EXPECT_EQ(r.out.rfind("usage: " + name, 0), 0u) << name << ": " << r.out;
        EXPECT_GT(r.out.size(), 100u) << name << " explains more than its usage line";
        EXPECT_EQ(r.err, "") << name;
    }
    // Neither is taken for a file name.
    EXPECT_FALSE(fs::exists(dir / "--help"));
    // The short form -h is checked for fxsprite only.
    EXPECT_EQ(run("fxsprite", "-h").code, 0);
}

TEST_F(ToolConventions, VersionIsTheProjectVersion) {
    for (const auto& [name, path] : tools()) {
        const ToolRun r = run(name, "--version");
        EXPECT_EQ(r.code, 0) << name;
        // PH_PROJECT_VERSION is a string literal, joined at compile time with the literals beside
        // it.
        EXPECT_EQ(r.out, name + " (playhead) " PH_PROJECT_VERSION "\n") << name;
        EXPECT_EQ(r.err, "") << name;
    }
    // The engine reports the same version.
    const std::string engine = "'" PH_ENGINE "' --version > '" + (dir / "engine.txt").string() + "'";
    // The engine must exit 0; only the presence of the version in its output is checked, not the
    // exact line.
    ASSERT_EQ(std::system(engine.c_str()), 0);
    EXPECT_NE(read("engine.txt").find(PH_PROJECT_VERSION), std::string::npos) << read("engine.txt");
}

TEST_F(ToolConventions, UnknownOptionsAreNamed) {
    for (const auto& [name, path] : tools()) {
        for (const char* arguments : {"--frobnicate", "x.txt y.out --frobnicate", "-q"}) {
            const ToolRun r = run(name, arguments);
            // The bad option is the last word. For a one-word argument, rfind gives npos, and npos
            // + 1 wraps to 0, so the whole string is taken; "x.txt y.out --frobnicate" gives
            // "--frobnicate".
            const std::string option = std::string(arguments).substr(std::string(arguments).rfind(' ') + 1);
            // Command-line misuse exits with 2, kept apart from 1 for bad input below.
            EXPECT_EQ(r.code, 2) << name << " " << arguments;
            EXPECT_EQ(r.err.rfind(name + ": unknown option " + option + "\nusage: " + name, 0), 0u)
                << name << " " << arguments << ": " << r.err;
            EXPECT_EQ(r.out, "") << name << " " << arguments;
        }
    }
}

// A small movie, whole and in damaged forms.
swfbuild::Bytes movieBytes(bool compressed) {
    swfbuild::Movie m;
    m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(64), swfbuild::px(32))).compressed(compressed);
    for (uint16_t id = 1; id <= 20; ++id) {
        swfbuild::Shape s;
        s.fill0(s.addFill(swfbuild::FillStyle::solid({uint8_t(id * 10), 0, 0}))).rectangle(0, 0, id * 20, id * 20);
        m.defineShape(id, s);
        m.place(id, id);
    }
    m.showFrame();
    return m.bytes();
}

std::string text(const swfbuild::Bytes& bytes, size_t length) {
    // The length is clamped to the buffer, so asking for more returns the whole movie.
    return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(length, bytes.size())));
}

TEST_F(ToolConventions, BadInputIsOneLineAndExitCodeOne) {
    const swfbuild::Bytes plain = movieBytes(false), packed = movieBytes(true);
    write("whole.swf", text(plain, plain.size()));
    write("cut.swf", text(plain, plain.size() / 2));
    write("cutpacked.swf", text(packed, packed.size() / 2));
    std::string scrambled = text(packed, packed.size());
    // Bytes 20 to 39 of the compressed movie are flipped, so the stream is damaged inside and is
    // still reported like a cut one.
    for (size_t i = 20; i < 40; ++i)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    write("scrambled.swf", scrambled);
    write("garbage.bin", std::string(300, 'x'));
    // Gives the file a JPEG signature, so ddsmake can name what it got, as the expected message
    // requires.
    write("photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, '\0'));
    write("bad.txt", "frobnicate 1 2\n");

    struct Case {
        const char* tool;
        const char* arguments;
        const char* message;   // the start of the one line on standard error
    };
    // Each message is a prefix; the text after it, such as where a file ends, is not checked.
    const Case cases[] = {
        {"swfinfo", "missing.swf", "swfinfo: cannot read missing.swf"},
        {"swfinfo", "garbage.bin", "swfinfo: garbage.bin: movie refused: "},
        {"swfinfo", "cut.swf", "swfinfo: cut.swf: damaged: file ends after "},
        {"swfinfo", "cutpacked.swf", "swfinfo: cutpacked.swf: damaged: compressed data end after "},
        {"swfinfo", "scrambled.swf", "swfinfo: scrambled.swf: damaged: compressed data end after "},
        {"swfbuild", "bad.txt out.swf", "swfbuild: bad.txt: line 1: unknown command 'frobnicate'"},
        {"swfbuild", "missing.txt out.swf", "swfbuild: cannot read missing.txt"},
        {"pak", "verify garbage.bin", "pak: garbage.bin is not a readable SMA2 package"},
        {"pak", "list missing.pak", "pak: missing.pak is not a readable SMA2 package"},
        {"fontmake", "garbage.bin font", "fontmake: garbage.bin: "},
        {"fontmake", "missing.ttf font", "fontmake: cannot read missing.ttf"},
        {"oggsynth", "bad.txt out.ogg", "oggsynth: bad.txt:1: unknown or incomplete command 'frobnicate'"},
        {"oggsynth", "missing.txt out.ogg", "oggsynth: cannot read missing.txt"},
        {"ddsmake", "garbage.bin out.dds", "ddsmake: garbage.bin: not a readable PNG file"},
        {"ddsmake", "photo.jpg out.dds", "ddsmake: photo.jpg: JPEG data, not PNG"},
        {"ddsmake", "missing.png out.dds", "ddsmake: cannot read missing.png"},
        {"fxsprite", "no/such/folder/out.dds", "fxsprite: cannot write no/such/folder/out.dds"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.tool, c.arguments);
        EXPECT_EQ(r.code, 1) << c.tool << " " << c.arguments << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.tool << " " << c.arguments << ": " << r.err;
        // The first newline must be the last character, so the error is exactly one line. An empty
        // error also passes this check, since size() - 1 wraps to npos, but it fails the prefix
        // check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.tool << " " << c.arguments << ": " << r.err;
    }
    // The whole movie is fine.
    const ToolRun whole = run("swfinfo", "whole.swf");
    EXPECT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
}

TEST_F(ToolConventions, OtherBadCommandLinesShowTheUsage) {
    struct Case {
        const char* tool;
        const char* arguments;
    };
    // Missing or extra arguments, and options without values or with bad ones; each must exit 2,
    // put the usage on standard error and print nothing on standard output.
    const Case cases[] = {
        {"swfinfo", ""}, {"swfinfo", "a.swf b.swf"}, {"swfbuild", "only.txt"}, {"fxsprite", "out.dds 3"},
        {"fontmake", "face.ttf"}, {"fontmake", "face.ttf out --size"}, {"oggsynth", "a b c"},
        {"ddsmake", "in.png"}, {"ddsmake", "in.png out.dds --format dxt9"}, {"pak", "build onlyone"},
        {"pak", "build a b --strip"}, {"fxview", "a.effect --frames"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.tool, c.arguments);
        EXPECT_EQ(r.code, 2) << c.tool << " " << c.arguments;
        // Other text may come before the usage here, so this uses find rather than a prefix match.
        EXPECT_NE(r.err.find("usage: " + std::string(c.tool)), std::string::npos) << c.tool << " " << c.arguments;
        EXPECT_EQ(r.out, "") << c.tool << " " << c.arguments;
    }
}

}  // namespace
