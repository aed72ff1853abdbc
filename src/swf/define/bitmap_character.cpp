/*
 * Turns a movie's bitmap tags into bitmap characters. Lossless tags are inflated and decoded into
 * an image here. JPEG tags are joined with the movie's tables and decoded through the texture
 * bridge, but only under full fidelity; otherwise a shared placeholder texture is registered. Each
 * loader reads the character id first and registers a bitmap under it even when decoding fails,
 * falling back to an empty bitmap_info. Decoded images go to make_bitmap_from_image for upload and
 * are freed here afterwards.
 */
#include "swf/define/bitmap_character.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "swf/base/log.h"
#include "swf/define/image.h"
#include "swf/define/jpeg_bits.h"
#include "swf/format/inflater.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

// Pixels become twips at 20 per pixel: a 16 x 8 bitmap gives 0..320 by 0..160, and a missing
// bitmap gives an empty bound.
rect bitmap_character::get_bound() const {
  bitmap_info* bi = m_bitmap_info.get();
  float w = bi ? float(bi->get_width()) * 20.0f : 0.0f;
  float h = bi ? float(bi->get_height()) * 20.0f : 0.0f;
  return rect(0, w, 0, h);
}

namespace {

// zlib cannot expand data by more than about 1032:1; an image that would
// need more than that from the bytes left in its tag cannot be complete.
// Images are also capped at 256 MB, which keeps every offset within int.
bool plausible_size(swf_stream* in, int64_t bytes) {
  // Example: with 100 bytes left in the tag, at most 100 * 1100 + 65536 = 175536 bytes are
  // accepted; the second bound is 1 << 28.
  return bytes <= int64_t(in->remaining()) * 1100 + 65536 && bytes <= (int64_t(1) << 28);
}

// Rounds a row length up to a multiple of 4 bytes: 5 becomes 8, and 8 stays 8.
int row_bytes_padded(int bytes) { return (bytes + 3) & ~3; }

// Undoes premultiplied alpha: c=64, a=128 gives 64 / 0.502 = 127. A colour above its alpha clamps
// to 255, and zero alpha gives 0.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0) return 0;
  int v = int(c / (a / 255.0));
  return uint8_t(v > 255 ? 255 : v);
}

// Inflated bitmap data: calloc'd so that untouched pages cost nothing when
// the stream delivers less than the header promised.
using zbuffer = std::unique_ptr<uint8_t, decltype(&std::free)>;

// Writes 3-byte pixels. Format 3 reads a palette of 3-byte entries followed by padded rows of
// one-byte indices. Format 4 reads padded rows of little-endian 16-bit words whose bit fields are
// shifted up to 8 bits per channel. Otherwise each pixel is 4 bytes and the first byte is dropped.
void decode_rgb(image::image_base* img, const uint8_t* z, int format, int table_size, int w, int h) {
  int table_bytes = format == 3 ? table_size * 3 : 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* out = img->scanline(y);
    for (int x = 0; x < w; ++x, out += 3) {
      if (format == 3) {
        int index = z[size_t(table_bytes + y * row_bytes_padded(w) + x)];
        // An index past the palette leaves the pixel as the zeroed image buffer created it.
        if (index >= table_size) continue;
        out[0] = z[size_t(index * 3)];
        out[1] = z[size_t(index * 3 + 1)];
        out[2] = z[size_t(index * 3 + 2)];
      } else if (format == 4) {
        const uint8_t* p = &z[size_t(y * row_bytes_padded(w * 2) + x * 2)];
        int word = p[0] | (p[1] << 8);
        out[0] = uint8_t(((word >> 11) & 0x1F) << 3);
        out[1] = uint8_t(((word >> 5) & 0x3F) << 2);
        out[2] = uint8_t((word & 0x1F) << 3);
      } else {
        const uint8_t* p = &z[size_t((y * w + x) * 4)];
        out[0] = p[1];
        out[1] = p[2];
        out[2] = p[3];
      }
    }
  }
}

