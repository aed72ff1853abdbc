/*
 * Parses DefineShape tag bodies into style arrays and outline paths, hit-tests those paths, and
 * saves and loads the shape's tessellated mesh sets in cache files. shape_loader reads the
 * character id and calls read, which reads bounds and the first styles; read_shape_records then
 * drives a record_reader over the bit stream. Style-change records close the current path and
 * start another at the pen, and new-style records append to the same arrays the paths index into.
 * point_test_local checks the bound and then each path's even-odd test. The mesh sets in
 * m_cached_meshes are owned by the shape and freed by clear_meshes, which input_cached_data also
 * calls before loading.
 */
#include "swf/define/shape.h"

#include <cmath>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/define/mesh_set.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

shape_character_def::shape_character_def() = default;

shape_character_def::~shape_character_def() { clear_meshes(); }

// Deletes each owned mesh set and empties the list; the destructor and cache loading both rely on
// this so that no set leaks or is freed twice.
void shape_character_def::clear_meshes() {
  for (mesh_set* ms : m_cached_meshes) delete ms;
  m_cached_meshes.clear();
}

void read_fill_styles(array<fill_style>* styles, swf_stream* in, int tag_type, movie_definition_sub* m) {
  // Shape tags past type 2 may escape a count byte of 0xFF into a 16-bit count; types 2 and below
  // take 0xFF as 255 fill styles.
  int count = read_style_count(in, tag_type > 2);
  SWF_TRACE_PARSE("  read_fill_styles: count = %d\n", count);
  // Stops early when the stream overruns, so a truncated tag yields only the styles read so far.
  for (int i = 0; i < count && !in->overrun(); ++i) {
    fill_style fs;
    fs.read(in, tag_type, m);
    styles->push_back(fs);
  }
}

void read_line_styles(array<line_style>* styles, swf_stream* in, int tag_type, movie_definition_sub* m) {
  // Line style counts take the 0xFF escape for every tag type, unlike fill counts.
  int count = in->read_u8();
  SWF_TRACE_PARSE("  read_line_styles: count = %d\n", count);
  if (count == 0xFF) {
    count = in->read_u16();
    SWF_TRACE_PARSE("  read_line_styles: count2 = %d\n", count);
  }
  for (int i = 0; i < count && !in->overrun(); ++i) {
    line_style ls;
    ls.read(in, tag_type, m);
    styles->push_back(ls);
  }
}

namespace {

// Parser state for one run of shape records: the arrays it appends to, the current index widths,
// the style offsets set by new-style records, the pen position in twips and the path being built.
struct record_reader {
  swf_stream* in = nullptr;
  int tag_type = 0;
  array<path>* paths = nullptr;
  array<fill_style>* fills = nullptr;
  array<line_style>* lines = nullptr;
  movie_definition_sub* movie = nullptr;
  int fill_bits = 0, line_bits = 0;
  int fill_base = 0, line_base = 0;
  float x = 0, y = 0;
  path current;

  // Paths with no edges are dropped, so a run of style changes with no drawing between them adds
  // nothing.
  void close_path() {
    if (!current.is_empty()) paths->push_back(current);
  }

  // Index 0 means no style and stays 0; positive indices are shifted past the styles that existed
  // before the last new-style record.
  int offset_fill(int index) const { return index > 0 ? index + fill_base : index; }
  int offset_line(int index) const { return index > 0 ? index + line_base : index; }

