// The OpenGL render handler: draws inside the engine's overlay coordinates
// (one unit = one twip of the movie's frame), binds engine textures and uses
// the engine's screen quad and stencil clip stack. It owns no GL objects.
//
// Features: solid, bitmap and gradient fills on fill side 0 with texture
// coordinates generated from the fill matrix; an additive second pass for
// bitmap fills whose colour transform adds colour, and a fragment program
// for transforms that neither pass can draw exactly; line strips with rounded
// joins (points); textured quads; nested stencil masks.
#pragma once
#include <vector>

#include "render/DrawBatch.h"
#include "swf/render/render_handler.h"

namespace swf {

class render_handler_ogl : public render_handler {
 public:
  // What a fill side or the line draws with.
  struct style {
    enum mode_t : int { DISABLED = 0, COLOR = 1, BITMAP_WRAP = 2, BITMAP_CLAMP = 3 };
    int m_mode = DISABLED;
    rgba m_color;
    bitmap_info* m_bitmap = nullptr;   // not owned
    matrix m_bitmap_matrix;
    color_transform m_bitmap_color_transform;
    uint8_t m_has_nonzero_bitmap_additive_color = 0;
    float m_width = 0;   // line only
    // Bitmap fills whose transform modulation cannot draw exactly (see
    // gl_programs::modulation_is_exact) transform every texel in a fragment
    // program instead, with the transform as it was set.
    bool m_transform_texels = false;
    color_transform m_texel_transform;

    void apply() const;
    bool needs_second_pass() const;
    bool draws_transformed_texels() const;
    void apply_second_pass() const;
    // Whether applying this record sets exactly the GL state applying other
    // sets (what a draw with either looks like).
    bool same_look(const style& other) const;
  };

  // Consecutive triangle meshes drawn with the same fill and the same matrix,
  // collected into one array draw.
  class shape_batch final : public render::DrawBatch {
   public:
    bool accepts(const style& fill, const matrix& m) const;
    void start(const style& fill, const matrix& m);   // the fill is applied already
    void add(const int16_t* coords, int vertex_count);
    void submit() override;

   private:
    style m_fill;
    matrix m_matrix;
    std::vector<int16_t> m_coords;
  };

  ~render_handler_ogl() override;

  bitmap_info* make_bitmap_info(render::Texture* texture) override;
  void begin_display(rgba background, int viewport_x, int viewport_y, int viewport_width,
                     int viewport_height, float x_min, float x_max, float y_min, float y_max) override;
  void end_display() override;
  void set_matrix(const matrix& m) override { m_current_matrix = m; }
  void set_color_transform(const color_transform& cx) override { m_current_cxform = cx; }
  void draw_triangles(const int16_t* coords, int vertex_count) override;
  void draw_line_strip(const int16_t* coords, int vertex_count) override;
  void disable_fill(int side) override;
  void set_fill_color(int side, rgba color) override;
  void set_fill_bitmap(int side, bitmap_info* bi, const matrix& m, bool clamp) override;
  void disable_line() override { m_line_style.m_mode = style::DISABLED; }
  void set_line_color(rgba color) override;
  void set_line_width(float width) override { m_line_style.m_width = width; }
  void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv,
                   rgba color) override;
  void draw_bitmap_transformed(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv,
                               const color_transform& cx) override;
  bool begin_blend_layer() override;
  void end_blend_layer(int blend_mode) override;
  void set_antialiasing(bool on) override;
  bool stencil_contains(const rect& window_pixels, uint8_t value) override;
  void push_mask() override;
  void apply_mask() override;
  void pop_mask() override;
  bool rect_on_stage(const rect& r) override;
  void initialize() override {}

  // Read access for tests and tools.
  const style& fill_style_record(int side) const { return side == 1 ? m_fill_style[1] : m_fill_style[0]; }
  const style& line_style_record() const { return m_line_style; }
  float stage_width() const { return m_display_width; }
  float stage_height() const { return m_display_height; }

 private:
  style* fill_side(int side);

  uint8_t m_enable_antialias = 0;
  float m_display_width = 0;
  float m_display_height = 0;
  matrix m_current_matrix;
  color_transform m_current_cxform;
  style m_fill_style[2];
  style m_line_style;
  shape_batch m_shapes;
};

render_handler* create_render_handler_ogl();

}  // namespace swf
