// Every corpus movie runs its scripts for 60 frames, with the built-ins,
// the pointer wandering, the button going down and up and keys pressed and
// released, without a crash, a hang or a sanitizer report (the sanitizer
// build runs this same test).
#include <gtest/gtest.h>

#include "MissingPart.h"

#include "swf/Corpus.h"
#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/builtins/builtins.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"

namespace swf {
namespace {

void play_with_scripts(const std::vector<unsigned char>& bytes) {
  gc_ptr<player> p = new player;
  gc_ptr<movie_def_impl> def = new movie_def_impl;
  def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
  gc_ptr<root> r = new root(p.get(), def.get());
  set_root(p.get(), r.get());
  int last_buttons = 0;
  for (int i = 0; i < 60; ++i) {
    int buttons = (i / 5) % 2;
    r->notify_mouse_state((i * 37) % 550, (i * 53) % 400, buttons, last_buttons);
    last_buttons = buttons;
    // Arrow keys, space and A go down and up in turn.
    static const int k_keys[] = {37, 38, 39, 40, 32, 65};
    notify_key_event(p.get(), k_keys[(i / 2) % 6], i % 2 == 0);
    r->advance(1.0f / 30);
  }
  set_root(p.get(), nullptr);
}

TEST(SwfCorpusScripts, EveryMovieRunsItsScriptsForSixtyFrames) {
  if (!corpus::present()) PH_SKIP_OR_FAIL("no corpus at " << corpus::directory());
  install_action_interpreter();
  install_builtin_classes();
  double saved_limit = get_action_time_limit();
  set_action_time_limit(0.5);   // the one endless test must not take minutes
  log_callback saved = get_log_callback();
  register_log_callback(nullptr);
  set_verbose_action(true);     // the tracing code runs too
  int played = 0;
  for (const auto& swf : corpus::movies()) {
    SCOPED_TRACE(swf.string());
    std::vector<unsigned char> bytes = corpus::readFile(swf);
    if (bytes.empty()) continue;
    play_with_scripts(bytes);
    ++played;
  }
  set_verbose_action(false);
  register_log_callback(saved);
  set_action_time_limit(saved_limit);
  EXPECT_GT(played, 600);
}

}  // namespace
}  // namespace swf
