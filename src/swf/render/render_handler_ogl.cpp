// The OpenGL render handler on top of the engine's display, textures,
// screen quad and stencil clip stack.
#include "swf/render/render_handler_ogl.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "swf/render/bitmap_info_ogl.h"
#include "swf/render/blend_layers.h"
#include "swf/render/fragment_programs.h"

namespace swf {

namespace {

// Compares bytes, so 0 and -0 count as different and identical NaN bits as equal; a mismatch only
// ends a collection early.
bool same_matrix(const matrix& a, const matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Multiplies the modelview matrix by the 2 x 3 affine matrix.
void push_matrix(const matrix& m) {
  // GL reads the array column by column: the first two columns hold the linear part, the fourth
  // the translation, and z passes through.
  const GLfloat mat[16] = {m.m[0][0], m.m[1][0], 0, 0, m.m[0][1], m.m[1][1], 0, 0,
                           0,         0,         1, 0, m.m[0][2], m.m[1][2], 0, 1};
  glMatrixMode(GL_MODELVIEW);
  // Each push_matrix is paired with pop_matrix so the modelview matrix is restored after the draw.
  glPushMatrix();
  glMultMatrixf(mat);
}

void pop_matrix() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// A float frame coordinate as the int the overlay takes; 0 (the logical
// screen size) for values an int cannot hold.
int overlay_extent(float v) {
  // NaN fails both comparisons and also gives 0.
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return int(v);
}

uint8_t unit_to_byte(float v) {
  float f = v * 255.0f;
  // Negatives and NaN give 0; e.g. 0.5 gives 127.5, truncated to 127.
  if (!(f > 0)) return 0;
  return f >= 255.0f ? 255 : uint8_t(f);
}

// Addends of the additive pass: truncated toward zero; negative addends
// cannot be added with one + one blending and count as 0.
uint8_t addend_byte(float v) {
  // E.g. 300 gives 255, 12.9 gives 12 and -40 gives 0.
  if (!(v > 0)) return 0;
  return v >= 255.0f ? 255 : uint8_t(v);
}

}  // namespace

void render_handler_ogl::style::apply() const {
  // A colour fill draws flat, with texturing off.
  if (m_mode == COLOR) {
    glColor4ub(m_color.r, m_color.g, m_color.b, m_color.a);
    glDisable(GL_TEXTURE_2D);
    return;
  }
  // A disabled fill leaves the GL state as it finds it.
  if (m_mode != BITMAP_WRAP && m_mode != BITMAP_CLAMP) return;
  // Set first so a fill whose bitmap is null still draws the stored colour.
  glColor4ub(m_color.r, m_color.g, m_color.b, m_color.a);
  if (!m_bitmap) return;
  const color_transform& cx = m_bitmap_color_transform;
  // With GL_MODULATE from begin_display, each texel is multiplied by these multipliers, which
  // set_fill_bitmap has clamped.
  glColor4f(cx.m[0][0], cx.m[1][0], cx.m[2][0], cx.m[3][0]);
  m_bitmap->bind();
  const float w = float(m_bitmap->get_width()), h = float(m_bitmap->get_height());
  if (!(w > 0 && h > 0)) {
    glDisable(GL_TEXTURE_2D);   // nothing to map onto: the stored colour only
    return;
  }
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  GLint wrap = m_mode == BITMAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  const matrix& m = m_bitmap_matrix;
  // Object-linear planes map a shape coordinate through the bitmap matrix and divide by the size;
  // e.g. with an identity matrix and a 100-wide bitmap, x = 50 gives s = 0.5.
  const GLfloat s_plane[4] = {m.m[0][0] / w, m.m[0][1] / w, 0, m.m[0][2] / w};
  const GLfloat t_plane[4] = {m.m[1][0] / h, m.m[1][1] / h, 0, m.m[1][2] / h};
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, s_plane);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, t_plane);
}

