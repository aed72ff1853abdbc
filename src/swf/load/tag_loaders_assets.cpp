/*
 * Links a movie to other movies and to the engine. export_loader names characters already defined
 * in m. import_loader loads another movie with create_movie, registers it with the owning movie
 * and adds its exported characters under local ids. import_assets2_loader binds an id to a named
 * engine texture, an atlas image or, failing both, a sound name recorded under the movie's url.
 * start_sound_loader looks that name up under the stream's file name and adds a start_sound_tag
 * only when it is found.
 */
#include "swf/load/tag_loaders_assets.h"

#include <cstring>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/define/bitmap_character.h"
#include "swf/load/create_movie.h"
#include "swf/load/execute_tags.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/load/sound_registry.h"
#include "swf/format/swf_stream.h"

namespace swf {

void export_loader(swf_stream* in, int, movie_definition_sub* m) {
  int count = in->read_u16();
  SWF_TRACE_PARSE("  export: count = %d\n", count);
  // The loop stops early once the stream overruns, whatever count says.
  for (int i = 0; i < count && !in->overrun(); ++i) {
    int id = in->read_u16();
    base_string name;
    in->read_string(&name);
    SWF_TRACE_PARSE("  export: id = %d, name = %s\n", id, name.c_str());
    // Only ids already defined in m can be exported. An unknown id is logged, and the remaining
    // entries are still read.
    if (character_def* def = m->get_character_def(id)) m->export_resource(name, def);
    else log_error("export error: don't know how to export resource '%s'\n", name.c_str());
  }
}

void import_loader(swf_stream* in, int, movie_definition_sub* m) {
  base_string url;
  in->read_string(&url);
  int count = in->read_u16();
  SWF_TRACE_PARSE("  import: source_url = %s, count = %d\n", url.c_str(), count);
  movie_def_impl* movie = m->get_movie();
  // Without an owning movie the working directory is empty, so only the bare url is tried.
  const char* workdir = movie ? movie->get_workdir().c_str() : "";
  gc_ptr<movie_definition_sub> source = create_movie(url.c_str(), workdir);
  // The second attempt joins workdir and url with no separator added. For example, "data/" and
  // "lib.swf" give "data/lib.swf".
  if (!source && workdir[0]) source = create_movie((base_string(workdir) + url.c_str()).c_str(), workdir);
  // When neither attempt finds the movie, the function returns without reading the entries.
  if (!source) {
    log_error("can't import movie from url %s\n", url.c_str());
    return;
  }
  if (movie) movie->add_imported_movie(source.get());
  for (int i = 0; i < count && !in->overrun(); ++i) {
    int id = in->read_u16();
    base_string name;
    in->read_string(&name);
    SWF_TRACE_PARSE("  import: id = %d, name = %s\n", id, name.c_str());
    // Every entry is recorded with add_import, even one the source movie does not export.
    m->add_import(url, id, name);
    character_def* res = source->get_exported_resource(name);
    if (!res) {
      SWF_TRACE_ACTION("import error: resource '%s' is not exported from movie '%s'\n", name.c_str(), url.c_str());
    } else if (!res->is(CLASS_CHARACTER_DEF)) {
      SWF_TRACE_ACTION("import error: resource '%s' from movie '%s' has unknown type\n", name.c_str(), url.c_str());
    } else {
      m->add_character(id, res);
    }
  }
}

// Returns the text after the last '/' or '\\'. For example, "ui\\icons/star" gives "star", and a
// name with neither character is returned unchanged.
static const char* base_name_of(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* backslash = std::strrchr(name, '\\');
  const char* last = slash > backslash ? slash : backslash;
  return last ? last + 1 : name;
}

// Binds an engine texture (or, failing that, a sound) to a character id.
void import_assets2_loader(swf_stream* in, int, movie_definition_sub* m) {
  base_string url;
  in->read_string(&url);
  // Two single bytes are read and dropped.
  in->read_u8();
  in->read_u8();
  in->read_u16();   // count: only the first entry is used
  int id = in->read_u16();
  base_string name;
  in->read_string(&name);
  base_string base = base_name_of(name.c_str());

  // These two urls make a dynamic engine texture named after the base name instead of looking for
  // an image.
  if (url == "direct_texture" || url == "video_texture") {
    m->add_bitmap_character(id, new bitmap_character(make_named_texture_bitmap(base.c_str())));
    return;
  }
  // Otherwise the atlas is searched for the base name plus ".png". For example, the name
  // "icons/star" is looked up as "star.png".
  if (bitmap_info* bi = find_atlas_bitmap((base + ".png").c_str())) {
    m->add_bitmap_character(id, new bitmap_character(bi));
    return;
  }
  movie_def_impl* movie = m->get_movie();
  // With no texture found, the id is recorded as a sound named by the url, keyed by the movie's
  // url, or by "" when there is no movie.
  register_sound_name(movie ? movie->get_url().c_str() : "", id, url.c_str());
}

void start_sound_loader(swf_stream* in, int, movie_definition_sub* m) {
  int id = in->read_u16();
  base_file* file = in->get_file();
  base_string sound_name;
  // When the id has no recorded sound, the rest of the tag is left unread and no tag is added.
  if (!find_sound_name(file ? file->get_name().c_str() : "", id, &sound_name)) return;
  auto* tag = new start_sound_tag;
  tag->read(in, sound_name);
  SWF_TRACE_PARSE("start_sound tag: id=%d, stop = %d, loop ct = %d\n", id, int(tag->m_stop_playback),
                  tag->m_loop_count);
  m->add_execute_tag(tag);
}

}  // namespace swf
