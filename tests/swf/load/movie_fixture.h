// Shared set-up for loader tests: movies live in memory under a path, the
// log is captured, and a recording texture bridge stands in for the engine.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/define/bitmap_info.h"
#include "swf/load/create_movie.h"
#include "swf/define/image.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swfbuild/Movie.h"

namespace swf::test {

using bytes = std::vector<uint8_t>;

// A bitmap that remembers what it was made from.
class recorded_bitmap : public bitmap_info {
 public:
  int get_width() const override { return m_width; }
  int get_height() const override { return m_height; }
  float get_declared_width() const override { return m_declared_w; }
  float get_declared_height() const override { return m_declared_h; }
  void set_declared_size(float w, float h) override { m_declared_w = w, m_declared_h = h; }
  void set_dynamic(bool on) override { m_dynamic = on; }

  std::string m_texture_name;
  bytes m_pixels;
  int m_image_type = 0;
  int m_width = 0, m_height = 0;
  float m_declared_w = 0, m_declared_h = 0;
  bool m_dynamic = false;
};

class recording_bridge : public texture_bridge {
 public:
  bitmap_info* make_bitmap_from_image(const image::image_base& img) override {
    auto* b = new recorded_bitmap;
    b->m_image_type = img.type;
    b->m_width = img.width;
    b->m_height = img.height;
    b->m_pixels.assign(img.data, img.data + img.pitch * img.height);
    return b;
  }
  bitmap_info* make_named_texture_bitmap(const char* name) override {
    auto* b = new recorded_bitmap;
    b->m_texture_name = name;
    return b;
  }
  bitmap_info* find_atlas_bitmap(const char* file_name) override {
    auto it = m_atlas.find(file_name);
    if (it == m_atlas.end()) return nullptr;
    auto* b = new recorded_bitmap;
    b->m_texture_name = file_name;
    b->set_declared_size(it->second.first, it->second.second);
    return b;
  }
  bitmap_info* shared_texture_bitmap(const char* file_name) override {
    auto* b = new recorded_bitmap;
    b->m_texture_name = file_name;
    return b;
  }
  std::map<std::string, std::pair<float, float>> m_atlas;
};

class LoaderTest : public ::testing::Test {
 public:
  static std::map<std::string, bytes>& files();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores bytes under path and loads them.
  gc_ptr<movie_def_impl> load(const bytes& data, const std::string& path = "test.swf");
  gc_ptr<movie_def_impl> load(swfbuild::Movie& m, const std::string& path = "test.swf");
  static void put_file(const std::string& path, const bytes& data) { files()[path] = data; }

  bool logged(const std::string& text) const;      // any line containing text
  bool logged_error(const std::string& text) const;
  std::string log_text() const;

  recording_bridge m_bridge;
};

// Raw movie pieces for damaged-file tests.
bytes raw_header(const char sig[3], uint8_t version, uint32_t length);
bytes raw_tag(int code, const bytes& body, bool force_long = false);
// A minimal movie body after the 8-byte header: empty RECT, rate, frames.
bytes raw_movie(const std::vector<bytes>& tags, uint16_t frames = 1, const char* sig = "FWS");

}  // namespace swf::test
