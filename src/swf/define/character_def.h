// Base of every character definition: the immutable, shared half of what
// can be placed on the stage (shapes, bitmaps, text, buttons, sprites).
#pragma once
#include "swf/base/ref_counted.h"
#include "swf/format/types.h"

namespace swf {

class base_file;
class character;        // a display-list instance
class swf_stream;

// Run-time type ids answered by is().
enum class_id {
  CLASS_MOVIE_DEF_IMPL = 7,
  CLASS_MOVIE_DEFINITION_SUB = 8,
  CLASS_CHARACTER_DEF = 9,
  CLASS_SPRITE_DEFINITION = 10,
  CLASS_SOUND_SAMPLE = 12,
  CLASS_CANVAS = 19,
};

struct cache_options {
  bool m_include_meshes = true;
};

class character_def : public ref_counted {
 public:
  virtual bool is(int id) const { return id == CLASS_CHARACTER_DEF; }
  virtual void* get_object() const { return nullptr; }
  virtual void display(character* instance) {}
  virtual bool point_test_mesh(const point& p) { return false; }
  virtual bool point_test_local(float x, float y) { return false; }
  virtual rect get_bound() const { return rect(); }
  // The default plain instance is made by the display list.
  virtual character* create_character_instance(character* parent, int id) { return nullptr; }
  virtual void output_cached_data(base_file* out, const cache_options& options) {}
  virtual void input_cached_data(base_file* in) {}
  virtual void read_csm_text_settings(swf_stream* in, int tag_type) {}
  virtual void* create_as3_object(character* instance) { return nullptr; }

  // Short name of the definition's kind, for tools and traces.
  virtual const char* kind_name() const { return "character"; }

  // The script class of instances made from this definition (an
  // as_function set by registerClass); null for none.
  gc_ptr<ref_counted> m_script_class;
};

// A definition no loader creates (there is no DefineSound loader).
class sound_sample : public character_def {
 public:
  bool is(int id) const override { return id == CLASS_SOUND_SAMPLE || character_def::is(id); }
  const char* kind_name() const override { return "sound"; }
};

}  // namespace swf
