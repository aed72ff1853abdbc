// The swfplay executable run as a user would: --trace prints the movie's log
// on stdout, nothing is printed without it, and bad pointer options are a
// command-line error. The movie has a JPEG bitmap, whose loading logs that
// the player does not decode JPEG data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "swfbuild/Movie.h"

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
  int run(const std::string& options) {
    const std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen '" PH_SWFPLAY
                                "' jpeg.swf " + options + " > out.txt 2> err.txt";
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
    bool usage;          // the usage on stderr
  } cases[] = {
      {"--trace", 0, k_jpeg_log, false},
      {"--trace --frames 3 --click 10,10@2 --move 50,50@3", 0, k_jpeg_log, false},
      {"", 0, "", false},
      {"--trace --click 10,10", 2, "", true},
      {"--move 10,10@-1", 2, "", true},
      {"--click ten,10@1", 2, "", true},
  };
  for (const auto& c : cases) {
    const int code = run(c.options);
    if (code == 1 && err.find("no OpenGL display") != std::string::npos)
      PH_SKIP_OR_FAIL("swfplay found no offscreen GL context");
    EXPECT_EQ(code, c.exit_code) << c.options << "\n" << err;
    EXPECT_EQ(out, c.out) << c.options;
    EXPECT_EQ(err.rfind("usage: swfplay", 0) == 0, c.usage) << c.options << "\n" << err;
  }
}

}  // namespace
