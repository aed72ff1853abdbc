// The tag loop and the process-wide table of tag loaders.
#pragma once

namespace swf {

class movie_definition_sub;
class swf_stream;

using loader_function = void (*)(swf_stream* in, int tag_type, movie_definition_sub* m);

void register_tag_loader(int tag_type, loader_function fn);
loader_function find_tag_loader(int tag_type);
void ensure_loaders_registered();    // once per process
void clear_tag_loaders();

// Reads tags until end (or an End tag for a movie). Returns the position of
// the last completely read tag.
int read_tag_loop(swf_stream* in, movie_definition_sub* m, int end, bool is_sprite);

// How deeply DefineSprite tags may nest before they are refused.
constexpr int MAX_SPRITE_NESTING = 16;

}  // namespace swf
