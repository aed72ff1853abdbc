// Test fixture: movies with action code built by swfbuild, played through a
// root with the interpreter installed; the trace lines and the logged
// errors are collected.
//
//   ActionStage s(movieWithCode(Actions().push({1, 2}).op(Op::Add2).op(Op::Trace)));
//   s.play(1);
//   EXPECT_EQ(s.traced(), "3");
#pragma once
#include <string>
#include <vector>

#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/vm/as_globals.h"
#include "swfbuild/Movie.h"

namespace swf::test {

struct ActionLog {
  std::vector<std::string> traces;
  std::vector<std::string> errors;
  std::vector<std::string> messages;
};

inline ActionLog*& currentActionLog() {
  static ActionLog* log = nullptr;
  return log;
}

inline void collectLog(bool isError, const char* text) {
  ActionLog* log = currentActionLog();
  if (!log) return;
  std::string line(text);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (log_is_trace()) log->traces.push_back(line);
  else if (isError) log->errors.push_back(line);
  else log->messages.push_back(line);
}

// A one-frame movie running code in its frame.
inline swfbuild::Movie movieWithCode(const swfbuild::Actions& code, uint8_t version = 8) {
  swfbuild::Movie m;
  m.version(version);
  m.doAction(code).showFrame();
  return m;
}

struct ActionStage {
  swfbuild::Bytes bytes;   // the definition reads from these
  gc_ptr<player> thePlayer;
  gc_ptr<movie_def_impl> def;
  gc_ptr<root> theRoot;
  ActionLog log;
  log_callback savedLog;

  explicit ActionStage(const swfbuild::Movie& m) : bytes(m.bytes()) {
    install_action_interpreter();
    savedLog = get_log_callback();
    currentActionLog() = &log;
    register_log_callback(collectLog);
    thePlayer = new player;
    def = new movie_def_impl;
    def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
    theRoot = new root(thePlayer.get(), def.get());
  }
  ~ActionStage() {
    theRoot = nullptr;
    def = nullptr;
    thePlayer = nullptr;
    register_log_callback(savedLog);
    currentActionLog() = nullptr;
  }

  sprite_instance* movie() const { return theRoot->get_root_movie(); }
  // Advances the root frames times: the first runs frame 0's scripts.
  void play(int frames) {
    for (int i = 0; i < frames; ++i) theRoot->advance(1.0f / 24);
  }
  // Trace lines joined by "|".
  std::string traced() const {
    std::string out;
    for (size_t i = 0; i < log.traces.size(); ++i) out += (i ? "|" : "") + log.traces[i];
    return out;
  }
  bool loggedError(const std::string& part) const {
    for (const std::string& e : log.errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace swf::test
