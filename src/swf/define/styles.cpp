/*
 * Reads fill and line styles from shape and morph tags, turns gradient fills into small lookup
 * bitmaps, and blends start and end styles for morphs. A gradient's records are sampled into a
 * 256-entry ramp by sample_gradient, written as a 256x1 or 64x64 BGRA image and registered with
 * the movie as bitmap info, and its matrix maps shape twips into that image. Bitmap fills look
 * their character up by id and invert the file matrix. Morph readers fill a start and an end style
 * from interleaved data, and set_lerp builds the style at a ratio from such a pair, recomputing
 * the derived matrices from the blended file matrix.
 */
#include "swf/define/styles.h"

#include <cmath>
#include <memory>

#include "swf/base/log.h"
#include "swf/define/bitmap_character.h"
#include "swf/define/image.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

int read_style_count(swf_stream* in, bool allow_extended) {
  // Example: a byte of 0x20 gives 32; 0xFF gives the following 16-bit count only when allowed, and
  // 255 otherwise.
  int count = in->read_u8();
  if (count == 0xFF && allow_extended) count = in->read_u16();
  return count;
}

fill_style::fill_style() = default;
fill_style::~fill_style() = default;
fill_style::fill_style(const fill_style& o) = default;
fill_style& fill_style::operator=(const fill_style& o) = default;

void fill_style::read(swf_stream* in, int tag_type, movie_definition_sub* m) {
  // The type byte selects which fields follow; a type matching none of the branches reads nothing
  // more.
  m_type = in->read_u8();
  SWF_TRACE_PARSE("  fill_style read type = 0x%X\n", m_type);
  if (m_type == FILL_SOLID) {
    // How many colour bytes are read depends on the tag type, which is passed through to
    // rgba::read.
    m_color.read(in, tag_type);
    SWF_TRACE_PARSE("  color: ");
    m_color.print();
  } else if (is_gradient() || m_type == FILL_FOCAL_GRADIENT) {
    matrix file_matrix;
    file_matrix.read(in);
    if (m_type == FILL_FOCAL_GRADIENT) {
      // Focal gradients are read and dropped; the style keeps its colour.
      fill_style dropped;
      dropped.read_gradient(in, tag_type, file_matrix);
      in->read_u16();   // focal point
      return;
    }
    read_gradient(in, tag_type, file_matrix);
    // Only linear and radial gradients get a bitmap, built once the records and matrix are set.
    make_gradient_bitmap(m);
  } else if (is_bitmap()) {
    int id = in->read_u16();
    SWF_TRACE_PARSE("  bitmap_char = %d\n", id);
    matrix file_matrix;
    file_matrix.read(in);
    set_bitmap(m, id, file_matrix);
  }
}

void fill_style::read_gradient(swf_stream* in, int tag_type, const matrix& file_matrix) {
  set_gradient_matrix(file_matrix);
  int count = in->read_u8() & 0x0F;   // spread and interpolation bits ignored
  SWF_TRACE_PARSE("  gradients: num_gradients = %d\n", count);
  // The low four bits allow 0 to 15 records.
  m_gradients.resize(count);
  for (gradient_record& g : m_gradients) {
    g.m_ratio = in->read_u8();
    g.m_color.read(in, tag_type);
  }
  // The first record's colour stands in as the style's flat colour.
  if (count > 0) m_color = m_gradients[0].m_color;
}

// Gradient space (-16384..16384 twips) maps onto the gradient bitmap: x over
// 0..256 for linear gradients, both axes over 0..64 for radial ones.
void fill_style::set_gradient_matrix(const matrix& file_matrix) {
  m_file_matrix = file_matrix;
  matrix inverse;
  inverse.set_inverse(file_matrix);
  // Built as translate, then scale, then the inverse file matrix, so a shape point is first taken
  // into gradient space. Linear example: gradient x of -16384 gives -16384/128 + 128 = 0 and 16384
  // gives 256; radial: 16384/512 + 32 = 64.
  m_gradient_matrix.set_identity();
  if (m_type == FILL_LINEAR_GRADIENT) {
    m_gradient_matrix.concatenate_translation(128.0f, 0.0f);
    m_gradient_matrix.concatenate_scale(1.0f / 128.0f);
  } else {
    m_gradient_matrix.concatenate_translation(32.0f, 32.0f);
    m_gradient_matrix.concatenate_scale(1.0f / 512.0f);
  }
  m_gradient_matrix.concatenate(inverse);
}

