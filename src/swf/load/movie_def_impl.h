// The definition of a whole SWF file: header values, the character
// dictionary and, per frame, the control tags to execute.
#pragma once
#include "swf/abc/abc_def.h"
#include "swf/base/hash.h"
#include "swf/define/bitmap_character.h"
#include "swf/define/bitmap_info.h"
#include "swf/define/movie_definition.h"

namespace swf {

class inflater_file;
class swf_stream;

// One ImportAssets entry: the movie it comes from, the local id it is given and the exported
// symbol name.
struct import_info {
  base_string m_source_url;
  int m_character_id = 0;
  base_string m_symbol;
};

class movie_def_impl : public movie_definition_sub {
 public:
  movie_def_impl();
  ~movie_def_impl() override;

  // Reads the whole file (or, with header_only, just the header: version,
  // frame rectangle, rate and count) and deletes the stream afterwards.
  // False when the file is no SWF movie or ends inside its header.
  bool read(base_file* in, bool header_only = false);
  // Whether read found a whole SWF header (a definition without one stays
  // empty).
  bool has_header() const { return m_has_header; }
  void set_url(const char* url) { m_url = url; }
  const base_string& get_url() const { return m_url; }
  // A null workdir is stored as the empty string.
  void set_workdir(const char* dir) { m_workdir = dir ? dir : ""; }
  const base_string& get_workdir() const { return m_workdir; }

  // Answers true for this class's id or for any id the base class accepts.
  bool is(int id) const override { return id == CLASS_MOVIE_DEF_IMPL || movie_definition_sub::is(id); }
  const char* kind_name() const override { return "movie"; }
  void output_cached_data(base_file* out, const cache_options& options) override;
  void input_cached_data(base_file* in) override;

  int   get_version() const override { return m_version; }
  float get_width_pixels() const override;
  float get_height_pixels() const override;
  int   get_frame_count() const override { return m_frame_count; }
  float get_frame_rate() const override { return m_frame_rate; }
  void  set_frame_rate(float rate) { m_frame_rate = rate; }
  const rect& get_frame_rect() const { return m_frame_size; }
  bool  is_as3() const { return m_is_as3; }
  bool  has_metadata() const { return m_has_metadata; }
  int   get_loaded_bytes() const { return m_loaded_bytes; }
  // Only sets a flag that is_loading_cancelled reports; the destructor sets it as well.
  void  cancel_loading() { m_cancel_loading = true; }
  bool  is_loading_cancelled() const { return m_cancel_loading; }
  // Sets both metadata fields at once; m_has_metadata_copy is written nowhere else.
  void  set_file_attributes(bool has_metadata, bool is_as3) {
    m_has_metadata = m_has_metadata_copy = has_metadata;
    m_is_as3 = is_as3;
  }

  void visit_imported_movies(import_visitor visitor, void* user) override;
  int  get_bitmap_info_count() const override { return m_bitmap_list.size(); }
  bitmap_info* get_bitmap_info(int index) const override;
  const frame_tags* get_playlist(int frame) const override;
  const frame_tags* get_init_actions(int frame) const override;
  character_def* get_exported_resource(const base_string& name) const override;
  character_def* get_character_def(int id) const override;
  bool get_labeled_frame(const base_string& label, int* frame) const override;
  bool get_frame_label(int frame, base_string* label) const override;

