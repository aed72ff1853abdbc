// fxview as a user runs it: an effect and its sprite in a folder, the last
// frame as a PNG, and the messages and exit codes of bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "main/PngPicture.h"

namespace fs = std::filesystem;

namespace {

// One red particle, size 1 of a 32 px sprite, alive for the whole run.
const char* kDot =
    "Particle: (effect: (effect: (Blend: 2048, Alpha: (TimeMark: (ElapsedTime: 0, Value: 1)), "
    "ColorR: (TimeMark: (ElapsedTime: 0, Value: 1)), EmmiterSettings: (Emission: 1, Lifetime: -1), "
    "ParticleLifeTime: (x: 100, y: 100), Size: (TimeMark: (ElapsedTime: 0, Value: 1)), "
    "T1: (x: 0, y: 32), T2: (x: 0, y: 32), TextureName: spark.dds)))";

// Each test gets a scratch folder, named by process id, that holds the three effects and a 32 px
// sprite made by fxsprite. "nosprite" is dot with its texture name replaced, and "broken" cannot
// be lexed.
class Fxview : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ph_fxview_" + std::to_string(getpid()));
        fs::create_directories(dir);
        write("dot.effect", kDot);
        // Replaces 9 characters, exactly the length of "spark.dds", at the place where that name
        // is found.
        write("nosprite.effect", std::string(kDot).replace(std::string(kDot).find("spark.dds"), 9, "gone.dds"));
        write("broken.effect", "Particle: ( @ )");
        // dot.effect draws with spark.dds, so setup fails if fxsprite cannot make it.
        ASSERT_EQ(std::system(("'" PH_FXSPRITE "' '" + (dir / "spark.dds").string() + "' 32").c_str()), 0);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Runs fxview with the arguments; its exit code, its output in out.
    int run(const std::string& args, std::string& out) {
        const fs::path log = dir / "out.txt";
        // With DISPLAY and WAYLAND_DISPLAY removed, SDL has no desktop display to use and takes
        // the offscreen driver. Standard output and error go into one log, since messages are
        // searched wherever they appear.
        const std::string command = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                    "SDL_VIDEODRIVER=offscreen '" PH_FXVIEW "' " + args + " > '" +
                                    log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        out.assign((std::istreambuf_iterator<char>(in)), {});
        // -1 when fxview did not exit normally, for example when a signal ended it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

}  // namespace

TEST_F(Fxview, DrawsTheEffectAndWritesTheLastFrame) {
    std::string out;
    const int code = run("dot.effect --frames 3 --png shot.png --at 300 200", out);
    // Exit 1 with "no OpenGL display" means this machine could not make a GL context, which is not
    // a fault of fxview.
    if (code == 1 && out.find("no OpenGL display") != std::string::npos)
        PH_SKIP_OR_FAIL("no offscreen GL context available");
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("dot.effect: 1 emitters, 1 particles at the end, 1 at most"), std::string::npos) << out;
    Picture picture;
    ASSERT_TRUE(readPng(dir / "shot.png", picture));
    ASSERT_EQ(picture.width, 1024);
    // The dot is drawn at --at 300 200, so that pixel is red and the one 40 px to its right is
    // dark, showing that the particle stays small.
    const uint8_t* centre = picture.at(300, 200);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 20);
    const uint8_t* outside = picture.at(340, 200);
    EXPECT_LT(outside[0], 10);
}

TEST_F(Fxview, BadInputGetsAMessageAndAnExitCode) {
    struct Case {
        const char* args;
        int code;
        const char* message;
    };
    // Exit 2 with the usage for command-line errors; exit 1 for files that fail to load, enter or
    // play.
    const Case cases[] = {
        {"", 2, "usage: fxview"},
        {"dot.effect --frames", 2, "usage: fxview"},
        {"dot.effect --frames -4", 2, "usage: fxview"},
        {"dot.txt", 2, "usage: fxview"},
        {"missing.effect --frames 1", 1, "did not load: File Not Found: missing.effect"},
        {"broken.effect --frames 1", 1, "did not load: Lexer Error"},
        // Loads in part: what loaded plays, and the run fails.
        {"nosprite.effect --frames 1", 1, "missing sprite texture 'gone.dds'"},
        {"nowhere/dot.effect", 1, "cannot enter nowhere"},
    };
    for (const Case& c : cases) {
        std::string out;
        const int code = run(c.args, out);
        if (code == 1 && out.find("no OpenGL display") != std::string::npos)
            PH_SKIP_OR_FAIL("no offscreen GL context available");
        EXPECT_EQ(code, c.code) << c.args << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
    }
}
