// swfplay's command line and pointer schedule: what each option reads, what
// is refused, and the pointer state the movie gets before each advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "swfplay/command_line.h"
#include "swfplay/swfplay.h"

namespace {

using swfplay::pointer_event;

// "c1,2@3" for a click, "m1,2@3" for a move, space separated.
std::string text(const std::vector<pointer_event>& events) {
  std::string out;
  for (const pointer_event& e : events) {
    // One string for a whole list, so a single comparison covers kind, position, frame and order.
    if (!out.empty()) out += " ";
    out += (e.kind == pointer_event::click ? "c" : "m") + std::to_string(e.x) + "," + std::to_string(e.y) +
           "@" + std::to_string(e.frame);
  }
  return out;
}

// Accepted input is x,y@frame with plain integers. Coordinates run up to 1000000 and may be
// negative; the frame runs from 1 to 10000000. A sign on the frame, spaces, fractions and extra
// text are all refused.
TEST(PointerEvent, ReadsWholeStagePixelsAndAFrameFromOne) {
  struct {
    const char* text;
    bool ok;
    const char* read;
  } cases[] = {
      {"10,20@3", true, "c10,20@3"},
      {"-5,0@1", true, "c-5,0@1"},
      {"0,-7@10000000", true, "c0,-7@10000000"},
      {"1000000,1000000@1", true, "c1000000,1000000@1"},
      {"10,20", false, ""},
      {"10,20@", false, ""},
      {"10@3", false, ""},
      {"10,20@0", false, ""},
      {"10,20@-1", false, ""},
      {"10,20@+3", false, ""},
      {"10,20@3x", false, ""},
      {"10,20@3@4", false, ""},
      {"a,b@1", false, ""},
      {"1.5,2@1", false, ""},
      {" 10,20@3", false, ""},
      {"10,,20@3", false, ""},
      {"--1,2@3", false, ""},
      {"", false, ""},
      {"1000001,0@1", false, ""},
      {"0,0@10000001", false, ""},
  };
  for (const auto& c : cases) {
    pointer_event e;
    // The caller supplies the kind, so the same text reads as either a click or a move.
    ASSERT_EQ(swfplay::parse_pointer_event(c.text, pointer_event::click, &e), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(text({e}), c.read) << c.text;
    }
  }
}

// The file and the options may come in any order, and events keep command-line order. The defaults
// are one frame with tracing off. --help alone succeeds, while --trace with no file, a second file
// or a value after --trace is refused.
TEST(Arguments, OptionsAndTheirValues) {
  struct {
    std::vector<const char*> args;
    bool ok;
    const char* events;
    bool trace;
    int frames;
  } cases[] = {
      {{"m.swf"}, true, "", false, 1},
      {{"m.swf", "--trace", "--frames", "4"}, true, "", true, 4},
      {{"--click", "1,2@3", "m.swf", "--move", "4,5@6", "--click", "7,8@3"}, true, "c1,2@3 m4,5@6 c7,8@3", false, 1},
      {{"--help"}, true, "", false, 1},
      {{"m.swf", "--click", "1,2"}, false, "", false, 1},
      {{"m.swf", "--move", "x,y@1"}, false, "", false, 1},
      {{"m.swf", "--click", "1,2@-1"}, false, "", false, 1},
      {{"m.swf", "--move", "1,2@0"}, false, "", false, 1},
      {{"m.swf", "--click"}, false, "", false, 1},
      {{"m.swf", "--trace", "yes"}, false, "", false, 1},
      {{"m.swf", "--frames", "-1"}, false, "", false, 1},
      {{"m.swf", "--scale", "0"}, false, "", false, 1},
      {{"m.swf", "other.swf"}, false, "", false, 1},
      {{"m.swf", "--clicks", "1,2@3"}, false, "", false, 1},
      {{"--trace"}, false, "", false, 1},
  };
  for (const auto& c : cases) {
    // A program name is placed first because parse_arguments takes argv as main receives it.
    std::vector<const char*> argv = {"swfplay"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    swfplay::arguments a;
    ASSERT_EQ(swfplay::parse_arguments(int(argv.size()), argv.data(), &a), c.ok) << line;
    // After a refusal, the fields are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(text(a.play.pointer_events), c.events) << line;
    EXPECT_EQ(a.trace, c.trace) << line;
    EXPECT_EQ(a.play.frames, c.frames) << line;
  }
}

// Only the exact lowercase words are accepted, and the last --fidelity wins.
TEST(Arguments, FidelityIsDefaultOrFull) {
  struct {
    std::vector<const char*> args;
    bool ok;
    bool full;
  } cases[] = {
      {{"m.swf"}, true, false},
      {{"m.swf", "--fidelity", "full"}, true, true},
      {{"--fidelity", "full", "m.swf", "--fidelity", "default"}, true, false},
      {{"m.swf", "--fidelity", "Full"}, false, false},
      {{"m.swf", "--fidelity", "high"}, false, false},
      {{"m.swf", "--fidelity"}, false, false},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"swfplay"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    swfplay::arguments a;
    ASSERT_EQ(swfplay::parse_arguments(int(argv.size()), argv.data(), &a), c.ok) << c.args.size();
    if (c.ok) {
      EXPECT_EQ(a.play.full_fidelity, c.full) << c.args.size();
    }
  }
}

// The pointer before each advance of a schedule, "x,y up" or "x,y down",
// and "-" where the movie is told nothing.
std::string timeline(const std::vector<pointer_event>& events, int advances) {
  std::string out;
  swfplay::pointer p;
  // Advances are numbered from 1, like event frames, and p is reused across them.
  for (int frame = 1; frame <= advances; ++frame) {
    if (!out.empty()) out += " | ";
    if (swfplay::pointer_before(events, frame, &p))
      out += std::to_string(p.x) + "," + std::to_string(p.y) + (p.buttons ? " down" : " up");
    else
      out += "-";
  }
  return out;
}

pointer_event click(int x, int y, int frame) { return {pointer_event::click, x, y, frame}; }
pointer_event move(int x, int y, int frame) { return {pointer_event::move, x, y, frame}; }

// Traced for "a click" at frame 2: advance 1 gets nothing, advance 2 gets 10,20 down, advance 3
// gets the release at the same spot, then nothing. Events are matched by frame, not by list order.
TEST(PointerSchedule, ClicksLastOneAdvanceAndMovesKeepTheButtonsUp) {
  struct {
    const char* name;
    std::vector<pointer_event> events;
    const char* expected;
  } cases[] = {
      {"nothing", {}, "- | - | -"},
      {"a click", {click(10, 20, 2)}, "- | 10,20 down | 10,20 up | -"},
      {"a move", {move(5, 6, 1)}, "5,6 up | - | -"},
      {"a move after a click", {click(10, 20, 1), move(50, 60, 2)}, "10,20 down | 50,60 up | -"},
      {"same advance: the last wins", {move(1, 1, 1), click(2, 2, 1)}, "2,2 down | 2,2 up"},
      {"a move cancels the click before it", {click(2, 2, 1), move(3, 3, 1)}, "3,3 up | -"},
      {"clicks in a row hold the press", {click(4, 4, 1), click(5, 5, 2)}, "4,4 down | 5,5 down | 5,5 up"},
      {"order on the command line does not matter across advances",
       {click(7, 7, 3), move(8, 8, 1)},
       "8,8 up | - | 7,7 down | 7,7 up"},
  };
  for (const auto& c : cases) {
    // The number of advances is the number of '|' separators plus one, so each expected string
    // sets its own length.
    const int advances = int(std::count(c.expected, c.expected + std::strlen(c.expected), '|')) + 1;
    EXPECT_EQ(timeline(c.events, advances), c.expected) << c.name;
  }
}

// A 400-pixel frame edge is 8000 twips, so with 400 stage pixels a pixel maps to itself. With 800
// stage pixels the frame is spread over twice as many, so 50 maps to 25. With a stage of 0 pixels
// the value is returned unchanged.
TEST(PointerSchedule, StagePixelsToMoviePixels) {
  struct {
    int pixel;
    float far_edge_twips;
    int stage_pixels;
    int expected;
  } cases[] = {
      {50, 8000, 400, 50},      // a frame at the origin: the same pixel
      {0, 8000, 400, 0},
      {-10, 8000, 400, -10},
      {399, 8000, 400, 399},
      {50, 8000, 800, 25},      // frame from -8000 to 8000 twips: 800 px showing 0..8000
      {3, 8010, 401, 3},        // a frame edge inside a pixel
      {7, 8000, 0, 7},          // no stage: left as it is
  };
  for (const auto& c : cases)
    EXPECT_EQ(swfplay::stage_to_movie(c.pixel, c.far_edge_twips, c.stage_pixels), c.expected)
        << c.pixel << " " << c.far_edge_twips << " " << c.stage_pixels;
}

}  // namespace
