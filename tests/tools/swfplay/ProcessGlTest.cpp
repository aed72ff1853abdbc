// The swfplay executable run as a user would: --trace prints what the movie
// traces on stdout and the player's other messages on stderr, nothing is
// printed without it, bad pointer options are a command-line error, movies
// the movie loads come from its folder and fscommand("quit") ends the run. The movie has a JPEG bitmap, whose loading logs that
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
