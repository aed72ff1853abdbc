// swfplay's command line, read into what main and the play loop need.
//
//   swfplay::arguments a;
//   if (!swfplay::parse_arguments(argc, argv, &a)) -> usage, exit code 2
#pragma once
#include "swfplay/swfplay.h"

namespace swfplay {

struct arguments {
  const char* movie = nullptr;
  options play;
  float scale = 1.0f;
  bool trace = false;            // the movie's log on stdout
  bool help = false;
};

// Reads "X,Y@FRAME" (whole stage pixels, X and Y may be negative; FRAME
// from 1) into *out with the given kind. False for anything else.
bool parse_pointer_event(const char* text, pointer_event::kind_t kind, pointer_event* out);

// Reads the options after the program name. False for a bad command line:
// an unknown option, a missing or bad value, or no movie without --help.
bool parse_arguments(int argc, const char* const* argv, arguments* a);

}  // namespace swfplay
