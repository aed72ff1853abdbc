// ARB fragment programs of the OpenGL handler, for what fixed-function
// texturing cannot compute: a colour transform applied to every texel
// (multipliers outside 0..1, negative or large addends, addends weighed by
// the texel's own alpha).
//
// Programs are compiled on first use in the current context and compiled
// again when the context was re-created. Without ARB_fragment_program every
// call answers false and the caller keeps its fixed-function drawing.
#pragma once

#include "swf/format/types.h"

namespace swf::gl_programs {

// Whether the driver runs ARB fragment programs.
bool available();

// Whether fixed-function modulation (plus an additive pass for positive
// colour addends on an opaque texture) draws texels under cx exactly.
bool modulation_is_exact(const color_transform& cx, bool opaque_texture);

// Enables the texel-transform program on texture unit 0 for the draws that
// follow: colour = clamp(texel × multipliers + addends ÷ 255), all four
// channels. False when the driver has no fragment programs.
bool begin_transformed_texels(const color_transform& cx);

// Blend modes of PlaceObject3, as the file numbers them.
enum blend_mode : int {
  BLEND_NORMAL = 1, BLEND_LAYER, BLEND_MULTIPLY, BLEND_SCREEN, BLEND_LIGHTEN, BLEND_DARKEN, BLEND_DIFFERENCE,
  BLEND_ADD, BLEND_SUBTRACT, BLEND_INVERT, BLEND_ALPHA, BLEND_ERASE, BLEND_OVERLAY, BLEND_HARDLIGHT
};

// Enables the program that composes a layer (texture unit 0, premultiplied
// colour) onto its backdrop (unit 1, premultiplied) with the mode's formula
// B(backdrop, source) on unpremultiplied colours:
//   result = (1 − ab)·source + (1 − as)·backdrop + as·ab·B
// (alpha and erase scale the backdrop by as or 1 − as instead). A backdrop
// that counts as opaque (the window) has ab = 1 whatever its alpha reads.
// False for an unknown mode or without fragment programs.
bool begin_blend_composite(int mode, bool opaque_backdrop);

// Disables whatever program is enabled.
void end_program();

}  // namespace swf::gl_programs
