// ActionScript 3 on the timeline: the document class constructed for the
// root clip, frame scripts from addFrameScript running after their frame's
// other actions and moving the timeline, and classes linked to sprites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/abc/abc_runtime.h"
#include "swf/base/log.h"
#include "swfbuild/Text.h"
#include "swf/display/stage.h"

namespace swf::test {
namespace {

// AS3 trace lines join the record of action blocks that ran, so the order
// of both shows.
void record_trace(const char* text) { ran_actions().push_back(std::string("as3:") + text); }

std::string g_log;
void capture_log(bool, const char* text) { g_log += text; }

// Logging and trace capture start before the movie loads.
struct capture_first {
  capture_first() {
    set_abc_trace_output(record_trace);
    g_log.clear();
    register_log_callback(capture_log);
  }
  ~capture_first() {
    set_abc_trace_output(nullptr);
    register_log_callback(nullptr);
  }
};

struct As3Stage : capture_first, stage {
  explicit As3Stage(const swfbuild::Movie& m) : stage(m) {}
};

swfbuild::Movie from_text(const std::string& text) {
  swfbuild::Movie m;
  std::string error;
  EXPECT_TRUE(swfbuild::buildFromText(text, m, error)) << error;
  return m;
}

// Main registers frame scripts for frames 1 and 3 (0-based 0 and 2); the
// frame-3 script stops the clip. Each frame also carries an AS2 block. The
// listener it adds is never called: AS3 events are not delivered.
const char* kDocumentClass = R"(
movie version 10 rate 30
attributes 0x08
abc main
  method frame1
    findpropstrict trace
    pushstring "frame1"
    callpropvoid trace 1
    returnvoid
  end
  method frame3
    findpropstrict trace
    pushstring "frame3"
    callpropvoid trace 1
    getlocal_0
    callpropvoid stop 0
    returnvoid
  end
  method ctor
    getlocal_0
    pushscope
    getlocal_0
    constructsuper 0
    findpropstrict trace
    pushstring "constructed"
    callpropvoid trace 1
    getlocal_0
    pushbyte 0
    getlocal_0
    getproperty frame1
    pushbyte 2
    getlocal_0
    getproperty frame3
    callpropvoid addFrameScript 4
    getlocal_0
    pushstring "click"
    getlocal_0
    getproperty frame1
    callpropvoid addEventListener 2
    returnvoid
  end
  class Main extends flash.display.MovieClip init ctor
    method frame1 frame1
    method frame3 frame3
  end
  script
    class Main
  end
end
symbolclass 0 Main
action trace "as2 1"
show
action trace "as2 2"
show
action trace "as2 3"
show
action trace "as2 4"
show
)";

TEST(As3Timeline, DocumentClassAndFrameScriptsRunInOrder) {
  As3Stage s(from_text(kDocumentClass));
  ASSERT_TRUE(s.def->is_as3());
  ASSERT_EQ(s.def->get_abc_count(), 1);
  for (int i = 0; i < 5; ++i) s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"as3:constructed", "as2 1", "as3:frame1", "as2 2",
                                                      "as2 3", "as3:frame3"}));
  EXPECT_EQ(s.movie()->get_current_frame(), 2);
  EXPECT_EQ(s.movie()->get_play_state(), STOP);
  EXPECT_EQ(g_log.find("error"), std::string::npos) << g_log;
}

TEST(As3Timeline, FrameScriptGoesToAndStopsOnALabel) {
  // frame 1's script calls gotoAndStop("end"); the script of that frame
  // runs on the next advance, and the clip stays there.
  As3Stage s(from_text(R"(
movie version 10 rate 30
attributes 0x08
abc
  method first
    getlocal_0
    pushstring "end"
    callpropvoid gotoAndStop 1
    returnvoid
  end
  method last
    findpropstrict trace
    pushstring "at end"
    callpropvoid trace 1
    returnvoid
  end
  method ctor
    getlocal_0
    pushbyte 0
    getlocal_0
    getproperty first
    pushbyte 3
    getlocal_0
    getproperty last
    callpropvoid addFrameScript 4
    returnvoid
  end
  class Main extends flash.display.MovieClip init ctor
    method first first
    method last last
  end
  script
    class Main
  end
end
symbolclass 0 Main
show
show
show
label end
show
)"));
  s.the_root->advance(1);
  EXPECT_EQ(s.movie()->get_current_frame(), 3);
  EXPECT_EQ(s.movie()->get_play_state(), STOP);
  EXPECT_TRUE(ran_actions().empty());
  s.the_root->advance(1);
  s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"as3:at end"}));
  EXPECT_EQ(s.movie()->get_current_frame(), 3);
}

TEST(As3Timeline, SpriteLinkedToAClassConstructsOnItsFirstAdvance) {
  As3Stage s(from_text(R"(
movie version 10 rate 30
attributes 0x08
abc
  method ctor
    findpropstrict trace
    pushstring "spinner"
    getlocal_0
    getproperty _name
    add
    callpropvoid trace 1
    returnvoid
  end
  class Spinner extends flash.display.MovieClip init ctor
  end
  script
    class Spinner
  end
end
sprite 5
  show
end
symbolclass 5 Spinner
place 5 depth 1 name one
show
show
place 5 depth 2 name two
show
)"));
  for (int i = 0; i < 3; ++i) s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"as3:spinnerone", "as3:spinnertwo"}));
}

TEST(As3Timeline, WithoutTheFlagNoClassIsConstructed) {
  std::string text = kDocumentClass;
  text.replace(text.find("attributes 0x08"), 15, "attributes 0x00");
  As3Stage s(from_text(text));
  EXPECT_FALSE(s.def->is_as3());
  for (int i = 0; i < 2; ++i) s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"as2 1", "as2 2"}));
}

TEST(As3Timeline, DamagedBlockIsDroppedAndTheMoviePlaysOn) {
  // A DoABC tag (flags 1, empty name) whose block ends inside its header.
  As3Stage s(from_text(R"(
movie version 10 rate 30
attributes 0x08
raw 82 01000000 00 10 00 2E
symbolclass 0 Main
action trace "as2 1"
show
)"));
  EXPECT_EQ(s.def->get_abc_count(), 0);
  EXPECT_NE(g_log.find("ABC block refused"), std::string::npos) << g_log;
  s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"as2 1"}));
}

}  // namespace
}  // namespace swf::test
