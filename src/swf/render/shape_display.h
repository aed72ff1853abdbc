// Drawing shape and morph definitions through the render handler: the
// tolerance for the current scale, the mesh-set cache, and fill styles
// applied to fill side 0 (tessellation brings every fill onto that side).
#pragma once
#include "swf/base/array.h"
#include "swf/render/tesselate.h"
#include "swf/format/types.h"

namespace swf {

class bitmap_character_def;
class character_def;
class fill_style;
class line_style;
class mesh_set;
class morph2_character_def;
class shape_character_def;

namespace tesselate {

// A shape definition's paths fed to the tessellator: 1-based stored style
// indices become 0-based (none stays negative), and every new-shape
// separator path starts a new sub-shape.
class shape_outline : public tesselating_shape {
 public:
  explicit shape_outline(const shape_character_def* def) : m_def(def) {}
  void tesselate(float tolerance, tesselate_new::mesh_accepter* accepter) const override;

 private:
  const shape_character_def* m_def;
};

}  // namespace tesselate

// One pixel at the scale of m, in twips, before the curve error factor:
// 20 / max scale / pixel scale; 0 when the scale is too small to draw.
float pixel_tolerance(const matrix& m, float pixel_scale);

void apply_fill_style(const fill_style& style, int side);
void apply_line_style(const line_style& style);

// set_matrix, set_color_transform, then every non-empty mesh of every layer
// with its fill style. Meshes whose style index has no style are skipped.
// In full fidelity each layer's line strips follow its meshes, stroked with
// their line styles (when given).
void display_mesh_set(const mesh_set& set, const array<fill_style>& fills, const matrix& world,
                      const color_transform& cx, const array<line_style>* lines = nullptr);

// A shape at its world matrix and colour transform (nothing without a render
// handler or below a max scale of 0.000001).
void display_shape(shape_character_def& def, const matrix& world, const color_transform& cx);

// A morph at ratio: one kept mesh set, rebuilt only when the ratio changes.
void display_morph(morph2_character_def& def, float ratio, const matrix& world,
                   const color_transform& cx, float pixel_scale);

// A bitmap character over (0, 0)-(width x 20, height x 20) twips with the
// whole texture, coloured by the transform applied to opaque white.
void display_bitmap_character(bitmap_character_def& def, const matrix& world, const color_transform& cx);

// Draws what an instance of def shows: shapes, morphs (at ratio) and bitmap
// characters. False for definitions that draw nothing here (text, sprites,
// buttons), so the caller can handle those.
bool display_character_def(character_def* def, const matrix& world, const color_transform& cx,
                           float ratio, float pixel_scale);

// The points of the first non-empty triangle list of the shape's mesh set
// for tolerance 20, each coordinate divided by 20. False when the set has no
// triangles. A morph answers for its shape at ratio and keeps the one mesh
// set it draws with.
bool shape_mesh_points(shape_character_def& def, float ratio, array<point>* out);

}  // namespace swf