void fill_style::set_bitmap(movie_definition_sub* m, int id, const matrix& file_matrix) {
  // Without a movie no bitmap character is looked up, but the matrix is still set.
  m_bitmap_character = m ? m->get_bitmap_character(id) : nullptr;
  set_bitmap_matrix(file_matrix);
}

// The file matrix maps bitmap pixels into the shape; its inverse takes shape
// twips back to bitmap pixels. A bitmap imported from the engine's texture
// atlas moves by its declared (authored) size on top of that.
void fill_style::set_bitmap_matrix(const matrix& file_matrix) {
  m_file_matrix = file_matrix;
  m_bitmap_matrix.set_inverse(file_matrix);
  bitmap_info* bi = m_bitmap_character ? m_bitmap_character->get_bitmap_info() : nullptr;
  // A bitmap without info keeps the plain inverse matrix.
  if (!bi) return;
  m_bitmap_matrix.m[0][2] += bi->get_declared_width();
  m_bitmap_matrix.m[1][2] += bi->get_declared_height();
}

rgba fill_style::sample_gradient(int ratio) const {
  int n = m_gradients.size();
  // With no records the style's flat colour is returned.
  if (n == 0) return m_color;
  // The last ramp entry is also what pads the area past the gradient's end,
  // where the last record holds: with records repeated at ratio 255 that
  // is the last of them, not the left one.
  if (ratio >= 255 && m_gradients[n - 1].m_ratio == 255) return m_gradients[n - 1].m_color;
  // Ratios below the first record take its colour.
  if (ratio < m_gradients[0].m_ratio) return m_gradients[0].m_color;
  for (int i = 1; i < n; ++i) {
    const gradient_record& g0 = m_gradients[i - 1];
    const gradient_record& g1 = m_gradients[i];
    if (ratio <= g1.m_ratio) {
      // Equal ratios would divide by zero, so a repeated stop returns the earlier colour. Example:
      // red at 0 and blue at 255, ratio 51 gives t = 51/255 = 0.2.
      if (g1.m_ratio == g0.m_ratio || ratio < g0.m_ratio) return g0.m_color;
      float t = float(ratio - g0.m_ratio) / float(g1.m_ratio - g0.m_ratio);
      rgba c;
      c.set_lerp(g0.m_color, g1.m_color, t);
      return c;
    }
  }
  // Past the last stop its colour pads the rest.
  return m_gradients[n - 1].m_color;
}

// Pixels are written blue, green, red, alpha.
static void put_bgra(uint8_t* p, const rgba& c) {
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
  p[3] = c.a;
}

// The ratio of each radial bitmap pixel, the same for every gradient.
static const uint8_t* radial_ratios() {
  // Built on the first call and reused by every radial gradient.
  static uint8_t table[64 * 64];
  static bool ready = false;
  if (!ready) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Distance from the centre of the 64x64 grid, scaled so the middle of an edge is 1.0 and
        // maps to ratio 255; corners lie beyond and clamp at 255. Example: pixel (63, 31) gives dx
        // = 1, dy about -0.016, ratio 255.
        float dx = (float(x) - 31.5f) / 31.5f;
        float dy = (float(y) - 31.5f) / 31.5f;
        int ratio = int(std::floor(std::sqrt(dx * dx + dy * dy) * 255.5f));
        table[y * 64 + x] = uint8_t(ratio > 255 ? 255 : ratio);
      }
    }
    ready = true;
  }
  return table;
}

