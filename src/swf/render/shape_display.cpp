// Shape and morph display through the render handler.
#include "swf/render/shape_display.h"

#include <memory>
#include <vector>

#include "swf/define/bitmap_character.h"
#include "swf/define/bitmap_info.h"
#include "swf/define/image.h"
#include "swf/define/mesh_set.h"
#include "swf/define/morph.h"
#include "swf/render/mesh_set.h"
#include "swf/format/settings.h"
#include "swf/render/render_handler.h"
#include "swf/render/stroke.h"
#include "swf/define/shape.h"
#include "swf/define/styles.h"

namespace swf {

namespace tesselate {

// Runs on the process-wide tessellator, so no other shape may be tessellated through it until this
// returns. A null definition still ends an empty shape at the accepter.
void shape_outline::tesselate(float tolerance, tesselate_new::mesh_accepter* accepter) const {
  path_tessellator& t = shared_tessellator();
  t.begin_shape(accepter, tolerance);
  if (m_def) {
    for (const path& p : m_def->get_paths()) {
      // A separator path's own styles and edges are ignored. It ends the sub-shape collected so
      // far, which triangulates its fills and calls the accepter's end_shape, and then starts the
      // next sub-shape with the same accepter and tolerance.
      if (p.m_new_shape) {
        t.end_shape();
        t.begin_shape(accepter, tolerance);
        continue;
      }
      // A stored index of 0 means no style and becomes -1; for example, stored fill 3 is fill
      // style 2.
      t.begin_path(p.m_fill0 - 1, p.m_fill1 - 1, p.m_line - 1, p.m_ax, p.m_ay);
      for (const edge& e : p.m_edges) {
        if (e.is_straight()) t.add_line_segment(e.m_ax, e.m_ay);
        else t.add_curve_segment(e.m_cx, e.m_cy, e.m_ax, e.m_ay);
      }
      t.end_path();
    }
  }
  t.end_shape();
}

}  // namespace tesselate

namespace {

constexpr float k_min_scale = 0.000001f;

// Gradient bitmaps are normally made at load time; interpolated morph
// styles and styles loaded without a texture bridge get theirs on first use.
bitmap_info* gradient_bitmap(const fill_style& style) {
  // The bitmap is stored in the style itself through const_cast, so later calls reuse it. Without
  // an image the caller gets null and sets no fill.
  if (!style.m_gradient_bitmap_info) {
    std::unique_ptr<image::image_base> img(style.create_gradient_image());
    if (!img) return nullptr;
    const_cast<fill_style&>(style).m_gradient_bitmap_info = make_bitmap_from_image(*img);
  }
  return style.m_gradient_bitmap_info.get();
}

}  // namespace

float pixel_tolerance(const matrix& m, float pixel_scale) {
  float scale = m.get_max_scale();
  // A NaN scale also fails this test. Example: a max scale of 2 and a pixel scale of 1 give 20 / 2
  // / 1 = 10 twips per pixel.
  if (!(scale >= k_min_scale) || !(pixel_scale > 0)) return 0;
  return 20.0f / scale / pixel_scale;
}

void apply_fill_style(const fill_style& style, int side) {
  render_handler* rh = get_render_handler();
  if (!rh) return;
  // A style whose bitmap or gradient cannot be had sets nothing, so the side keeps the previous
  // fill.
  switch (style.m_type) {
    case FILL_SOLID:
      rh->set_fill_color(side, style.m_color);
      break;
    case FILL_LINEAR_GRADIENT:
    case FILL_RADIAL_GRADIENT:
      if (bitmap_info* bi = gradient_bitmap(style)) rh->set_fill_bitmap(side, bi, style.m_gradient_matrix, true);
      break;
    case FILL_TILED_BITMAP:
    case FILL_TILED_BITMAP_HARD:
    case FILL_CLIPPED_BITMAP:
    case FILL_CLIPPED_BITMAP_HARD: {
      const bitmap_character_def* ch = style.m_bitmap_character.get();
      bitmap_info* bi = ch ? ch->get_bitmap_info() : nullptr;
      if (!bi) break;
      bool clamp = style.m_type == FILL_CLIPPED_BITMAP || style.m_type == FILL_CLIPPED_BITMAP_HARD;
      rh->set_fill_bitmap(side, bi, style.m_bitmap_matrix, clamp);
      break;
    }
    default:
      break;   // focal gradients: the previous style stays in force
  }
}

void apply_line_style(const line_style& style) {
  render_handler* rh = get_render_handler();
  if (!rh) return;
  rh->set_line_color(style.m_color);
  rh->set_line_width(style.m_width);
}

namespace {

// A line's stroke: its width (at least one pixel, as hairlines draw), caps
// and joins; round circles get more segments as they grow on screen.
stroke_style stroke_for(const line_style& line, float twips_per_pixel) {
  stroke_style s;
  // Lines thinner than one pixel widen to one pixel: at scale 0.5, twips_per_pixel is 40, so a
  // 20-twip line draws 40 twips wide.
  const float width = float(line.m_width) > twips_per_pixel ? float(line.m_width) : twips_per_pixel;
  s.half_width = width * 0.5f;
  s.start_cap = line.m_start_cap;
  s.end_cap = line.m_end_cap;
  s.join = line.m_join;
  s.miter_limit = line.m_miter_limit > 1 ? line.m_miter_limit : 1;
  s.no_close = line.m_no_close;
  const float radius_pixels = s.half_width / twips_per_pixel;
  // Example: a 60-twip half width at 20 twips per pixel is 3 pixels, which is under 4, so circles
  // get 8 segments.
  s.round_segments = radius_pixels < 4 ? 8 : radius_pixels < 16 ? 16 : 32;
  return s;
}

void stroke_layer(render_handler* rh, const mesh_layer& layer, const array<line_style>& lines,
                  const matrix& world) {
  const float scale = world.get_max_scale();
  // A scale too small to measure falls back to 20 twips per pixel, as at scale 1.
  const float twips_per_pixel = scale > k_min_scale ? 20.0f / scale : 20.0f;
  std::vector<int16_t> triangles;
  for (const line_strip* strip : layer.m_line_strips) {
    if (!strip || strip->m_style < 0 || strip->m_style >= lines.size()) continue;
    const line_style& line = lines[strip->m_style];
    triangles.clear();
    // The strip's coordinates are x, y pairs, so half their count is the number of points.
    stroke_line_strip(strip->m_coords.begin(), strip->m_coords.size() / 2, stroke_for(line, twips_per_pixel), &triangles);
    if (triangles.empty()) continue;
    // Stroke triangles draw through fill side 0, so this overwrites the fill the meshes used. Each
    // mesh applies its own fill again before it draws.
    if (line.m_has_fill) apply_fill_style(line.m_fill, 0);
    else rh->set_fill_color(0, line.m_color);
    rh->draw_triangles(triangles.data(), int(triangles.size() / 2));
  }
}

}  // namespace

void display_mesh_set(const mesh_set& set, const array<fill_style>& fills, const matrix& world,
                      const color_transform& cx, const array<line_style>* lines) {
  render_handler* rh = get_render_handler();
  if (!rh) return;
  rh->set_matrix(world);
  rh->set_color_transform(cx);
  const bool strokes = lines && get_full_fidelity();
  for (const mesh_layer& layer : set.layers()) {
    for (int i = 0; i < layer.m_meshes.size(); ++i) {
      const mesh* m = layer.m_meshes[i];
      // Mesh i of a layer uses fill style i. A strip of fewer than two values holds no vertex.
      if (!m || m->m_triangle_strip.size() < 2 || i >= fills.size()) continue;
      apply_fill_style(fills[i], 0);
      rh->draw_triangles(m->m_triangle_strip.begin(), m->m_triangle_strip.size() / 2);
    }
    // Each layer's strokes come after its meshes and before the next layer, so later layers draw
    // over them.
    if (strokes) stroke_layer(rh, layer, *lines, world);
  }
}

void display_shape(shape_character_def& def, const matrix& world, const color_transform& cx) {
  if (!get_render_handler()) return;
  float t = pixel_tolerance(world, 1.0f);
  // Zero means the scale is too small or not a number, and nothing is drawn.
  if (t <= 0) return;
  tesselate::shape_outline outline(&def);
  const mesh_set* set = find_or_build_mesh_set(def.get_cached_meshes(), &outline, t * get_curve_max_pixel_error());
  display_mesh_set(*set, def.get_fill_styles(), world, cx, &def.get_line_styles());
}

void display_morph(morph2_character_def& def, float ratio, const matrix& world,
                   const color_transform& cx, float pixel_scale) {
  if (!get_render_handler()) return;
  float t = pixel_tolerance(world, pixel_scale);
  if (t <= 0) return;
  def.get_shape_at(ratio);   // rebuilds the shape and drops the kept set when the ratio changed
  array<mesh_set*>& kept = def.get_cached_meshes();
  // A kept set is reused at any scale until the ratio changes, so it keeps the tolerance of the
  // scale it was built at. For example, t = 10 builds at 7.5 twips.
  if (kept.empty()) {
    tesselate::shape_outline outline(&def);
    kept.push_back(build_mesh_set(&outline, t * 0.75f));
  }
  display_mesh_set(*kept[0], def.get_fill_styles(), world, cx, &def.get_line_styles());
}

void display_bitmap_character(bitmap_character_def& def, const matrix& world, const color_transform& cx) {
  render_handler* rh = get_render_handler();
  bitmap_info* bi = def.get_bitmap_info();
  if (!rh || !bi) return;
  rect coords(0, float(bi->get_width()) * 20.0f, 0, float(bi->get_height()) * 20.0f);
  rh->draw_bitmap_transformed(world, bi, coords, rect(0, 1, 0, 1), cx);
}

bool display_character_def(character_def* def, const matrix& world, const color_transform& cx,
                           float ratio, float pixel_scale) {
  if (!def) return false;
  // Morphs are shape definitions too, so they must be tested before the shape cast, which would
  // also accept them.
  if (auto* morph = dynamic_cast<morph2_character_def*>(def)) {
    display_morph(*morph, ratio, world, cx, pixel_scale);
    return true;
  }
  if (auto* sh = dynamic_cast<shape_character_def*>(def)) {
    display_shape(*sh, world, cx);
    return true;
  }
  if (auto* bc = dynamic_cast<bitmap_character_def*>(def)) {
    display_bitmap_character(*bc, world, cx);
    return true;
  }
  return false;
}

namespace {

// Points are appended to out without clearing it. A trailing odd value is ignored, and only the
// first mesh that has a vertex is read.
bool first_triangle_list_points(const mesh_set& set, array<point>* out) {
  for (const mesh_layer& layer : set.layers()) {
    for (const mesh* m : layer.m_meshes) {
      if (!m || m->m_triangle_strip.size() < 2) continue;
      const array<int16_t>& v = m->m_triangle_strip;
      for (int i = 0; i + 1 < v.size(); i += 2) out->push_back(point(v[i] / 20.0f, v[i + 1] / 20.0f));
      return true;
    }
  }
  return false;
}

// A morph keeps one mesh set for drawing; the query must not replace it with
// a coarser one, so a set that does not fit the query is built just for it.
bool morph_mesh_points(morph2_character_def& def, float ratio, array<point>* out) {
  def.get_shape_at(ratio);
  array<mesh_set*>& kept = def.get_cached_meshes();
  constexpr float wanted = 20.0f;
  // The kept set is used when its tolerance lies in [20/3, 20). For example, 15 qualifies, but 5
  // does not, since 5 x 3 = 15 < 20.
  if (!kept.empty() && kept[0]->get_tolerance() < wanted && kept[0]->get_tolerance() * 3 >= wanted) {
    return first_triangle_list_points(*kept[0], out);
  }
  tesselate::shape_outline outline(&def);
  // The fresh set is built at 15 twips and freed on return, so the kept set is left as it was.
  std::unique_ptr<mesh_set> set(build_mesh_set(&outline, wanted * 0.75f));
  return first_triangle_list_points(*set, out);
}

}  // namespace

bool shape_mesh_points(shape_character_def& def, float ratio, array<point>* out) {
  if (auto* morph = dynamic_cast<morph2_character_def*>(&def)) return morph_mesh_points(*morph, ratio, out);
  tesselate::shape_outline outline(&def);
  // Plain shapes look up or build their set in the shape's own cache at tolerance 20.
  return first_triangle_list_points(*find_or_build_mesh_set(def.get_cached_meshes(), &outline, 20.0f), out);
}

}  // namespace swf
