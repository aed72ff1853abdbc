// swfinfo FILE.swf — loads a movie through the player's own loader with
// parse tracing on, prints every tag as the loader logs it, then a summary
// of the header and the dictionary. Exit code 0 when the movie loaded,
// 1 when it was refused (the logged error is printed), 2 for bad usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/load/execute_tags.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/load/sprite_definition.h"

namespace {

// The main movie's folder with its trailing slash, or empty when the path has none; host_opener
// prefixes it to import paths.
std::string g_directory;
// Owns the bytes each opened file reads from; they are freed only at the end of main, after the
// movie is released, since the memory-buffer files point into them.
std::vector<std::vector<uint8_t>*> g_buffers;
// The most recent error the loader logged, shown when the movie is refused.
std::string g_last_error;

// Each log line is written as it arrives, errors on stderr and the rest on stdout, so the parse
// trace appears in load order.
void print_log(bool is_error, const char* text) {
  if (is_error) g_last_error = text;
  std::fputs(text, is_error ? stderr : stdout);
}

// Reads the whole file into a new vector that the caller then owns; null when the file cannot be
// opened.
std::vector<uint8_t>* read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  return new std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Movies named by imports are looked for beside the main movie as well.
swf::base_file* host_opener(const char* path) {
  // The path as given is tried first, then the same path under the main movie's folder.
  std::vector<uint8_t>* data = read_host_file(path);
  if (!data && !g_directory.empty()) data = read_host_file(g_directory + path);
  if (!data) return nullptr;
  g_buffers.push_back(data);
  auto* f = new swf::base_file(swf::base_file::memory_buffer, int(data->size()), data->data());
  f->set_name(path);
  return f;
}

// Counts control tags by kind over the playlists of all frames; the map prints the kinds sorted by
// name.
void print_frame_tags(const swf::movie_definition_sub& m) {
  std::map<std::string, int> counts;
  for (int f = 0; f < m.get_frame_count(); ++f) {
    if (const swf::frame_tags* tags = m.get_playlist(f))
      for (const swf::execute_tag* t : *tags) counts[t->kind_name()]++;
  }
  for (const auto& [kind, n] : counts) std::printf("    %-22s %d\n", kind.c_str(), n);
}

void print_summary(const swf::movie_def_impl& m) {
  const swf::rect& r = m.get_frame_rect();
  std::printf("\n== summary ==\n");
  std::printf("version        %d\n", m.get_version());
  // Rectangle coordinates are in twips, twenty to a pixel, hence the division.
  std::printf("frame size     %g x %g px (xmin %g, ymin %g)\n", m.get_width_pixels(), m.get_height_pixels(),
              r.x_min / 20.0, r.y_min / 20.0);
  std::printf("frame rate     %g\n", m.get_frame_rate());
  std::printf("frame count    %d\n", m.get_frame_count());
  std::printf("loaded bytes   %d\n", m.get_loaded_bytes());
  std::printf("actionscript 3 %s\n", m.is_as3() ? "yes" : "no");
  std::printf("control tags:\n");
  print_frame_tags(m);

  // Collected into a map so characters print in id order, sprites with their own frame counts.
  std::map<int, std::string> dictionary;
  for (const auto& e : m.get_dictionary()) {
    std::string kind = e.second->kind_name();
    if (auto* sprite = dynamic_cast<const swf::sprite_definition*>(e.second.get()))
      kind += " (" + std::to_string(sprite->get_frame_count()) + " frames)";
    dictionary[e.first] = kind;
  }
  std::printf("dictionary     %zu characters\n", dictionary.size());
  for (const auto& [id, kind] : dictionary) std::printf("    %5d  %s\n", id, kind.c_str());

  std::map<int, std::string> labels;
  // Keyed by frame number so the labels print in frame order.
  for (const auto& e : m.get_named_frames()) labels[e.second] = e.first.c_str();
  std::printf("labels         %zu\n", labels.size());
  for (const auto& [frame, name] : labels) std::printf("    frame %d: %s\n", frame, name.c_str());

  std::printf("exports        %d\n", m.get_exports().size());
  for (const auto& e : m.get_exports()) std::printf("    %s (%s)\n", e.first.c_str(), e.second->kind_name());
  std::printf("imports        %d\n", m.get_imports().size());
  for (const swf::import_info& i : m.get_imports())
    std::printf("    %d <- %s from %s\n", i.m_character_id, i.m_symbol.c_str(), i.m_source_url.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: swfinfo FILE.swf\n");
    return 2;
  }
  std::string path = argv[1];
  size_t slash = path.find_last_of('/');
  g_directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);

  swf::register_log_callback(print_log);
  swf::register_file_opener_callback(host_opener);
  // Tracing is on only while loading, so tags are logged as they are parsed and the summary prints
  // without loader output.
  swf::set_verbose_parse(true);
  swf::gc_ptr<swf::movie_def_impl> m = swf::create_movie(path.c_str());
  swf::set_verbose_parse(false);

  int status = 0;
  // A movie that loaded with no frames is reported as refused as well.
  if (!m || m->get_frame_count() == 0) {
    std::fprintf(stderr, "swfinfo: movie refused: %s", g_last_error.empty() ? "unknown error\n" : g_last_error.c_str());
    status = 1;
  } else {
    print_summary(*m);
  }
  // The movie is released before the buffers are deleted because its files read from them.
  m = nullptr;
  for (auto* b : g_buffers) delete b;
  return status;
}