image::image_base* fill_style::create_gradient_image() const {
  // Non-gradient styles have no image; the caller owns any image returned.
  if (!is_gradient()) return nullptr;
  rgba ramp[256];
  // A gradient without records has no colour at all: it fills with nothing
  // (the style's own colour is only a default, never authored).
  const rgba none(0, 0, 0, 0);
  for (int i = 0; i < 256; ++i) ramp[i] = m_gradients.empty() ? none : sample_gradient(i);
  if (m_type == FILL_LINEAR_GRADIENT) {
    image::image_base* img = image::create_rgba(256, 1);
    for (int x = 0; x < 256; ++x) put_bgra(img->scanline(0) + 4 * x, ramp[x]);
    return img;
  }
  // Each radial pixel takes the ramp entry at its precomputed ratio.
  image::image_base* img = image::create_rgba(64, 64);
  const uint8_t* ratios = radial_ratios();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) put_bgra(img->scanline(y) + 4 * x, ramp[ratios[y * 64 + x]]);
  return img;
}

void fill_style::make_gradient_bitmap(movie_definition_sub* m) {
  // The image is freed when this returns; only the bitmap made from it is kept, and it is
  // registered with the movie when there is one.
  std::unique_ptr<image::image_base> img(create_gradient_image());
  if (!img) return;
  m_gradient_bitmap_info = make_bitmap_from_image(*img);
  if (m) m->add_bitmap_info(m_gradient_bitmap_info.get());
}

// Matrices are interpolated as the file gives them, in shape space, and only
// then inverted: interpolating the inverses would squeeze a gradient or a
// bitmap between the two ends.
void fill_style::set_lerp(const fill_style& a, const fill_style& b, float t) {
  // The type and the bitmap character come from the start style alone.
  m_type = a.m_type;
  m_color.set_lerp(a.m_color, b.m_color, t);
  // Only records present at both ends are blended, and each ratio is clamped to 0..255 before
  // narrowing to a byte; a ratio going from 0 to 200 at t = 0.5 becomes 100.
  int n = a.m_gradients.size() < b.m_gradients.size() ? a.m_gradients.size() : b.m_gradients.size();
  m_gradients.resize(n);
  for (int i = 0; i < n; ++i) {
    float r = a.m_gradients[i].m_ratio + (b.m_gradients[i].m_ratio - a.m_gradients[i].m_ratio) * t;
    m_gradients[i].m_ratio = uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
    m_gradients[i].m_color.set_lerp(a.m_gradients[i].m_color, b.m_gradients[i].m_color, t);
  }
  m_gradient_bitmap_info = nullptr;   // rebuilt on demand for the new colours
  m_bitmap_character = a.m_bitmap_character;
  matrix file_matrix;
  file_matrix.set_lerp(a.m_file_matrix, b.m_file_matrix, t);
  // The derived matrix is rebuilt from the blended file matrix by the routine matching the type.
  if (is_gradient()) {
    set_gradient_matrix(file_matrix);
  } else if (is_bitmap()) {
    set_bitmap_matrix(file_matrix);
  } else {
    m_file_matrix = file_matrix;
  }
}

