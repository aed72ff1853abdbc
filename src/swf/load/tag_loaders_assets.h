// Loaders that link movies with each other and with the engine: exports,
// imports, texture and sound imports (ImportAssets2) and StartSound.
#pragma once

namespace swf {

class movie_definition_sub;
class swf_stream;

void export_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void import_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void import_assets2_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void start_sound_loader(swf_stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swf