bool render_handler_ogl::style::same_look(const style& o) const {
  // Mode and colour are checked first, since every mode's look depends on them.
  if (m_mode != o.m_mode || m_color.r != o.m_color.r || m_color.g != o.m_color.g ||
      m_color.b != o.m_color.b || m_color.a != o.m_color.a)
    return false;
  if (m_mode == COLOR) return true;
  if (m_mode != BITMAP_WRAP && m_mode != BITMAP_CLAMP) return false;   // leaves state as it finds it
  if (m_bitmap != o.m_bitmap) return false;
  // Two fills with null bitmaps look alike once mode and colour match.
  if (!m_bitmap) return true;
  // Size, matrix and colour transform are compared because apply derives the planes and the GL
  // colour from them.
  return m_bitmap->get_width() == o.m_bitmap->get_width() &&
         m_bitmap->get_height() == o.m_bitmap->get_height() &&
         same_matrix(m_bitmap_matrix, o.m_bitmap_matrix) &&
         std::memcmp(m_bitmap_color_transform.m, o.m_bitmap_color_transform.m,
                     sizeof m_bitmap_color_transform.m) == 0;
}

bool render_handler_ogl::shape_batch::accepts(const style& fill, const matrix& m) const {
  // Anything that changed GL state since the collection began has submitted
  // it, so a pending collection still has its fill's state current.
  return render::isPending(this) && fill.same_look(m_fill) && same_matrix(m, m_matrix);
}

void render_handler_ogl::shape_batch::start(const style& fill, const matrix& m) {
  // Keeps copies of fill and matrix so that accepts can compare later draws against them.
  m_fill = fill;
  m_matrix = m;
  m_coords.clear();
  // Registered as pending so that render::flushDraws and state changes elsewhere submit the
  // collection.
  render::makePending(this);
}

void render_handler_ogl::shape_batch::add(const int16_t* coords, int vertex_count) {
  // Two int16 values per vertex; the size_t product keeps the count from overflowing int.
  m_coords.insert(m_coords.end(), coords, coords + size_t(vertex_count) * 2);
}

void render_handler_ogl::shape_batch::submit() {
  // Nothing collected: no matrix push and no draw.
  if (m_coords.empty()) return;
  push_matrix(m_matrix);
  // The coordinates are streamed, so m_coords can be cleared after the draw.
  const void* base = render::streamVertices(m_coords.data(), m_coords.size() * sizeof(int16_t));
  glEnableClientState(GL_VERTEX_ARRAY);
  // A stride of 4 bytes is one x, y pair of int16.
  glVertexPointer(2, GL_SHORT, 4, base);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_coords.size() / 2));
  render::countSubmittedDraw();
  glDisableClientState(GL_VERTEX_ARRAY);
  // The later client-array draws of this handler pass plain pointers, so the stream is unbound
  // after use.
  render::unbindStream();
  pop_matrix();
  m_coords.clear();
}

// Removes the batch from the pending list so that no later flush reaches the destroyed object.
render_handler_ogl::~render_handler_ogl() { render::dropPending(&m_shapes); }

bool render_handler_ogl::style::draws_transformed_texels() const {
  // The same size check as apply: without a real width and height, no texture is mapped to
  // transform.
  return (m_mode == BITMAP_WRAP || m_mode == BITMAP_CLAMP) && m_transform_texels && m_bitmap &&
         m_bitmap->get_width() > 0 && m_bitmap->get_height() > 0;
}

bool render_handler_ogl::style::needs_second_pass() const {
  // The additive pass is only for bitmap fills whose clamped addends exceed 1.
  return (m_mode == BITMAP_WRAP || m_mode == BITMAP_CLAMP) && m_has_nonzero_bitmap_additive_color;
}

// The addends are added as they are: the texture of the first pass must not
// modulate them (an add of 128 over a dark texel is still 128 more).
void render_handler_ogl::style::apply_second_pass() const {
  const color_transform& cx = m_bitmap_color_transform;
  // Texturing is off so the addends are drawn flat, not modulated by the texels.
  glDisable(GL_TEXTURE_2D);
  glColor4ub(addend_byte(cx.m[0][1]), addend_byte(cx.m[1][1]), addend_byte(cx.m[2][1]),
             addend_byte(cx.m[3][1]));
  // One plus one blending adds the colour onto the first pass; draw_triangles restores the default
  // blend afterwards.
  glBlendFunc(GL_ONE, GL_ONE);
}

