// JPEG bitmap tags (DefineBits with the movie's JPEGTables, DefineBitsJPEG2,
// DefineBitsJPEG3 with its zlib alpha plane) decoded into images.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf {

namespace image { struct image_base; }

// One JPEG stream from the movie's tables and a tag's image data. Movies
// write the two as separate SOI..EOI streams, and any JPEG data may carry
// an EOI SOI pair between its tables and its image (or before everything);
// every such pair is dropped, so the decoder sees one stream. A 0xFF 0xD9
// never occurs inside entropy-coded data, so only real markers match.
std::vector<uint8_t> join_jpeg_streams(const uint8_t* tables, size_t table_size, const uint8_t* data,
                                       size_t size);

// The decoded image: rgb, or rgba (B, G, R, A) when an alpha plane of
// width x height bytes is given; a short plane leaves the rest opaque.
// Null when the data does not decode.
image::image_base* decode_jpeg_bitmap(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>* alpha);

}  // namespace swf
