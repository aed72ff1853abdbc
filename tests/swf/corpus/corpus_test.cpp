// Every movie of the shared SWF corpus must load (or be refused with a
// logged error) without a crash, a hang or a sanitizer report, and its
// header must read as the corpus manifest says.
//
// The corpus is found at $PH_SWF_CORPUS or next to the source tree
// (../shared/corpus/swf-avm1); the test is skipped when it is absent.
#include <gtest/gtest.h>

#include "MissingPart.h"

#include "swf/Corpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"

namespace swf {
namespace {

namespace fs = std::filesystem;

struct manifest_row {
  int version = 0;
  int frame_count = 0;
};

std::map<std::string, manifest_row> read_manifest(const fs::path& file) {
  std::map<std::string, manifest_row> rows;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);   // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
    if (cols.size() < 8) continue;
    rows[cols[0]] = {std::atoi(cols[3].c_str()), std::atoi(cols[7].c_str())};
  }
  return rows;
}

fs::path g_folder;
std::vector<std::vector<uint8_t>> g_buffers;   // kept alive while streams use them
int g_errors = 0;
int g_lines = 0;

void count_log(bool is_error, const char*) {
  ++g_lines;
  if (is_error) ++g_errors;
}

// Opens files of the movie's own folder (imports name their neighbours).
base_file* folder_opener(const char* path) {
  std::ifstream in(g_folder / path, std::ios::binary);
  if (!in) return nullptr;
  g_buffers.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<uint8_t>& data = g_buffers.back();
  auto* f = new base_file(base_file::memory_buffer, int(data.size()), data.data());
  f->set_name(path);
  return f;
}

TEST(SwfCorpus, EveryMovieLoadsWithItsManifestHeader) {
  fs::path dir = corpus::directory();
  if (!fs::exists(dir / "manifest.tsv")) PH_SKIP_OR_FAIL("no corpus at " << dir);
  std::map<std::string, manifest_row> manifest = read_manifest(dir / "manifest.tsv");
  register_file_opener_callback(folder_opener);
  register_log_callback(count_log);
  set_verbose_parse(true);   // run the trace formatting too

  int movies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    std::string relative = fs::relative(entry.path(), dir).string();
    SCOPED_TRACE(relative);
    g_folder = entry.path().parent_path();
    g_buffers.clear();
    gc_ptr<movie_def_impl> m = create_movie(entry.path().filename().string().c_str());
    ASSERT_TRUE(m);
    ++movies;
    auto row = manifest.find(fs::relative(g_folder, dir).string());
    if (entry.path().filename() == "test.swf" && row != manifest.end()) {
      EXPECT_EQ(m->get_version(), row->second.version);
      int expected_frames = row->second.frame_count < 1 ? 1 : row->second.frame_count;
      EXPECT_EQ(m->get_frame_count(), expected_frames);
    }
  }
  set_verbose_parse(false);
  register_log_callback(nullptr);
  register_file_opener_callback(nullptr);
  EXPECT_GE(movies, 600);
  RecordProperty("movies", movies);
  RecordProperty("logged_errors", g_errors);
}

}  // namespace
}  // namespace swf
