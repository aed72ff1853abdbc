// MovieClipLoader and loadMovie: movies come only through the player's file
// opener, listeners hear the load in order, a missing file is an error
// event, and urls that would leave the game's files are refused.
#include <gtest/gtest.h>

#include "builtin_stage.h"
#include "swf/format/settings.h"

namespace swf::test {
namespace {

// Function-local statics shared by the plain C callbacks below, which cannot capture anything, and
// by the tests that read them.
std::string& heard() {
  static std::string log;
  return log;
}

std::vector<std::string>& opened() {
  static std::vector<std::string> paths;
  return paths;
}

swfbuild::Bytes& child_bytes() {
  static swfbuild::Bytes bytes;
  return bytes;
}

// Serves "child.swf" from memory; every other path is missing.
base_file* memory_opener(const char* path) {
  // Every path is recorded before the check, so a test can tell which urls reached the opener at
  // all.
  opened().push_back(path);
  if (std::string(path) != "child.swf") return nullptr;
  // The buffer points at child_bytes, which lives in a static and so outlasts the file.
  return new base_file(base_file::memory_buffer, int(child_bytes().size()), child_bytes().data());
}

// Appends the event name, then any arguments in parentheses, then a space: onLoadStart with
// "/slot" gives "start(/slot) ".
void note_event(const fn_call& fn, const char* name) {
  heard() += name;
  for (int i = 0; i < fn.nargs; ++i) heard() += std::string(i ? "," : "(") + fn.arg(i).to_string();
  heard() += fn.nargs ? ") " : " ";
}
void on_start(const fn_call& fn) { note_event(fn, "start"); }
void on_init(const fn_call& fn) { note_event(fn, "init"); }
// Only the name is logged, so the log does not depend on the progress arguments.
void on_progress(const fn_call& fn) { heard() += "progress "; }
void on_complete(const fn_call& fn) { note_event(fn, "complete"); }
void on_error(const fn_call& fn) { note_event(fn, "error"); }

struct loader_stage : builtin_stage {
  // Initialized before the constructor body swaps in memory_opener and restored by the destructor,
  // so later tests get the earlier opener back.
  file_opener_callback saved = get_file_opener_callback();
  as_value loader;

  // The child movie is a square (shape 1, size 5) placed at depth 1; the stage itself plays
  // child_movie, whose empty sprite is placed as "slot".
  loader_stage() : builtin_stage(child_movie()) {
    swfbuild::Movie child;
    define_square(child, 1, 5);
    child.place(1, 1).showFrame();
    child_bytes() = child.bytes();
    register_file_opener_callback(memory_opener);
    heard().clear();
    opened().clear();
    player* p = the_player.get();
    loader = call_global("MovieClipLoader");
    as_value listener = call_global("Object");
    const struct {
      const char* name;
      as_c_function_ptr fn;
    } events[] = {{"onLoadStart", on_start}, {"onLoadInit", on_init}, {"onLoadProgress", on_progress},
                  {"onLoadComplete", on_complete}, {"onLoadError", on_error}};
    // Each loader event gets its logging function as a member of one listener object.
    for (const auto& e : events) listener.to_object()->set_member(base_stringi(e.name), as_value(new as_c_function(p, e.fn)));
    call(loader, "addListener", {listener});
    // Held by the movie, as a script would hold them, so that the
    // collector's pass keeps them.
    movie()->set_member(base_stringi("keep"), listener);
    movie()->set_member(base_stringi("loader"), loader);
  }
  ~loader_stage() { register_log_callback(nullptr), register_file_opener_callback(saved); }

  static swfbuild::Movie child_movie() {
    swfbuild::Movie m;
    swfbuild::Sprite empty;
    empty.showFrame();
    m.defineSprite(2, empty);
    swfbuild::Place p = swfbuild::Place::add(2, 1);
    p.name = "slot";
    m.place(p).showFrame();
    return m;
  }
};

TEST(MovieClipLoader, EventsInOrder) {
  loader_stage s;
  // loadClip returns true and onLoadStart fires at once; the other events come on the next
  // advance.
  EXPECT_TRUE(s.call(s.loader, "loadClip", {"child.swf", "slot"}).to_bool());
  EXPECT_EQ(heard(), "start(/slot) ");
  s.the_root->advance(0.01f);
  EXPECT_EQ(heard(), "start(/slot) init(/slot) progress complete(/slot) ");
  character* slot = s.child("slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->get_id(), -1);                       // the loaded movie's clip
  ASSERT_NE(slot->get_character(0), nullptr);          // with the child's square
  s.the_root->advance(0.01f);                          // the loader has left the advance
  EXPECT_EQ(heard(), "start(/slot) init(/slot) progress complete(/slot) ");
  // unloadClip removes the clip named slot.
  s.call(s.loader, "unloadClip", {"slot"});
  EXPECT_EQ(s.child("slot"), nullptr);
}

TEST(MovieClipLoader, MissingFileAndUnsafeUrls) {
  loader_stage s;
  EXPECT_FALSE(s.call(s.loader, "loadClip", {"missing.swf", "slot"}).to_bool());
  EXPECT_EQ(heard(), "error(/slot,URLNotFound) ");
  EXPECT_NE(logged().find("can't create movie from missing.swf"), std::string::npos);
  // Absolute, drive, http and parent-directory urls each end in the same error event and are
  // refused before the opener is asked, as the check after the loop shows.
  for (const char* url : {"/etc/passwd", "C:\\game\\x.swf", "http://host/x.swf", "../x.swf", "a/../../x.swf"}) {
    heard().clear();
    EXPECT_FALSE(s.call(s.loader, "loadClip", {url, "slot"}).to_bool()) << url;
    EXPECT_EQ(heard(), "error(/slot,URLNotFound) ") << url;
  }
  EXPECT_EQ(opened(), std::vector<std::string>{"missing.swf"});   // nothing else reached the opener
  // With only the url given, loadClip returns false.
  EXPECT_FALSE(s.call(s.loader, "loadClip", {"child.swf"}).to_bool());   // needs two arguments
}

TEST(MovieClipLoader, LoadMovieGoesThroughTheOpenerToo) {
  loader_stage s;
  as_value slot(s.child("slot"));
  // loadMovie refuses the absolute path without the opener seeing it; it then loads child.swf into
  // the slot, replacing it with the loaded clip of id -1, and unloadMovie removes that clip.
  s.call(slot, "loadMovie", {"/etc/passwd"});
  EXPECT_TRUE(opened().empty());
  s.call(slot, "loadMovie", {"child.swf"});
  ASSERT_NE(s.child("slot"), nullptr);
  EXPECT_EQ(s.child("slot")->get_id(), -1);
  s.call(as_value(s.child("slot")), "unloadMovie");
  EXPECT_EQ(s.child("slot"), nullptr);
}

}  // namespace
}  // namespace swf::test
