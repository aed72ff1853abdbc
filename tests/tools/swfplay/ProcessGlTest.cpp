// The swfplay executable run as a user would: --trace prints what the movie
// traces on stdout and the player's other messages on stderr, nothing is
// printed without it, bad pointer options are a command-line error, movies
// the movie loads come from its folder and fscommand("quit") ends the run. The movie has a JPEG bitmap, whose loading logs that
// the player does not decode JPEG data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "main/PngPicture.h"
#include "swfbuild/Movie.h"
#include "tools/common/PngFixture.h"

namespace fs = std::filesystem;

namespace {

const char k_jpeg_log[] = "the player is not linked to jpeglib -- can't load jpeg image data!\n";

class SwfplayProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ph_swfplay_" + std::to_string(getpid()));
    fs::create_directories(dir);
    swfbuild::Movie m;
    m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(100), swfbuild::px(100)));
    m.defineBits(1, {0xFF, 0xD8, 0xFF, 0xD9});
    m.showFrame();
    ASSERT_TRUE(m.save((dir / "jpeg.swf").string())) << m.error();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs swfplay on the movie with the options; its exit code, with stdout
  // and stderr in out and err.
  int run(const std::string& options, const char* movie = "jpeg.swf") {
    const std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen '" PH_SWFPLAY
                                "' " + movie + " " + options + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    out = read("out.txt");
    err = read("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const char* name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  std::string out, err;
};

TEST_F(SwfplayProcess, TraceAndCommandLineErrors) {
  struct {
    const char* options;
    int exit_code;
    const char* out;     // all of stdout
    const char* err;     // a part of stderr ("" for nothing)
    bool usage;          // the usage on stderr
  } cases[] = {
      // The player's own messages stay out of the trace.
      {"--trace", 0, "", k_jpeg_log, false},
      {"--trace --frames 3 --click 10,10@2 --move 50,50@3", 0, "", k_jpeg_log, false},
      {"", 0, "", "", false},
      {"--trace --click 10,10", 2, "", "", true},
      {"--move 10,10@-1", 2, "", "", true},
      {"--click ten,10@1", 2, "", "", true},
  };
  for (const auto& c : cases) {
    const int code = run(c.options);
    if (code == 1 && err.find("no OpenGL display") != std::string::npos)
      PH_SKIP_OR_FAIL("swfplay found no offscreen GL context");
    EXPECT_EQ(code, c.exit_code) << c.options << "\n" << err;
    EXPECT_EQ(out, c.out) << c.options;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.options << "\n" << err;
    if (!*c.err && !c.usage) EXPECT_EQ(err, "") << c.options;
    EXPECT_EQ(err.rfind("usage: swfplay", 0) == 0, c.usage) << c.options << "\n" << err;
  }
}

TEST_F(SwfplayProcess, DamagedMoviePlaysWhatLoadedAndFails) {
  swfbuild::Movie m;
  m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(40), swfbuild::px(40)));
  for (uint16_t id = 1; id <= 10; ++id) {
    swfbuild::Shape s;
    s.fill0(s.addFill(swfbuild::FillStyle::solid({200, 0, 0}))).rectangle(0, 0, swfbuild::px(id), swfbuild::px(id));
    m.defineShape(id, s).place(id, id);
  }
  m.showFrame();
  const swfbuild::Bytes bytes = m.bytes();
  std::ofstream(dir / "cut.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() * 2 / 3));
  const int code = run("--png cut.png", "cut.swf");
  if (code == 1 && err.find("no OpenGL display") != std::string::npos)
    PH_SKIP_OR_FAIL("swfplay found no offscreen GL context");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.rfind("swfplay: cut.swf: damaged: file ends after ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_TRUE(fs::exists(dir / "cut.png"));
}

// A picture painted elsewhere, brought into a movie by swfbuild's text
// form as a PNG and played by swfplay, shows every pixel as painted.
// Opaque pixels are exact; translucent ones are blended over the white
// stage, within rounding.
TEST_F(SwfplayProcess, PngBroughtInBySwfbuildIsDrawnPixelForPixel) {
  // Power-of-two sides: the engine resamples other textures.
  const png_fixture::Rgba picture =
      png_fixture::pattern(32, 16, [](uint32_t x, uint32_t y) { return y < 8 ? 255 : 64 + x * 4; });
  ASSERT_TRUE(png_fixture::writePng((dir / "pic.png").string(), picture));
  std::ofstream(dir / "scene.txt") << "movie size 48 32\n"
                                      "bitmap 1 file pic.png\n"
                                      "shape 2 rect 8 8 32 16 bitmap 1\n"
                                      "place 2 depth 1\n"
                                      "show\n";
  const std::string build = "cd '" + dir.string() + "' && '" PH_SWFBUILD "' scene.txt scene.swf";
  ASSERT_EQ(std::system(build.c_str()), 0);
  const int code = run("--frames 1 --png shot.png", "scene.swf");
  if (code == 1 && err.find("no OpenGL display") != std::string::npos)
    PH_SKIP_OR_FAIL("swfplay found no offscreen GL context");
  ASSERT_EQ(code, 0) << err;
  Picture shot;
  ASSERT_TRUE(readPng(dir / "shot.png", shot));
  ASSERT_EQ(shot.width, 48);
  ASSERT_EQ(shot.height, 32);
  int mismatches = 0;
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 48; ++x) {
      const bool inside = x >= 8 && x < 40 && y >= 8 && y < 24;
      const uint8_t* painted = inside ? picture.at(x - 8, y - 8) : nullptr;
      const uint8_t* shown = shot.at(int(x), int(y));
      for (int k = 0; k < 3; ++k) {
        const int a = painted ? painted[3] : 0;
        const int expected = painted ? (painted[k] * a + 255 * (255 - a) + 127) / 255 : 255;
        const int tolerance = a == 255 || !painted ? 0 : 3;
        if (std::abs(shown[k] - expected) > tolerance && ++mismatches <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(shown[k]) << ", painted "
                        << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(SwfplayProcess, LoadsMoviesFromItsFolderAndQuitsOnFscommand) {
  // child.swf beside the movie traces on its first frame; the movie loads
  // it into a placed clip, asks to quit on its second frame and would
  // trace again on its third.
  swfbuild::Movie child;
  child.doAction(swfbuild::Actions().trace("child")).showFrame();
  ASSERT_TRUE(child.save((dir / "child.swf").string())) << child.error();
  swfbuild::Movie m;
  m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(100), swfbuild::px(100)));
  m.defineBits(1, {0xFF, 0xD8, 0xFF, 0xD9});
  swfbuild::Sprite holder;
  holder.showFrame();
  m.defineSprite(2, holder);
  swfbuild::Place place = swfbuild::Place::add(2, 1);
  place.name = "holder";
  m.place(place);
  m.doAction(swfbuild::Actions().trace("hello").getUrl("child.swf", "holder")).showFrame();
  m.doAction(swfbuild::Actions().getUrl("FSCommand:quit", "")).showFrame();
  m.doAction(swfbuild::Actions().trace("too late")).showFrame();
  ASSERT_TRUE(m.save((dir / "jpeg.swf").string())) << m.error();
  const int code = run("--trace --frames 5 --png shown.png");
  if (code == 1 && err.find("no OpenGL display") != std::string::npos)
    PH_SKIP_OR_FAIL("swfplay found no offscreen GL context");
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(out, "hello\nchild\n");
  EXPECT_NE(err.find(k_jpeg_log), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(dir / "shown.png"));
}

}  // namespace
