/*
 * Opens a movie file through the registered opener callback, reads it into a new movie_def_impl
 * and, when cache files are enabled, loads that movie's cache file into it. s_loading is a stack
 * of the paths being read at this moment. create_movie pushes the path just before read and pops
 * it just after, so any create_movie call made while read runs can refuse a cycle or too deep a
 * nesting.
 */
#include "swf/load/create_movie.h"

#include <cstring>

#include "swf/base/array.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/load/tag_loaders.h"

namespace swf {
namespace {

// It holds at most MAX_IMPORT_NESTING entries, because a push only happens after the size check
// passes.
array<base_string> s_loading;   // movies being read, outermost first

// Compares whole path strings exactly, so the same file reached through two different spellings is
// not matched.
bool already_loading(const char* path) {
  for (const base_string& p : s_loading)
    if (p == path) return true;
  return false;
}

void read_cache_file(movie_def_impl* m, file_opener_callback opener, const char* path) {
  // For example, "a.swf" gives "a.swf.gsc".
  base_string cache_path = base_string(path) + ".gsc";
  base_file* cache = opener(cache_path.c_str());
  if (cache && cache->get_error() == 0) {
    m->input_cached_data(cache);
  } else {
    SWF_TRACE_PARSE("note: couldn't open cache file '%s'\n", cache_path.c_str());
  }
  delete cache;
}

}  // namespace

movie_def_impl* create_movie(const char* path, const char* workdir) {
  // A null path becomes the empty string, so the comparison, logging and opener calls below always
  // get a valid string.
  if (!path) path = "";
  file_opener_callback opener = get_file_opener_callback();
  if (!opener) {
    log_error("error: no file opener function; can't create movie.\tSee swf::register_file_opener_callback\n");
    return nullptr;
  }
  // An import chain that comes back to a movie still being read would
  // never end.
  if (already_loading(path) || s_loading.size() >= MAX_IMPORT_NESTING) {
    // With MAX_IMPORT_NESTING at 8, up to eight movies can be in the middle of reading; a ninth
    // nested request is refused.
    log_error("error: movie '%s' imports itself or nests too deeply; can't create movie.\n", path);
    return nullptr;
  }
  base_file* in = opener(path);
  if (!in) {
    log_error("failed to open '%s'; can't create movie.\n", path);
    return nullptr;
  }
  if (in->get_error() != 0) {
    log_error("error: file opener can't open '%s'\n", path);
    delete in;
    return nullptr;
  }
  ensure_loaders_registered();

  auto* m = new movie_def_impl;
  m->set_url(path);
  m->set_workdir(workdir);
  s_loading.push_back(path);
  m->read(in);
  s_loading.pop_back();

  // The cache is read after the movie because input_cached_data looks up each record's character
  // by id, and read creates those characters.
  if (get_use_cache_files()) read_cache_file(m, opener, path);
  return m;
}

}  // namespace swf