void fill_style::read_morph(swf_stream* in, int tag_type, movie_definition_sub* m, fill_style* start,
                            fill_style* end) {
  int type = in->read_u8();
  // Start and end share one type byte.
  start->m_type = end->m_type = type;
  SWF_TRACE_PARSE("morph fill style type = 0x%X\n", type);
  if (type == FILL_SOLID) {
    // Morph colours are always read as RGBA.
    start->m_color.read_rgba(in);
    end->m_color.read_rgba(in);
    SWF_TRACE_PARSE("morph fill style begin color: ");
    start->m_color.print();
    SWF_TRACE_PARSE("morph fill style end color: ");
    end->m_color.print();
  } else if (type == FILL_LINEAR_GRADIENT || type == FILL_RADIAL_GRADIENT) {
    // Both matrices come first, then one count, then start and end records interleaved stop by
    // stop.
    matrix m0, m1;
    m0.read(in);
    m1.read(in);
    start->set_gradient_matrix(m0);
    end->set_gradient_matrix(m1);
    int count = in->read_u8() & 0x0F;
    SWF_TRACE_PARSE("morph fsr: num_gradients = %d\n", count);
    start->m_gradients.resize(count);
    end->m_gradients.resize(count);
    for (int i = 0; i < count; ++i) {
      start->m_gradients[i].m_ratio = in->read_u8();
      start->m_gradients[i].m_color.read_rgba(in);
      end->m_gradients[i].m_ratio = in->read_u8();
      end->m_gradients[i].m_color.read_rgba(in);
    }
    if (count > 0) {
      start->m_color = start->m_gradients[0].m_color;
      end->m_color = end->m_gradients[0].m_color;
    }
    // Each end gets its own gradient bitmap registered with the movie.
    start->make_gradient_bitmap(m);
    end->make_gradient_bitmap(m);
  } else if (type >= FILL_TILED_BITMAP && type <= FILL_CLIPPED_BITMAP_HARD) {
    // One bitmap id serves both ends; only the matrices differ.
    int id = in->read_u16();
    SWF_TRACE_PARSE("morph fsr bitmap_char = %d\n", id);
    matrix m0, m1;
    m0.read(in);
    m1.read(in);
    start->set_bitmap(m, id, m0);
    end->set_bitmap(m, id, m1);
  }
  (void)tag_type;
}

void line_style::read_style2_flags(swf_stream* in) {
  // After aligning: 2 bits start cap, 2 bits join, four 1-bit flags, 5 skipped bits, the no-close
  // bit and 2 bits end cap.
  in->align();
  m_start_cap = int(in->read_uint(2));
  m_join = int(in->read_uint(2));
  m_has_fill = in->read_bit();
  m_no_hscale = in->read_bit();
  m_no_vscale = in->read_bit();
  m_pixel_hinting = in->read_bit();
  in->read_uint(5);
  m_no_close = in->read_bit();
  m_end_cap = int(in->read_uint(2));
  // The miter limit is present only for join 2 and is 8.8 fixed point, so 0x0180 gives 1.5.
  if (m_join == 2) m_miter_limit = in->read_u16() / 256.0f;
}

void line_style::read(swf_stream* in, int tag_type, movie_definition_sub* m) {
  m_width = in->read_u16();
  // Tags other than 83 carry only a width and a colour.
  if (tag_type != 83) {
    m_color.read(in, tag_type);
    return;
  }
  read_style2_flags(in);
  // A line with a fill takes a full fill style instead of a colour.
  if (m_has_fill) m_fill.read(in, tag_type, m);
  else m_color.read_rgba(in);
}

void line_style::read_morph(swf_stream* in, int tag_type, movie_definition_sub* m, line_style* start,
                            line_style* end) {
  // Both widths come before any colour or flags.
  start->m_width = in->read_u16();
  end->m_width = in->read_u16();
  if (tag_type != 84) {
    start->m_color.read_rgba(in);
    end->m_color.read_rgba(in);
    return;
  }
  // The flags are stored once for both ends; the end copies caps, join, the fill flag and the
  // miter limit from the start.
  start->read_style2_flags(in);
  end->m_start_cap = start->m_start_cap;
  end->m_join = start->m_join;
  end->m_has_fill = start->m_has_fill;
  end->m_end_cap = start->m_end_cap;
  end->m_miter_limit = start->m_miter_limit;
  if (start->m_has_fill) {
    fill_style::read_morph(in, tag_type, m, &start->m_fill, &end->m_fill);
  } else {
    start->m_color.read_rgba(in);
    end->m_color.read_rgba(in);
  }
}

void line_style::set_lerp(const line_style& a, const line_style& b, float t) {
  *this = a;
  float w = a.m_width + (float(b.m_width) - float(a.m_width)) * t;
  m_width = uint16_t(std::lround(w < 0 ? 0 : w));
  m_color.set_lerp(a.m_color, b.m_color, t);
  m_fill.set_lerp(a.m_fill, b.m_fill, t);
}

}  // namespace swf
