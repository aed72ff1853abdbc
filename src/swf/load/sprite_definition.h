// A DefineSprite: a timeline of its own inside a movie. Definitions live in
// the movie; lookups of characters, bitmaps and exports go there.
#pragma once
#include "swf/base/hash.h"
#include "swf/load/movie_def_impl.h"

namespace swf {

class sprite_definition : public movie_definition_sub {
 public:
  explicit sprite_definition(movie_def_impl* m);
  ~sprite_definition() override;

  // Reads the sprite's frame count and nested tags up to the tag's end.
  void read(swf_stream* in);

  bool is(int id) const override { return id == CLASS_SPRITE_DEFINITION || movie_definition_sub::is(id); }
  const char* kind_name() const override { return "sprite"; }

  int   get_version() const override;
  float get_width_pixels() const override { return 1; }
  float get_height_pixels() const override { return 1; }
  int   get_frame_count() const override { return m_frame_count; }
  float get_frame_rate() const override;

  const frame_tags* get_playlist(int frame) const override;
  character_def* get_exported_resource(const base_string& name) const override;
  character_def* get_character_def(int id) const override;
  bool get_labeled_frame(const base_string& label, int* frame) const override;
  bool get_frame_label(int frame, base_string* label) const override;

  void add_character(int id, character_def* def) override;
  void add_execute_tag(execute_tag* tag) override;
  void add_init_action(int sprite_id, execute_tag* tag) override;
  void add_frame_name(const base_string& name) override;
  bitmap_character_def* get_bitmap_character(int id) const override;
  void add_bitmap_character(int id, bitmap_character_def* ch) override;
  void export_resource(const base_string& name, character_def* def) override;
  void add_bitmap_info(bitmap_info* bi) override;
  int  get_loading_frame() const override { return m_loading_frame; }
  void show_frame() override { ++m_loading_frame; }
  movie_def_impl* get_movie() override { return m_movie_def.get(); }

  const hash<base_string, int, string_hash>& get_named_frames() const { return m_named_frames; }

 private:
  weak_ptr<movie_def_impl> m_movie_def;
  array<frame_tags> m_playlist;
  hash<base_string, int, string_hash> m_named_frames;
  int m_frame_count = 0;
  int m_loading_frame = 0;
};

}  // namespace swf