  void style_change(int flags) {
    if (flags & 0x01) {
      int nbits = int(in->read_uint(5));
      x = float(in->read_sint(nbits));
      y = float(in->read_sint(nbits));
    }
    // -2 marks a field absent from the record, so the next path keeps the value it inherits.
    int fill0 = (flags & 0x02) ? int(in->read_uint(fill_bits)) : -2;
    int fill1 = (flags & 0x04) ? int(in->read_uint(fill_bits)) : -2;
    int line = (flags & 0x08) ? int(in->read_uint(line_bits)) : -2;
    close_path();
    // The next path inherits the current styles and starts at the pen, which the move above may
    // have changed.
    path next(current.m_fill0, current.m_fill1, current.m_line, x, y);
    if (flags & 0x10) {
      // New styles: indices (also those of this record) count from the
      // styles that existed before, so index 1 is the first new style.
      SWF_TRACE_PARSE("  shape_character read: more fill styles\n");
      next = path(-1, -1, -1, x, y);
      // The separator is pushed directly because it has no edges, and close_path would drop it.
      path separator;
      separator.m_new_shape = true;
      paths->push_back(separator);
      // Example: with 3 fills already read and 2 new ones appended, a record fill0 of 1 becomes 1
      // + 3 = 4, the first new fill.
      fill_base = fills->size();
      line_base = lines->size();
      read_fill_styles(fills, in, tag_type, movie);
      read_line_styles(lines, in, tag_type, movie);
      // Index widths are read again after the new styles, since the larger arrays may need more
      // bits.
      fill_bits = int(in->read_uint(4));
      line_bits = int(in->read_uint(4));
    }
    if (fill0 != -2) next.m_fill0 = offset_fill(fill0);
    if (fill1 != -2) next.m_fill1 = offset_fill(fill1);
    if (line != -2) next.m_line = offset_line(line);
    current = next;
  }

  void edge_record() {
    bool straight = in->read_bit();
    // The 4-bit field holds the coordinate width minus 2.
    int nbits = int(in->read_uint(4)) + 2;
    if (straight) {
      float dx = 0, dy = 0;
      // The general-line flag gives both deltas; otherwise a vertical flag picks dy alone, else dx
      // alone.
      if (in->read_bit()) {
        dx = float(in->read_sint(nbits));
        dy = float(in->read_sint(nbits));
      } else if (in->read_bit()) {
        dy = float(in->read_sint(nbits));
      } else {
        dx = float(in->read_sint(nbits));
      }
      x += dx;
      y += dy;
      // A straight edge stores its anchor as its control point too, which is what
      // edge::is_straight tests.
      current.m_edges.push_back(edge(x, y, x, y));
    } else {
      // Curve deltas chain: the control is relative to the pen and the anchor relative to the
      // control.
      float cx = x + float(in->read_sint(nbits));
      float cy = y + float(in->read_sint(nbits));
      float ax = cx + float(in->read_sint(nbits));
      float ay = cy + float(in->read_sint(nbits));
      current.m_edges.push_back(edge(cx, cy, ax, ay));
      x = ax;
      y = ay;
    }
  }

  void run() {
    // Records start on a byte boundary after the styles.
    in->align();
    fill_bits = int(in->read_uint(4));
    line_bits = int(in->read_uint(4));
    SWF_TRACE_PARSE("  shape_character read: nfillbits = %d, nlinebits = %d\n", fill_bits, line_bits);
    // The first path has no styles and starts at the origin until a style-change record says
    // otherwise.
    current = path(0, 0, 0, 0, 0);
    // The loop ends at the end record (a non-edge record with all five flags clear) or when the
    // stream overruns; the last open path is kept either way.
    while (!in->overrun()) {
      if (in->read_bit()) {
        edge_record();
        continue;
      }
      int flags = int(in->read_uint(5));
      if (flags == 0) break;
      style_change(flags);
    }
    close_path();
  }
};

}  // namespace

void read_shape_records(swf_stream* in, int tag_type, array<path>* paths, array<fill_style>* fills,
                        array<line_style>* lines, movie_definition_sub* m) {
  record_reader r;
  r.in = in;
  r.tag_type = tag_type;
  r.paths = paths;
  r.fills = fills;
  r.lines = lines;
  r.movie = m;
  r.run();
}

void shape_character_def::read(swf_stream* in, int tag_type, bool with_style, movie_definition_sub* m) {
  if (with_style) {
    m_bound.read(in);
    // Tag type 83 adds an edge bound and a flags byte in which bit 0x01 marks scaling strokes and
    // 0x02 non-scaling ones.
    if (tag_type == 83) {
      m_edge_bound.read(in);
      uint8_t flags = in->read_u8();
      m_uses_nonscaling_strokes = flags & 0x02;
      m_uses_scaling_strokes = flags & 0x01;
    }
    read_fill_styles(&m_fill_styles, in, tag_type, m);
    read_line_styles(&m_line_styles, in, tag_type, m);
  }
  // Without styles the records still resolve against whatever the style arrays already hold.
  read_shape_records(in, tag_type, &m_paths, &m_fill_styles, &m_line_styles, m);
  SWF_TRACE_PARSE("  bound rect:");
  m_bound.print();
}