bitmap_info* render_handler_ogl::make_bitmap_info(render::Texture* texture) {
  // The new bitmap_info_ogl takes the caller's texture reference, as make_bitmap_info promises.
  return new bitmap_info_ogl(texture);
}

void render_handler_ogl::begin_display(rgba, int, int, int, int, float x_min, float x_max,
                                       float y_min, float y_max) {
  // fabs keeps the size positive when the bounds are given in reverse; rect_on_stage tests against
  // it.
  m_display_width = std::fabs(x_max - x_min);
  m_display_height = std::fabs(y_max - y_min);
  render::applyViewport(false);   // submits anything collected before
  render::beginOverlay(overlay_extent(x_max), overlay_extent(y_max));
  glEnable(GL_BLEND);
  // The default blend for unpremultiplied alpha; the additive pass switches away from it and back.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Modulation multiplies each texel by the current colour that style::apply sets.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_TEXTURE_2D);
}

// Texture-coordinate generation of bitmap fills is switched off again so
// that engine drawing after the movie is not affected by it.
void render_handler_ogl::end_display() {
  render::flushDraws();
  pop_matrix();
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

void render_handler_ogl::draw_triangles(const int16_t* coords, int vertex_count) {
  if (!coords || vertex_count <= 0) return;
  // Only the fill of side 0 is used for triangles.
  const style& fill = m_fill_style[0];
  ++render::batchCount();
  // E.g. 9 vertices count as 3 triangles.
  render::drawCounts().swfTriangles += vertex_count / 3;
  // Meshes with a colour or plain bitmap fill are collected while fill and
  // matrix stay the same. A disabled fill draws with whatever state it finds
  // and an additive pass needs its first pass drawn before the next mesh,
  // so those two draw at once.
  const bool collectable =
      fill.m_mode == style::COLOR ||
      ((fill.m_mode == style::BITMAP_WRAP || fill.m_mode == style::BITMAP_CLAMP) && !fill.needs_second_pass() &&
       !fill.draws_transformed_texels());
  if (collectable) {
    // A different fill or matrix, or a collection already submitted, starts a new one after
    // flushing what is queued.
    if (!m_shapes.accepts(fill, m_current_matrix)) {
      render::flushDraws();
      fill.apply();
      m_shapes.start(fill, m_current_matrix);
    }
    m_shapes.add(coords, vertex_count);
    return;
  }
  // Queued draws go out first so they keep the state they were collected under.
  render::flushDraws();
  fill.apply();
  // Without fragment programs this is false and the draw keeps the fixed-function state that apply
  // set.
  const bool programmed = fill.draws_transformed_texels() && gl_programs::begin_transformed_texels(fill.m_texel_transform);
  push_matrix(m_current_matrix);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Draws straight from the caller's array, without streaming.
  glVertexPointer(2, GL_SHORT, 4, coords);
  glDrawArrays(GL_TRIANGLES, 0, vertex_count);
  render::countSubmittedDraw();
  // The program already applied the whole transform, so no additive pass follows.
  if (programmed) {
    gl_programs::end_program();
  } else if (fill.needs_second_pass()) {
    fill.apply_second_pass();
    glDrawArrays(GL_TRIANGLES, 0, vertex_count);
    ++render::batchCount();
    render::countSubmittedDraw();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  pop_matrix();
}

void render_handler_ogl::draw_line_strip(const int16_t* coords, int vertex_count) {
  if (!coords || vertex_count <= 0) return;
  render::flushDraws();
  m_line_style.apply();
  const matrix& m = m_current_matrix;
  // Lengths of the images of the unit x and y axes give the scale along each.
  const float x_scale = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0]);
  const float y_scale = std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1]);
  // Averages both scales and converts twips to pixels; e.g. scale 2 on both axes and width 40 give
  // (2 + 2) × 40 × 0.5 ÷ 20 = 4 pixels.
  const float width = (x_scale + y_scale) * m_line_style.m_width * 0.5f / 20.0f;
  // Lines thinner than one pixel are drawn one pixel wide.
  glLineWidth(width > 1.0f ? width : 1.0f);
  push_matrix(m);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_SHORT, 4, coords);
  glDrawArrays(GL_LINE_STRIP, 0, vertex_count);
  // Round joins and ends: a smooth point of the line's width on every
  // vertex. GL refuses point sizes of 0 or less; such lines get none.
  if (width > 0) {
    glPointSize(width);
    glEnable(GL_POINT_SMOOTH);
    glDrawArrays(GL_POINTS, 0, vertex_count);
    glDisable(GL_POINT_SMOOTH);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  // Point size and line width go back to 1 for the drawing that follows.
  glPointSize(1.0f);
  glLineWidth(1.0f);
  pop_matrix();
}