// Writes B, G, R, A pixels. Format 3 uses 4-byte palette entries taken as R, G, B, A; otherwise
// pixels come as A, R, G, B with premultiplied colour.
void decode_rgba(image::image_base* img, const uint8_t* z, int format, int table_size, int w, int h) {
  int table_bytes = format == 3 ? table_size * 4 : 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* out = img->scanline(y);
    for (int x = 0; x < w; ++x, out += 4) {
      uint8_t r, g, b, a;
      if (format == 3) {
        int index = z[size_t(table_bytes + y * row_bytes_padded(w) + x)];
        if (index >= table_size) continue;
        const uint8_t* p = &z[size_t(index * 4)];
        r = p[0], g = p[1], b = p[2], a = p[3];
      } else {
        const uint8_t* p = &z[size_t((y * w + x) * 4)];
        a = p[0];
        r = unpremultiply(p[1], a);
        g = unpremultiply(p[2], a);
        b = unpremultiply(p[3], a);
      }
      out[0] = b, out[1] = g, out[2] = r, out[3] = a;
    }
  }
}

}  // namespace

image::image_base* read_lossless_image(swf_stream* in, int tag_type, int format, int width, int height) {
  bool alpha = tag_type == 36;
  // Tag 36 is the alpha variant, which does not accept format 4.
  if (format != 3 && format != 5 && !(format == 4 && !alpha)) return nullptr;
  // The palette holds the stored count plus one, so 1 to 256 entries.
  int table_size = format == 3 ? in->read_u8() + 1 : 0;
  int pixel_bytes = alpha ? 4 : 3;
  int64_t table_bytes = int64_t(table_size) * (alpha ? 4 : 3);
  // Bytes per row in the inflated data: index rows and 16-bit rows are padded, 4-byte rows are
  // not.
  int64_t row = format == 3 ? row_bytes_padded(width) : format == 4 ? row_bytes_padded(width * 2) : int64_t(width) * 4;
  int64_t total = table_bytes + row * height;
  // Both the inflated data and the output image (pixel_bytes per pixel) must pass the size check,
  // which also keeps total within int for the inflate call.
  if (!plausible_size(in, total) || !plausible_size(in, int64_t(width) * height * pixel_bytes)) {
    log_error("error: lossless bitmap %dx%d is larger than its data\n", width, height);
    return nullptr;
  }
  // At least one byte is requested, so a zero-sized image still gets a buffer.
  zbuffer z(static_cast<uint8_t*>(std::calloc(size_t(total ? total : 1), 1)), &std::free);
  int64_t produced = inflate_wrapper(in, z.get(), int(total));
  // Rows the data never reached stay blank; decoding stops before them.
  int64_t rows = row > 0 ? (produced - table_bytes + row - 1) / row : 0;
  // Example: width 10 with a 256-entry rgb palette gives table_bytes 768 and row 12, so 800 bytes
  // produced give (800 - 768 + 11) / 12 = 3 rows, the last only partly inflated. Fewer bytes than
  // the palette give 0 rows.
  int decoded_height = int(rows < 0 ? 0 : (rows > height ? height : rows));
  // The image is created at full size; rows below decoded_height stay zeroed.
  image::image_base* img = alpha ? image::create_rgba(width, height) : image::create_rgb(width, height);
  if (alpha) decode_rgba(img, z.get(), format, table_size, width, decoded_height);
  else decode_rgb(img, z.get(), format, table_size, width, decoded_height);
  return img;
}

void define_bits_lossless_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  int format = in->read_u8();
  int width = in->read_u16();
  int height = in->read_u16();
  SWF_TRACE_PARSE("  defbitslossless2: tag_type = %d, id = %d, fmt = %d, w = %d, h = %d\n",
                  tag_type, id, format, width, height);
  // The decoded image is owned here and freed once uploaded; a null result registers an empty
  // bitmap so the id still resolves.
  std::unique_ptr<image::image_base> img(read_lossless_image(in, tag_type, format, width, height));
  bitmap_info* bi = img ? make_bitmap_from_image(*img) : new bitmap_info;
  m->add_bitmap_character(id, new bitmap_character(bi));
}

