// Movie definitions: a whole loaded file (movie_def_impl) or a DefineSprite
// (sprite_definition). movie_definition_sub is the interface the tag
// loaders fill and the player reads.
#pragma once
#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/membuf.h"
#include "swf/define/character_def.h"

namespace swf {

class bitmap_character_def;
class bitmap_info;
class execute_tag;
class movie_def_impl;

using frame_tags = array<execute_tag*>;

// The JPEG tables of a JPEGTables tag. No decoder is linked into the player;
// the bytes are kept so that the tag is accounted for.
struct jpeg_tables {
  membuf m_data;
};

class movie_definition : public character_def {
 public:
  bool is(int id) const override { return id == CLASS_MOVIE_DEFINITION_SUB || character_def::is(id); }
  virtual int   get_version() const = 0;
  virtual float get_width_pixels() const = 0;
  virtual float get_height_pixels() const = 0;
  virtual int   get_frame_count() const = 0;
  virtual float get_frame_rate() const = 0;
};

class movie_definition_sub : public movie_definition {
 public:
  using import_visitor = void (*)(const char* source_url, void* user);

  virtual void visit_imported_movies(import_visitor visitor, void* user) {}
  virtual int  get_bitmap_info_count() const { return 0; }
  virtual bitmap_info* get_bitmap_info(int index) const { return nullptr; }
  virtual const frame_tags* get_playlist(int frame) const = 0;
  virtual const frame_tags* get_init_actions(int frame) const { return nullptr; }
  virtual character_def* get_exported_resource(const base_string& name) const = 0;
  virtual character_def* get_character_def(int id) const = 0;
  virtual bool get_labeled_frame(const base_string& label, int* frame) const = 0;
  virtual bool get_frame_label(int frame, base_string* label) const = 0;

  virtual void add_symbol_class(int id, const base_string& class_name) {}
  virtual void add_scene(int offset, const base_string& name) {}
  virtual void add_scene_frame_label(int frame, const base_string& label) {}
  virtual void add_abc(const base_string& name, const membuf& block) {}
  virtual void add_character(int id, character_def* def) = 0;
  virtual void add_execute_tag(execute_tag* tag) = 0;       // takes ownership
  virtual void add_init_action(int sprite_id, execute_tag* tag) = 0;
  virtual void add_frame_name(const base_string& name) = 0;
  virtual void set_jpeg_loader(jpeg_tables* tables) { delete tables; }   // takes ownership
  virtual jpeg_tables* get_jpeg_loader() const { return nullptr; }
  virtual bitmap_character_def* get_bitmap_character(int id) const = 0;
  virtual void add_bitmap_character(int id, bitmap_character_def* ch) = 0;
  virtual void export_resource(const base_string& name, character_def* def) = 0;
  virtual void add_import(const base_string& source_url, int id, const base_string& symbol) {}
  virtual void add_bitmap_info(bitmap_info* bi) = 0;
  virtual int  get_loading_frame() const = 0;

  // Loader plumbing.
  virtual void show_frame() = 0;                  // the loading frame advances
  virtual movie_def_impl* get_movie() = 0;        // the file this belongs to
};

}  // namespace swf