// Even-odd crossing count of a ray from (x, y) towards +x.
bool path::point_test(float x, float y) const {
  // A path with no edges or with fill0 reset to -1 never contains the point.
  if (m_edges.empty() || m_fill0 < 0) return false;
  int crossings = 0;
  float x0 = m_ax, y0 = m_ay;
  for (const edge& e : m_edges) {
    float x1 = e.m_ax, y1 = e.m_ay;
    if (e.is_straight()) {
      // The half-open test counts a vertex shared by two edges once, and a horizontal edge never
      // passes it, so the division below never sees y1 equal to y0.
      if ((y0 < y && y <= y1) || (y1 <= y && y < y0)) {
        float ex = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
        if (ex > x) ++crossings;
      }
    } else {
      float cx = e.m_cx, cy = e.m_cy;
      // A curve stays inside the hull of its three points, so if all lie above, below or left of
      // the point it cannot cross the ray to the right.
      bool all_above = y0 < y && cy < y && y1 < y;
      bool all_below = y0 > y && cy > y && y1 > y;
      bool all_left = x0 < x && cx < x && x1 < x;
      if (!all_above && !all_below && !all_left) {
        // y(t) = (y0 - 2cy + y1) t^2 + 2 (cy - y0) t + y0
        float a = y0 - 2 * cy + y1, b = 2 * (cy - y0), c = y0 - y;
        float roots[2];
        int n = 0;
        // A near-zero leading term leaves a linear equation; with b also zero the curve is flat at
        // this height and adds no crossing.
        if (std::fabs(a) < 1e-9f) {
          if (b != 0) roots[n++] = -c / b;
        } else {
          float disc = b * b - 4 * a * c;
          if (disc >= 0) {
            float s = std::sqrt(disc);
            roots[n++] = (-b + s) / (2 * a);
            roots[n++] = (-b - s) / (2 * a);
          }
        }
        for (int i = 0; i < n; ++i) {
          float t = roots[i];
          // Roots are kept on [0, 1) so that an anchor shared with the next edge is counted once.
          if (t < 0 || t >= 1) continue;
          float u = 1 - t;
          float xt = u * u * x0 + 2 * u * t * cx + t * t * x1;
          if (xt > x) ++crossings;
        }
      }
    }
    x0 = x1;
    y0 = y1;
  }
  return (crossings & 1) != 0;
}

bool shape_character_def::point_test_local(float x, float y) {
  // The bound rejects most points before any path is walked; a point inside any one path's outline
  // is a hit, as parity is taken per path rather than across the shape.
  if (!m_bound.point_test(x, y)) return false;
  for (const path& p : m_paths)
    if (p.point_test(x, y)) return true;
  return false;
}

void shape_character_def::output_cached_data(base_file* out, const cache_options& options) {
  // Written as a 32-bit little-endian count followed by each mesh set's own data; options does not
  // change the output.
  out->write_le32(uint32_t(m_cached_meshes.size()));
  for (mesh_set* ms : m_cached_meshes) ms->output_cached_data(out);
}

void shape_character_def::input_cached_data(base_file* in) {
  clear_meshes();
  // A zero or negative count loads nothing; loading stops at end of file or at the first damaged
  // mesh set, which is freed while the sets read before it are kept.
  int32_t count = int32_t(in->read_le32());
  for (int32_t i = 0; i < count && !in->get_eof(); ++i) {
    auto* ms = new mesh_set;
    if (!ms->input_cached_data(in)) {
      delete ms;
      break;
    }
    m_cached_meshes.push_back(ms);
  }
}

void shape_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  // The 16-bit character id comes first, and the finished definition is registered under it.
  int id = in->read_u16();
  SWF_TRACE_PARSE("  shape_loader: id = %d\n", id);
  auto* def = new shape_character_def;
  def->read(in, tag_type, true, m);
  m->add_character(id, def);
}

}  // namespace swf
