// Off-screen layers for the blend modes of full fidelity: a clip with a
// blend mode is drawn alone into a layer the size of the viewport, which is
// then composed onto what lies below it (the backdrop) by the mode's
// formula. Layers nest (a blended clip inside another); the stencil masks
// open around a layer still clip its composite.
//
// Each layer's GL objects live from begin to end, so nothing outlives a
// window re-creation and clips without a blend mode cost nothing.
#pragma once

namespace swf::blend_layers {

// Starts drawing into a new layer. False, with nothing changed, when the
// driver lacks framebuffer objects or fragment programs, or while a mask
// is being drawn (masks only write the stencil).
bool begin();

// Composes the layer begun last onto its backdrop with the mode (see
// gl_programs::blend_mode) and deletes it. Alpha and erase change only a
// backdrop that is itself a layer; over the window they show nothing.
void end(int mode);

}  // namespace swf::blend_layers
