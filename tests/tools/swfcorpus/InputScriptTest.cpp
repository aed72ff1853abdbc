// The recorded input of corpus tests: events read from their JSON form,
// key names turned into the player's key codes, damaged files refused.
#include <gtest/gtest.h>

#include "swfcorpus/input_script.h"

namespace {

using swfcorpus::input_event;

TEST(InputScript, ReadsTheEventsInOrder) {
  // Coordinates may have fractions: 160.4 reads as 160 and 12.0 as 12. A key is either a {"Char":
  // ...} object or a name such as "Enter".
  const char text[] = R"([
    { "type": "MouseMove", "pos": [160, 160.4] },
    { "type": "Wait" },
    { "type": "MouseDown", "pos": [ 12.0, -3.0 ], "btn": "Left" },
    { "type": "MouseUp", "pos": [12, -3], "btn": "Left" },
    { "type": "KeyDown", "key": { "Char": "a" } },
    { "type": "TextInput", "codepoint": "a" },
    { "type": "KeyUp", "key": "Enter" }
  ])";
  std::vector<input_event> events;
  std::string error;
  ASSERT_TRUE(swfcorpus::read_input_script(text, &events, &error)) << error;
  ASSERT_EQ(events.size(), 7u);
  // TextInput has no kind of its own and reads as other. Events that are not keys keep key code 0.
  const struct {
    input_event::kind_t kind;
    int x, y, key;
  } expected[] = {
      {input_event::mouse_move, 160, 160, 0}, {input_event::wait, 0, 0, 0},
      {input_event::mouse_down, 12, -3, 0},   {input_event::mouse_up, 12, -3, 0},
      {input_event::key_down, 0, 0, 65},      {input_event::other, 0, 0, 0},
      {input_event::key_up, 0, 0, 13},
  };
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].x, expected[i].x) << i;
    EXPECT_EQ(events[i].y, expected[i].y) << i;
    EXPECT_EQ(events[i].key_code, expected[i].key) << i;
  }
}

TEST(InputScript, KeyCodes) {
  const struct {
    const char* character;
    const char* named;
    int code;
  } cases[] = {
      {"a", "", 65},  {"Z", "", 90},         {"7", "", 55},          {" ", "", 32},
      {";", "", 186}, {"'", "", 222},        {"", "ArrowLeft", 37},  {"", "Tab", 9},
      {"", "Backspace", 8}, {"", "PageDown", 34}, {"", "F13", 0},    {"\xC3\xA9", "", 0},
  };
  // Exactly one of the two arguments is set. 0 means no code: F13 and the two-byte UTF-8 é both
  // give 0, while ; and ' map to 186 and 222.
  for (const auto& c : cases)
    EXPECT_EQ(swfcorpus::key_code_of(c.character, c.named), c.code) << c.character << c.named;
}

TEST(InputScript, DamagedTextIsRefused) {
  const char* cases[] = {
      "",                                   // nothing
      "{\"type\": \"Wait\"}",               // no list
      "[{\"type\": \"Wait\"}",              // cut off
      "[{\"type\": \"Wait}]",               // unterminated text
      "[1, 2]",                             // events that are no objects
      "[{\"pos\": [1, 2]}] trailing",       // text after the end
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",   // too deep
  };
  for (const char* text : cases) {
    std::vector<input_event> events;
    std::string error;
    EXPECT_FALSE(swfcorpus::read_input_script(text, &events, &error)) << text;
    // A refusal must also explain itself.
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