  void add_symbol_class(int id, const base_string& class_name) override;
  void add_scene(int offset, const base_string& name) override;
  void add_scene_frame_label(int frame, const base_string& label) override;
  void add_abc(const base_string& name, const membuf& block) override;
  void add_character(int id, character_def* def) override;
  void add_execute_tag(execute_tag* tag) override;
  void add_init_action(int sprite_id, execute_tag* tag) override;
  void add_frame_name(const base_string& name) override;
  void set_jpeg_loader(jpeg_tables* tables) override;
  jpeg_tables* get_jpeg_loader() const override { return m_jpeg_tables; }
  bitmap_character_def* get_bitmap_character(int id) const override;
  void add_bitmap_character(int id, bitmap_character_def* ch) override;
  void export_resource(const base_string& name, character_def* def) override;
  void add_import(const base_string& source_url, int id, const base_string& symbol) override;
  void add_bitmap_info(bitmap_info* bi) override;
  // The tag loop files tags under this frame. show_frame adds one, so every tag between two
  // ShowFrame tags lands in the same frame.
  int  get_loading_frame() const override { return m_loading_frame; }
  void show_frame() override { ++m_loading_frame; }
  movie_def_impl* get_movie() override { return this; }

  // Keeps a movie loaded by ImportAssets alive as long as this one.
  void add_imported_movie(movie_definition_sub* source);

  // Read access for tools.
  const hash<int, gc_ptr<character_def>>& get_dictionary() const { return m_characters; }
  const hash<int, gc_ptr<bitmap_character_def>>& get_bitmap_dictionary() const { return m_bitmap_characters; }
  const hash<base_string, int, string_hash>& get_named_frames() const { return m_named_frames; }
  const hash<base_string, gc_ptr<character_def>, string_hash>& get_exports() const { return m_exports; }
  const array<import_info>& get_imports() const { return m_imports; }
  const hash<int, base_string>& get_symbol_classes() const { return m_symbol_classes; }

  // ActionScript 3: the parsed DoABC blocks in file order, and the class
  // name SymbolClass linked to a character id (id 0: the document class).
  int      get_abc_count() const { return m_abc_blocks.size(); }
  // index must lie between 0 and get_abc_count() - 1.
  abc_def* get_abc(int index) const { return m_abc_blocks[index].get(); }
  bool     get_symbol_class(int id, base_string* name) const { return m_symbol_classes.get(id, name); }

 private:
  bool read_header(base_file* in, int* end_position, base_file** stream);
  void read_frame_values(swf_stream* str);
  void delete_frame_tags();

  // Stays false until read has parsed the frame values without overrun.
  bool m_has_header = false;
  bool m_has_metadata = false;
  bool m_is_as3 = false;
  bool m_has_metadata_copy = false;
  base_string m_url;
  base_string m_workdir;
  int  m_frame_count = 0;
  // Starts at 0, so tags before the first ShowFrame belong to frame 0.
  int  m_loading_frame = 0;
  bool m_cancel_loading = false;
  hash<int, gc_ptr<character_def>> m_characters;
  hash<int, gc_ptr<bitmap_character_def>> m_bitmap_characters;
  // Indexed by frame number and sized to m_frame_count by read; each tag pointer is owned here.
  array<frame_tags> m_playlist;
  array<frame_tags> m_init_action_list;
  hash<base_string, int, string_hash> m_named_frames;
  hash<base_string, gc_ptr<character_def>, string_hash> m_exports;
  array<import_info> m_imports;
  // Holds references so that imported movies outlive nothing they are used by.
  array<gc_ptr<movie_definition_sub>> m_import_sources;
  array<gc_ptr<bitmap_info>> m_bitmap_list;
  rect  m_frame_size;
  // 30 is the rate used until a header has been read.
  float m_frame_rate = 30.0f;
  int   m_version = 0;
  // Set from the byte count that read_tag_loop returns.
  int   m_loaded_bytes = 0;
  // Owned raw pointer; it is freed at the end of read, when it is replaced and in the destructor.
  jpeg_tables* m_jpeg_tables = nullptr;
  base_string m_abc_name;
  // Raw bytes of the most recent DoABC block, while m_abc_blocks keeps every block that parsed.
  membuf m_abc;
  array<gc_ptr<abc_def>> m_abc_blocks;
  hash<int, base_string> m_symbol_classes;
  // Scene names keyed by the frame offset given to add_scene.
  hash<int, base_string> m_scenes;
  hash<int, base_string> m_scene_frame_labels;
};

}  // namespace swf
