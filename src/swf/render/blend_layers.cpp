/*
 * Keeps a stack of off-screen layers in s_layers. begin records the viewport, builds a framebuffer
 * with a colour texture and a depth-stencil buffer, pushes it and draws into it. end pops the
 * newest layer and binds the one below it, or the window (0). It then copies the backdrop into a
 * texture, draws a quad with a blend program that reads the layer on unit 0 and the backdrop on
 * unit 1, and deletes the layer's objects. Each end pairs with the latest successful begin.
 */
#include "swf/render/blend_layers.h"

#include <vector>

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "swf/render/fragment_programs.h"

namespace swf::blend_layers {

namespace {

// The framebuffer, the colour texture and one combined depth-stencil renderbuffer. viewport is the
// (x, y, width, height) active at begin; it sets the layer's size and is restored at end.
struct layer {
  GLuint framebuffer = 0, colour = 0, stencil = 0;
  GLint viewport[4] = {0, 0, 0, 0};
};

// The back entry is the current drawing target.
std::vector<layer> s_layers;

// Every listed entry point, both extensions and the fragment programs must be present. If any is
// missing, begin returns false.
bool have_framebuffers() {
  const render::GLEntryPoints& gl = render::glEntryPoints();
  return gl.glGenFramebuffersEXT && gl.glDeleteFramebuffersEXT && gl.glBindFramebufferEXT &&
         gl.glFramebufferTexture2DEXT && gl.glGenRenderbuffersEXT && gl.glDeleteRenderbuffersEXT &&
         gl.glBindRenderbufferEXT && gl.glRenderbufferStorageEXT && gl.glFramebufferRenderbufferEXT &&
         gl.glCheckFramebufferStatusEXT && gl.glActiveTextureARB && gl.glBlendFuncSeparateEXT &&
         render::hasExtension("GL_EXT_framebuffer_object") && render::hasExtension("GL_EXT_packed_depth_stencil") &&
         gl_programs::available();
}

// Leaves the new texture bound. It uses nearest filtering and edge clamping, and its contents are
// undefined until written.
GLuint new_texture(int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return name;
}

void delete_layer(const layer& l) {
  const render::GLEntryPoints& gl = render::glEntryPoints();
  gl.glDeleteFramebuffersEXT(1, &l.framebuffer);
  gl.glDeleteRenderbuffersEXT(1, &l.stencil);
  glDeleteTextures(1, &l.colour);
}

// 0 is the window's default framebuffer.
GLuint current_target() { return s_layers.empty() ? 0 : s_layers.back().framebuffer; }

// Drawing into a layer keeps its alpha as coverage, so the layer holds
// premultiplied colour; the window keeps the usual blending.
void use_blending_for(GLuint target) {
  // Inside a layer, alpha accumulates as src + dst × (1 − src). For example, two draws at 0.5 give
  // 0.5, then 0.5 + 0.5 × 0.5 = 0.75.
  if (target) render::glEntryPoints().glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                                             GL_ONE_MINUS_SRC_ALPHA);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// On success the new framebuffer is left bound. On failure the previous target is bound again and
// the partly built objects are deleted.
bool make_layer(int width, int height, layer* l) {
  const render::GLEntryPoints& gl = render::glEntryPoints();
  l->colour = new_texture(width, height);
  gl.glGenRenderbuffersEXT(1, &l->stencil);
  gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, l->stencil);
  // The single renderbuffer serves as both the depth and the stencil attachment.
  gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
  gl.glGenFramebuffersEXT(1, &l->framebuffer);
  gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, l->framebuffer);
  gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, l->colour, 0);
  gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, l->stencil);
  gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, l->stencil);
  if (gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, current_target());
  delete_layer(*l);
  return false;
}

// The viewport-covering quad, texture coordinates 0..1 on both units.
void draw_composite_quad() {
  // The identity projection and modelview make the corners −1..1 cover the viewport. Both matrices
  // are restored afterwards.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(-1, -1);
  glTexCoord2f(1, 0), glVertex2f(1, -1);
  glTexCoord2f(1, 1), glVertex2f(1, 1);
  glTexCoord2f(0, 1), glVertex2f(-1, 1);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void compose(const layer& l, int mode) {
  const render::GLEntryPoints& gl = render::glEntryPoints();
  // The target is the parent, since end has already popped this layer.
  const GLuint target = current_target();
  const int width = l.viewport[2], height = l.viewport[3];
  // new_texture leaves backdrop bound, so the copy below fills it. Over the window the copy starts
  // at the layer's saved x, y, so a viewport of (100, 50, 640, 480) copies 640 × 480 from (100,
  // 50). A parent layer starts at its origin.
  const GLuint backdrop = new_texture(width, height);
  // The backdrop as it is now, from the same rectangle the layer covers.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target ? 0 : l.viewport[0], target ? 0 : l.viewport[1], width,
                      height);
  gl.glActiveTextureARB(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, backdrop);
  gl.glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, l.colour);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  // Blending is off, so the program's output replaces the target's pixels. The second argument
  // tells the program whether the target is the window.
  glDisable(GL_BLEND);
  // If the program cannot start, nothing is drawn and the layer is simply dropped.
  if (gl_programs::begin_blend_composite(mode, target == 0)) {
    draw_composite_quad();
    gl_programs::end_program();
  }
  // The texture state is restored, and the backdrop texture is deleted on every call.
  glEnable(GL_BLEND);
  gl.glActiveTextureARB(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl.glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &backdrop);
}

}  // namespace

bool begin() {
  // Every check comes before any GL object is made, so a false return leaves the state unchanged.
  if (!have_framebuffers()) return false;
  GLboolean writes[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, writes);
  if (!writes[0]) return false;   // a mask is being drawn
  layer l;
  glGetIntegerv(GL_VIEWPORT, l.viewport);
  // A zero or negative viewport size refuses the layer.
  if (l.viewport[2] <= 0 || l.viewport[3] <= 0) return false;
  // Batched draws are flushed before the framebuffer changes, so they land on the old target.
  render::flushDraws();
  if (!make_layer(l.viewport[2], l.viewport[3], &l)) return false;
  s_layers.push_back(l);
  glViewport(0, 0, l.viewport[2], l.viewport[3]);
  // The stencil starts at the open masks' level, so whatever the clip
  // draws passes them here; the composite is clipped by the real ones.
  glClearColor(0, 0, 0, 0);
  // After the clear, the stencil clear value goes back to 0 for later clears.
  glClearStencil(render::clipDepth());
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  use_blending_for(l.framebuffer);
  return true;
}

void end(int mode) {
  // With no open layer, end does nothing.
  if (s_layers.empty()) return;
  render::flushDraws();
  // A copy is taken before pop_back, so current_target then names the parent.
  const layer l = s_layers.back();
  s_layers.pop_back();
  const GLuint target = current_target();
  render::glEntryPoints().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target);
  glViewport(l.viewport[0], l.viewport[1], l.viewport[2], l.viewport[3]);
  const bool cuts_backdrop = mode == gl_programs::BLEND_ALPHA || mode == gl_programs::BLEND_ERASE;
  // For example, BLEND_ALPHA over the window skips compose, and the layer is discarded unseen.
  if (target || !cuts_backdrop) compose(l, mode);
  // Restores the blending rule for the parent: separate alpha for a layer, plain blending for the
  // window.
  use_blending_for(target);
  delete_layer(l);
}

}  // namespace swf::blend_layers
