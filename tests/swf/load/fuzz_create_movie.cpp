// libFuzzer target: create_movie over arbitrary bytes held in memory.
//
// Seeds: the build's own movies (tests/fuzzseeds) and every movie of the
// shared SWF corpus: the first corpus directory given on the command line
// receives copies of the corpus movies ($PH_SWF_CORPUS or the copy next to
// the source tree) unless it holds them already.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

// The input is the movie; any other path (imports, cache files) is absent.
swf::base_file* input_opener(const char* path) {
  if (std::string(path) != "fuzz.swf") return nullptr;
  auto* f = new swf::base_file(swf::base_file::memory_buffer, int(g_size), g_data);
  f->set_name(path);
  return f;
}

// Formats every message (so bad format arguments show) and drops it.
void drop_log(bool, const char*) {}

void seed_from_corpus(const std::filesystem::path& seeds) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(seeds, ec) || fs::exists(seeds / "seed0.swf", ec)) return;
  const char* env = std::getenv("PH_SWF_CORPUS");
  fs::path corpus = env ? fs::path(env) : fs::path(PH_SWF_CORPUS_DIR);
  if (corpus.empty()) return;
  if (!fs::is_directory(corpus, ec)) return;
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(corpus, ec)) {
    if (e.path().extension() != ".swf") continue;
    fs::copy_file(e.path(), seeds / ("seed" + std::to_string(n++) + ".swf"), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if ((*argv)[i][0] != '-') {
      seed_from_corpus((*argv)[i]);
      break;
    }
  }
  swf::register_log_callback(drop_log);
  swf::register_file_opener_callback(input_opener);
  swf::set_verbose_parse(true);
  swf::set_verbose_action(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  g_data = data;
  g_size = size;
  swf::gc_ptr<swf::movie_def_impl> m = swf::create_movie("fuzz.swf");
  if (m) {
    m->get_frame_count();
    swf::base_file out(swf::base_file::memory_buffer);
    m->output_cached_data(&out, swf::cache_options());
  }
  return 0;
}
