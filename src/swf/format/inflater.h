// zlib helpers: a decompressing base_file for "CWS" movies, and one-pass
// inflation of a bounded block for lossless bitmaps.
#pragma once

namespace swf {

class base_file;
class swf_stream;

// A read-only stream that inflates source from its current position. The
// source is not owned; closing puts the source right after the compressed
// data. Seeking backwards restarts inflation.
base_file* make_inflater(base_file* source);

// Inflates the rest of the current tag into dst (exactly size bytes wanted).
// Returns the bytes produced; zlib errors are logged and what was produced
// is kept.
int inflate_wrapper(swf_stream* in, unsigned char* dst, int size);

}  // namespace swf
