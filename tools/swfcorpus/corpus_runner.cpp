/*
 * Runs a corpus of player tests, each a folder holding test.swf and the expected trace in
 * output.txt. run_test swaps in file-opener, log and trace hooks that write through the g_ globals
 * into the current result. It then advances the movie for the frame count in test.toml, playing
 * input.json between frames, and puts the previous hooks back. The other functions read the
 * known-differences list, find test folders, count unexpected outcomes and phrase a likely cause
 * for a mismatch from the collected errors or the first differing line.
 */
#include "swfcorpus/corpus_runner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/builtins/builtins.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/vm/as_globals.h"
#include "swfcorpus/input_script.h"

namespace swfcorpus {

namespace {

fs::path g_folder;
// Each base_file made by folder_opener reads straight from one of these buffers; growing the outer
// vector moves the inner vectors without moving their bytes, so earlier files keep valid data
// until run_test clears them.
std::vector<std::vector<unsigned char>> g_buffers;   // alive while streams read them
// g_trace and g_errors point into the running test's result and are null outside run_test, so
// callbacks arriving then are dropped.
std::string* g_trace = nullptr;
std::vector<std::string>* g_errors = nullptr;
constexpr size_t MAX_ERRORS = 20;
bool g_echo = false;

void collect_errors(bool is_error, const char* text) {
  if (g_echo) std::fputs(text, stderr);
  // All log text is echoed when asked, but only error messages are kept, at most MAX_ERRORS per
  // test, with trailing newlines removed.
  if (!is_error || !g_errors || g_errors->size() >= MAX_ERRORS) return;
  std::string line(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  g_errors->push_back(line);
}

std::vector<unsigned char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty vector, which run_test takes as no test to run.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const fs::path& path) {
  std::vector<unsigned char> bytes = read_bytes(path);
  std::string out;
  // Dropping every carriage return lets files saved with CRLF endings compare equal to the LF
  // output of the trace.
  for (unsigned char c : bytes)
    if (c != '\r') out += char(c);
  return out;
}

// Movies the test loads come from its own folder, by bare name only.
swf::base_file* folder_opener(const char* path) {
  // Only the file name is kept, so any folder part of the requested path is ignored, and a null or
  // empty name opens nothing.
  fs::path name = fs::path(path ? path : "").filename();
  if (name.empty()) return nullptr;
  fs::path file = g_folder / name;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  g_buffers.push_back(read_bytes(file));
  const std::vector<unsigned char>& data = g_buffers.back();
  auto* f = new swf::base_file(swf::base_file::memory_buffer, int(data.size()), data.data());
  f->set_name(path);
  return f;
}

void collect_trace(const char* text) {
  if (!g_trace) return;
  *g_trace += text;
  *g_trace += '\n';
}

// Hands the movie the recorded events from *next up to the next Wait
// (which is used up too): pointer events through the root's pointer entry
// point, each handled at once as a player handles a real one, key events
// through the player's key entry point.
void feed_input(swf::player* p, swf::root* r, const std::vector<input_event>& events, size_t* next,
                int* buttons) {
  int x = 0, y = 0, ignored = 0;
  r->get_mouse_state(&x, &y, &ignored);
  for (; *next < events.size(); ++*next) {
    const input_event& e = events[*next];
    if (e.kind == input_event::wait) {
      // The Wait is used up by hand because returning skips the loop's increment; the next call
      // starts just after it.
      ++*next;
      return;
    }
    if (e.kind == input_event::mouse_move || e.kind == input_event::mouse_down ||
        e.kind == input_event::mouse_up) {
      const int last = *buttons;
      // buttons is kept across calls so a move after a press still reports the button held, while
      // last passes the state before this event.
      if (e.kind == input_event::mouse_down) *buttons = 1;
      if (e.kind == input_event::mouse_up) *buttons = 0;
      x = e.x;
      y = e.y;
      r->notify_mouse_state(x, y, *buttons, last);
      r->handle_mouse();
    } else if ((e.kind == input_event::key_down || e.kind == input_event::key_up) && e.key_code) {
      swf::notify_key_event(p, e.key_code, e.kind == input_event::key_down);
    }
  }
}

// The recorded input of a test folder; none when it has no input.json or
// the file cannot be read (reported as a player error).
std::vector<input_event> input_of(const fs::path& test_dir, std::vector<std::string>* errors) {
  std::vector<input_event> events;
  const fs::path file = test_dir / "input.json";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return events;
  std::string why;
  if (!read_input_script(read_text(file), &events, &why)) {
    errors->push_back("input.json: " + why);
    // A script that fails partway is dropped entirely rather than played in part.
    events.clear();
  }
  return events;
}

// Strips trailing newlines and spaces, not tabs, so a missing final newline or extra blank lines
// at the end do not count as a mismatch.
std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

void set_echo_log(bool on) { g_echo = on; }

int frames_of(const fs::path& test_dir) {
  std::ifstream in(test_dir / "test.toml");
  std::string line;
  while (std::getline(in, line)) {
    for (const char* key : {"num_frames", "num_ticks"}) {
      // A line counts when it begins with either key at column 0, and the first such line wins.
      // For "num_frames = 5" atoi skips the blank and gives 5; zero, negative or unparsable
      // values, and a missing file, give one frame.
      if (line.rfind(key, 0) != 0) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      int n = std::atoi(line.c_str() + eq + 1);
      return n > 0 ? n : 1;
    }
  }
  return 1;
}

test_result run_test(const fs::path& test_dir, double budget_seconds) {
  test_result r;
  r.name = test_dir.filename().string();
  r.expected = read_text(test_dir / "output.txt");
  std::vector<unsigned char> bytes = read_bytes(test_dir / "test.swf");
  // Without test.swf the result keeps matched false and has no actual output.
  if (bytes.empty()) return r;

  swf::install_action_interpreter();
  swf::install_builtin_classes();
  // Each of the four hooks is saved before being replaced and put back after the run, so later
  // tests and callers see the earlier settings again.
  double saved_budget = swf::get_action_time_limit();
  swf::set_action_time_limit(budget_seconds);
  swf::file_opener_callback saved_opener = swf::get_file_opener_callback();
  swf::register_file_opener_callback(folder_opener);
  swf::log_callback saved_log = swf::get_log_callback();
  swf::register_log_callback(collect_errors);
  // g_errors is set before the movie is read, so loading errors are collected too.
  g_errors = &r.errors;
  swf::trace_listener saved_listener = swf::get_trace_listener();
  swf::set_trace_listener(collect_trace);
  g_folder = test_dir;
  g_trace = &r.actual;
  {
    swf::gc_ptr<swf::player> p = new swf::player;
    p->set_workdir((test_dir.string() + "/").c_str());
    swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
    def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
    if (def->has_header()) {
      swf::gc_ptr<swf::root> root = new swf::root(p.get(), def.get());
      // A zero or negative frame rate falls back to 24 frames per second.
      float rate = def->get_frame_rate() > 0 ? def->get_frame_rate() : 24.0f;
      int frames = frames_of(test_dir);
      const std::vector<input_event> input = input_of(test_dir, &r.errors);
      size_t next_event = 0;
      int buttons = 0;
      for (int i = 0; i < frames; ++i) {
        // Input is fed after each frame's advance, so events before the first Wait reach the movie
        // after frame 1 has run.
        root->advance(1.0f / rate);
        feed_input(p.get(), root.get(), input, &next_event, &buttons);
      }
    }
  }
  g_trace = nullptr;
  g_errors = nullptr;
  // Clearing here ends the bytes behind every file folder_opener made during this test.
  g_buffers.clear();
  swf::set_trace_listener(saved_listener);
  swf::register_log_callback(saved_log);
  swf::register_file_opener_callback(saved_opener);
  swf::set_action_time_limit(saved_budget);
  r.matched = trim_end(r.actual) == trim_end(r.expected);
  return r;
}

std::map<std::string, std::string> read_known_differences(const fs::path& file) {
  std::map<std::string, std::string> known;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The name runs to the first space or tab and the rest, less leading blanks, is the reason. A
    // line with no blank is a name with an empty reason, and a repeated name keeps its last
    // reason.
    size_t space = line.find_first_of(" \t");
    std::string name = line.substr(0, space);
    std::string reason;
    if (space != std::string::npos) {
      size_t start = line.find_first_not_of(" \t", space);
      if (start != std::string::npos) reason = line.substr(start);
    }
    known[name] = reason;
  }
  return known;
}

std::vector<fs::path> test_folders(const fs::path& corpus) {
  std::vector<fs::path> found;
  std::error_code ec;
  // Only direct subfolders holding a regular test.swf count; an unreadable corpus gives an empty
  // list through ec, and sorting fixes the run order.
  for (const auto& entry : fs::directory_iterator(corpus, ec))
    if (fs::is_regular_file(entry.path() / "test.swf", ec)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

summary summarize(const std::vector<test_result>& results,
                  const std::map<std::string, std::string>& known) {
  summary s;
  for (const test_result& r : results) {
    ++s.tests;
    bool listed = known.count(r.name) != 0;
    if (r.matched) ++s.matched;
    // A listed test that now matches shows the list is out of date, and an unlisted mismatch is a
    // new failure.
    if (r.matched && listed) s.unexpected_matches.push_back(r.name);
    if (!r.matched && !listed) s.unexpected_mismatches.push_back(r.name);
  }
  return s;
}

std::string guess_reason(const fs::path& test_dir, const test_result& r) {
  std::error_code ec;
  const std::string prefix = fs::exists(test_dir / "input.json", ec) ? "with its recorded input: " : "";
  return prefix + guess_cause(r);
}

std::string guess_cause(const test_result& r) {
  // The checks run in priority order over all errors: a missing class beats a missing method,
  // which beats the per-error checks below. For "unknown class 'Foo' used", 15 skips the text up
  // to the opening quote and the name ends at the next quote, giving Foo.
  for (const std::string& e : r.errors) {
    size_t at = e.find("unknown class '");
    if (at != std::string::npos) {
      std::string name = e.substr(at + 15);
      name = name.substr(0, name.find('\''));
      return "needs the built-in class " + name;
    }
  }
  for (const std::string& e : r.errors) {
    size_t at = e.find("can't find method ");
    // 18 is the length of "can't find method "; the rest of the message is kept as the method.
    if (at != std::string::npos) return "needs the built-in method " + e.substr(at + 18);
  }
  for (const std::string& e : r.errors) {
    if (e.find("todo opcode") != std::string::npos) return "uses an action this player leaves unfinished (" + e + ")";
    if (e.find("ran longer than") != std::string::npos) return "its script runs past the time budget";
    if (e.find("nested calls deeper") != std::string::npos) return "recurses past the call-depth limit";
  }
  std::string d = first_difference(r.expected, r.actual);
  // Long differences are cut to 110 characters, 107 kept plus the ellipsis.
  if (d.size() > 110) d = d.substr(0, 107) + "...";
  return "output differs, " + d;
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    bool he = bool(std::getline(e, le));
    bool ha = bool(std::getline(a, la));
    if (!he && !ha) return "no difference";
    if (!he) le = "<end>";
    if (!ha) la = "<end>";
    if (le != la || !he || !ha)
      return "line " + std::to_string(line) + ": expected \"" + le + "\", got \"" + la + "\"";
  }
}

}  // namespace swfcorpus
