// The cursor movie of the cursor tests, and movies from swfbuild's text
// descriptions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "swfbuild/Text.h"

namespace cursortest {

// The pointer clip "default_cursor": a magenta 20 x 20 square on
// "default", "hand" and "penalty", nothing on "blank" and "hand_"; the
// caption (cursor_text over the blue 100 x 30 text_bg) 30 pixels to its
// right, in the face "dejavu".
inline const char* const kCursorMovie = R"(
movie version 8 size 1024 768 rate 24
shape 1 rect 0 0 20 20 fill ff00ff
shape 2 rect 0 0 100 30 fill 0000ff
text 3 0 0 300 30 text "" color ffffff fontclass dejavu size 20 readonly
sprite 10
  label default
  place 2 depth 1 at 30 0 name text_bg
  place 3 depth 2 at 30 0 name cursor_text
  place 1 depth 5
  show
  label blank
  remove depth 5
  show
  label hand
  place 1 depth 5
  show
  label hand_
  remove depth 5
  show
  label penalty
  place 1 depth 5
  show
end
place 10 depth 20 name default_cursor
show
)";

inline swfbuild::Bytes movieBytes(const char* description) {
    swfbuild::Movie movie;
    std::string error;
    EXPECT_TRUE(swfbuild::buildFromText(description, movie, error)) << error;
    return movie.bytes();
}

}  // namespace cursortest
