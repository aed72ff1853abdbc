// Conformance runner over the ActionScript 1/2 test corpus: plays each
// test movie for the frames its test.toml names, handing it the mouse and
// key input it recorded (input.json) after each frame, collects what it
// traces and compares that with its output.txt.
//
// The player is deliberately smaller than the reference player and gives
// some actions its own meaning, so a checked-in list names the tests that
// are known not to match, each with a one-line reason. A run is good when
// every test outside the list matches and every listed test still differs
// (so the list only ever shrinks).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace swfcorpus {

namespace fs = std::filesystem;

struct test_result {
  std::string name;
  bool matched = false;
  std::string actual;     // what the movie traced, one line each
  std::string expected;   // output.txt with its line ends made "\n"
  std::vector<std::string> errors;   // errors the player logged (the first few)
};

// The frames test.toml asks for (num_frames, or num_ticks taken as frames);
// 1 when it says neither.
int frames_of(const fs::path& test_dir);

// With echo on, everything the player logs is also printed on stderr.
void set_echo_log(bool on);

// Plays one test folder; budget_seconds limits each script run.
test_result run_test(const fs::path& test_dir, double budget_seconds);

// The list of known differences: "name  reason" per line, '#' comments.
std::map<std::string, std::string> read_known_differences(const fs::path& file);

// Every test folder of the corpus (those holding test.swf), sorted.
std::vector<fs::path> test_folders(const fs::path& corpus);

struct summary {
  int tests = 0;
  int matched = 0;
  std::vector<std::string> unexpected_mismatches;   // not listed, yet different
  std::vector<std::string> unexpected_matches;      // listed, yet matching
  bool good() const { return unexpected_mismatches.empty() && unexpected_matches.empty(); }
};

summary summarize(const std::vector<test_result>& results,
                  const std::map<std::string, std::string>& known);

// A one-line reason for a mismatch, from what the player logged and what
// the test needs (for writing the known-differences list).
std::string guess_reason(const fs::path& test_dir, const test_result& r);
// The cause part of it, from the player's errors and the first difference.
std::string guess_cause(const test_result& r);

// First line where the two texts differ, as a short description.
std::string first_difference(const std::string& expected, const std::string& actual);

}  // namespace swfcorpus