render_handler_ogl::style* render_handler_ogl::fill_side(int side) {
  // Sides other than 0 and 1 give null, and the setters then ignore the call.
  return side == 0 || side == 1 ? &m_fill_style[side] : nullptr;
}

void render_handler_ogl::disable_fill(int side) {
  if (style* s = fill_side(side)) s->m_mode = style::DISABLED;
}

void render_handler_ogl::set_fill_color(int side, rgba color) {
  style* s = fill_side(side);
  if (!s) return;
  s->m_mode = style::COLOR;
  // The colour transform is applied when the fill is set, so a later set_color_transform does not
  // change this fill.
  s->m_color = m_current_cxform.transform(color);
}

void render_handler_ogl::set_fill_bitmap(int side, bitmap_info* bi, const matrix& m, bool clamp) {
  style* s = fill_side(side);
  if (!s) return;
  s->m_mode = clamp ? style::BITMAP_CLAMP : style::BITMAP_WRAP;
  s->m_bitmap = bi;
  s->m_bitmap_matrix = m;
  // A clamped copy drives modulation and the additive pass; the unclamped transform is kept for
  // the texel program.
  color_transform cx = m_current_cxform;
  cx.clamp();
  s->m_bitmap_color_transform = cx;
  // The multipliers as bytes, compared by same_look and drawn when the bitmap is null.
  s->m_color = rgba(unit_to_byte(cx.m[0][0]), unit_to_byte(cx.m[1][0]), unit_to_byte(cx.m[2][0]),
                    unit_to_byte(cx.m[3][0]));
  // Only an addend above 1 in some channel asks for a second pass; e.g. addends (0.5, 0, 0, 0)
  // draw in one pass.
  s->m_has_nonzero_bitmap_additive_color =
      cx.m[0][1] > 1 || cx.m[1][1] > 1 || cx.m[2][1] > 1 || cx.m[3][1] > 1;
  s->m_texel_transform = m_current_cxform;
  // A null bitmap counts as opaque.
  s->m_transform_texels = !gl_programs::modulation_is_exact(m_current_cxform, !bi || bi->is_opaque());
}

void render_handler_ogl::set_line_color(rgba color) {
  m_line_style.m_mode = style::COLOR;
  m_line_style.m_color = m_current_cxform.transform(color);
}

void render_handler_ogl::draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords,
                                     const rect& uv, rgba color) {
  if (!bi) return;
  point p0 = m.transform(point(coords.x_min, coords.y_min));
  point p1 = m.transform(point(coords.x_max, coords.y_min));
  point p2 = m.transform(point(coords.x_min, coords.y_max));
  // An affine map keeps opposite sides parallel, so the fourth corner completes the parallelogram.
  point p3(p1.x + p2.x - p0.x, p1.y + p2.y - p0.y);
  bi->bind();
  render::ScreenQuad quad;
  render::initQuad(quad);
  quad.textured = 1;   // the bitmap is bound already; no texture attached
  quad.colour = render::Rgba{color.r, color.g, color.b, color.a};
  render::setQuadVertex(quad, 0, p0.x, p0.y, uv.x_min, uv.y_min);
  render::setQuadVertex(quad, 1, p1.x, p1.y, uv.x_max, uv.y_min);
  render::setQuadVertex(quad, 2, p2.x, p2.y, uv.x_min, uv.y_max);
  render::setQuadVertex(quad, 3, p3.x, p3.y, uv.x_max, uv.y_max);
  render::drawQuad(quad);
}