namespace {

// A negative limit means no limit. The count never exceeds what is left in the tag, and a
// non-positive count yields an empty vector.
std::vector<uint8_t> read_rest(swf_stream* in, int limit) {
  int n = in->remaining();
  if (limit >= 0 && n > limit) n = limit;
  std::vector<uint8_t> bytes(size_t(n > 0 ? n : 0));
  if (n > 0) in->read_bytes(bytes.data(), n);
  return bytes;
}

// The tag's image decoded (full fidelity), or null: the JPEG data joined to
// the movie's tables for DefineBits, and for DefineBitsJPEG3 the zlib alpha
// plane after the JPEG part.
bitmap_info* decode_jpeg_tag(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int jpeg_size = -1;
  // Tag 35 prefixes the JPEG size. The top bit is masked off so the size fits an int, and
  // read_rest stops there, leaving the alpha data unread.
  if (tag_type == 35) jpeg_size = int(in->read_u32() & 0x7FFFFFFF);
  const std::vector<uint8_t> data = read_rest(in, jpeg_size);
  // Only tag 6 uses the movie's shared tables.
  const jpeg_tables* tables = tag_type == 6 ? m->get_jpeg_loader() : nullptr;
  const std::vector<uint8_t> jpeg =
      tables ? join_jpeg_streams(static_cast<const uint8_t*>(tables->m_data.data()), size_t(tables->m_data.size()),
                                 data.data(), data.size())
             : join_jpeg_streams(nullptr, 0, data.data(), data.size());
  std::unique_ptr<image::image_base> rgb(decode_jpeg_bitmap(jpeg, nullptr));
  if (!rgb) return nullptr;
  // Without an alpha part, the plain rgb image is uploaded.
  if (tag_type != 35 || in->remaining() <= 0) return make_bitmap_from_image(*rgb);
  const int64_t pixels = int64_t(rgb->width) * rgb->height;
  // An alpha plane too large for the bytes left is not inflated, and the image is uploaded without
  // alpha.
  if (!plausible_size(in, pixels)) return make_bitmap_from_image(*rgb);
  // Filled with 255 so that a short inflate leaves the remaining pixels opaque.
  std::vector<uint8_t> alpha(size_t(pixels > 0 ? pixels : 1), 255);
  int produced = inflate_wrapper(in, alpha.data(), int(pixels));
  if (produced < pixels) log_error("error: jpeg bitmap alpha plane is shorter than its %dx%d image\n", rgb->width, rgb->height);
  // The JPEG data is decoded a second time, now merged with the alpha plane into a B, G, R, A
  // image.
  std::unique_ptr<image::image_base> rgba(decode_jpeg_bitmap(jpeg, &alpha));
  return rgba ? make_bitmap_from_image(*rgba) : nullptr;
}

}  // namespace

// The engine's own rendering never decodes JPEG data: a shared placeholder
// texture stands in, as shipped games expect. Full fidelity decodes it.
void define_bits_jpeg_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  // A decode failure here still registers an empty bitmap under the id.
  if (get_full_fidelity()) {
    if (bitmap_info* bi = decode_jpeg_tag(in, tag_type, m)) {
      m->add_bitmap_character(id, new bitmap_character(bi));
      return;
    }
    log_error("error: jpeg bitmap %d does not decode\n", id);
    m->add_bitmap_character(id, new bitmap_character(new bitmap_info));
    return;
  }
  if (tag_type == 35) {
    SWF_TRACE_PARSE("  define_bits_jpeg3_loader: charid = %d pos = 0x%x\n", id, in->get_position());
    // Read only to move past it; the rest of the tag is not read here.
    in->read_u32();   // size of the JPEG part
    log_error("the player is not linked to jpeglib/zlib -- can't load jpeg/zipped image data!\n");
  } else {
    if (tag_type == 21) SWF_TRACE_PARSE("  define_bits_jpeg2_loader: charid = %d pos = 0x%x\n", id, in->get_position());
    log_error("the player is not linked to jpeglib -- can't load jpeg image data!\n");
  }
  // In this mode, every JPEG tag shares the one named texture.
  m->add_bitmap_character(id, new bitmap_character(shared_texture_bitmap("use_png_yo.dds")));
}

}  // namespace swf
