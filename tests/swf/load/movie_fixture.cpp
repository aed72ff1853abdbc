/*
 * Serves test movies to the loader from memory and records what it logs. `put_file` stores bytes
 * under a path in the static `files()` map, and `memory_opener` hands those bytes out as a
 * memory-buffer `base_file` when `create_movie` asks for that path. `capture_log` appends every
 * message, with its error flag, to `g_log`, which `logged`, `logged_error` and `log_text` search.
 * `SetUp` clears both stores and registers the callbacks, and `TearDown` unregisters them. The
 * `raw_*` helpers build headers, tags and whole movies byte by byte.
 */
#include "movie_fixture.h"

namespace swf::test {
namespace {

// This log is shared by all fixture instances and cleared only in `SetUp`, so each check sees
// everything logged since the last reset, across several loads.
std::vector<std::pair<bool, std::string>> g_log;

void capture_log(bool is_error, const char* text) { g_log.emplace_back(is_error, text); }

base_file* memory_opener(const char* path) {
  auto it = LoaderTest::files().find(path);
  // Unknown paths give null, which `create_movie` reports as a failure to open.
  if (it == LoaderTest::files().end()) return nullptr;
  auto* f = new base_file(base_file::memory_buffer, int(it->second.size()), it->second.data());
  f->set_name(path);
  return f;
}

}  // namespace

std::map<std::string, bytes>& LoaderTest::files() {
  // A function-local static exists before any test or the opener first touches it.
  static std::map<std::string, bytes> stored;
  return stored;
}

// Tests also call this mid-test to reset the log and the stored files between cases.
void LoaderTest::SetUp() {
  g_log.clear();
  files().clear();
  register_log_callback(capture_log);
  register_file_opener_callback(memory_opener);
  set_texture_bridge(&m_bridge);
  set_verbose_parse(true);
}

void LoaderTest::TearDown() {
  set_verbose_parse(false);
  set_texture_bridge(nullptr);
  register_file_opener_callback(nullptr);
  register_log_callback(nullptr);
}

gc_ptr<movie_def_impl> LoaderTest::load(const bytes& data, const std::string& path) {
  // Storing replaces any earlier bytes under the same path.
  put_file(path, data);
  return create_movie(path.c_str());
}

gc_ptr<movie_def_impl> LoaderTest::load(swfbuild::Movie& m, const std::string& path) {
  // A builder error is reported, but loading still goes ahead.
  EXPECT_TRUE(m.ok()) << m.error();
  return load(m.bytes(), path);
}

bool LoaderTest::logged(const std::string& text) const {
  for (const auto& line : g_log)
    if (line.second.find(text) != std::string::npos) return true;
  return false;
}

bool LoaderTest::logged_error(const std::string& text) const {
  for (const auto& line : g_log)
    if (line.first && line.second.find(text) != std::string::npos) return true;
  return false;
}

std::string LoaderTest::log_text() const {
  std::string all;
  for (const auto& line : g_log) all += line.second;
  return all;
}

// The length is written little-endian, low byte first.
bytes raw_header(const char sig[3], uint8_t version, uint32_t length) {
  return {uint8_t(sig[0]), uint8_t(sig[1]), uint8_t(sig[2]), version, uint8_t(length),
          uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

bytes raw_tag(int code, const bytes& body, bool force_long) {
  bytes out;
  size_t len = body.size();
  // Short form: code << 6 | length in 16 bits, low byte first. For example, code 43 with 3 bytes
  // gives 2755 = 0x0AC3, written C3 0A. `force_long` uses the long form even for short bodies.
  if (len < 63 && !force_long) {
    uint16_t h = uint16_t((code << 6) | len);
    out = {uint8_t(h), uint8_t(h >> 8)};
  } else {
    // Long form: 63 in the length bits, then the real length as four little-endian bytes.
    uint16_t h = uint16_t((code << 6) | 63);
    out = {uint8_t(h), uint8_t(h >> 8), uint8_t(len), uint8_t(len >> 8), uint8_t(len >> 16), uint8_t(len >> 24)};
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bytes raw_movie(const std::vector<bytes>& tags, uint16_t frames, const char* sig) {
  // The rect byte 0 gives zero-bit fields, and the rate bytes 0x00, 24 give 24.0 frames per
  // second.
  bytes body = {0x00, 0x00, 24, uint8_t(frames), uint8_t(frames >> 8)};   // RECT of 0 bits
  for (const bytes& t : tags) body.insert(body.end(), t.begin(), t.end());
  // The length counts the 8 header bytes plus the uncompressed body, for CWS as well.
  bytes out = raw_header(sig, 8, uint32_t(body.size() + 8));
  if (sig[0] == 'C') {
    bytes z = swfbuild::zlibCompress(body);
    out.insert(out.end(), z.begin(), z.end());
  } else {
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace swf::test