void render_handler_ogl::draw_bitmap_transformed(const matrix& m, bitmap_info* bi, const rect& coords,
                                                 const rect& uv, const color_transform& cx) {
  const rgba white(255, 255, 255, 255);
  // Passing false for opacity means large addends never count as exact here; zero-sized bitmaps
  // and exact cases take the plain modulated draw.
  if (!bi || gl_programs::modulation_is_exact(cx, false) || bi->get_width() <= 0 || bi->get_height() <= 0) {
    draw_bitmap(m, bi, coords, uv, cx.transform(white));
    return;
  }
  // Queued draws go out before the program is enabled, so they do not pick it up.
  render::flushDraws();
  if (!gl_programs::begin_transformed_texels(cx)) {
    draw_bitmap(m, bi, coords, uv, cx.transform(white));
    return;
  }
  // White leaves the program alone to apply the transform.
  draw_bitmap(m, bi, coords, uv, white);
  render::flushDraws();   // the quad is queued; it must draw while the program is on
  gl_programs::end_program();
}

bool render_handler_ogl::begin_blend_layer() { return blend_layers::begin(); }
void render_handler_ogl::end_blend_layer(int blend_mode) { blend_layers::end(blend_mode); }

void render_handler_ogl::set_antialiasing(bool on) {
  // The flag is recorded even when multisampling cannot be switched.
  m_enable_antialias = on ? 1 : 0;
  render::flushDraws();
  int buffers = 0;
  // When the query fails or there are no multisample buffers, GL_MULTISAMPLE is left alone.
  if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) != 0 || buffers < 1) return;
  if (on) glEnable(GL_MULTISAMPLE);
  else glDisable(GL_MULTISAMPLE);
}

bool render_handler_ogl::stencil_contains(const rect& r, uint8_t value) {
  // Pending draws must reach the stencil buffer before it is read.
  render::flushDraws();
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  const float limit = 1.0e9f;
  // Bounds are checked before the int conversion, which would be undefined beyond int range; NaN
  // fails too.
  for (float v : {r.x_min, r.x_max, r.y_min, r.y_max})
    if (!(v > -limit && v < limit)) return false;
  const int x0 = int(r.x_min), y0 = int(r.y_min);
  const int w = int(r.x_max) - x0, h = int(r.y_max) - y0;
  const int vw = vp[2], vh = vp[3];
  // The rectangle must lie wholly inside the viewport; a partly outside one answers false.
  if (w <= 0 || h <= 0 || x0 < 0 || x0 + w > vw || y0 < 0 || y0 + h > vh) return false;
  std::vector<uint8_t> values(size_t(w) * size_t(h));
  // Alignment 1 packs rows tightly, one byte per value, matching the w × h buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Window rows count from the top and GL rows from the bottom; e.g. vh = 600, y0 = 10, h = 20
  // read from row 570.
  glReadPixels(x0, vh - h - y0, w, h, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values.data());
  for (uint8_t v : values)
    if (v == value) return true;
  return false;
}

// The masks go straight to the engine's clip stack.
void render_handler_ogl::push_mask() { render::pushClipMask(); }
void render_handler_ogl::apply_mask() { render::applyClipMask(); }
void render_handler_ogl::pop_mask() { render::popClipMask(); }

bool render_handler_ogl::rect_on_stage(const rect& r) {
  // Inclusive overlap against the size from begin_display, with the stage starting at 0.
  return r.x_min <= m_display_width && r.x_max >= 0 && r.y_min <= m_display_height && r.y_max >= 0;
}

// The caller gets the new handler and decides its lifetime.
render_handler* create_render_handler_ogl() { return new render_handler_ogl; }

}  // namespace swf
