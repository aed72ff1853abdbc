#include "swf/render/fragment_programs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "render/Display.h"
#include "render/GL.h"

namespace swf::gl_programs {

namespace {

const char k_transformed_texels[] =
    "!!ARBfp1.0\n"
    "PARAM mult = program.local[0];\n"
    "PARAM add = program.local[1];\n"
    "TEMP texel;\n"
    "TEX texel, fragment.texcoord[0], texture[0], 2D;\n"
    "MAD_SAT result.color, texel, mult, add;\n"
    "END\n";

struct compiled {
  GLuint name = 0;
  bool failed = false;   // the driver refused it: never tried again
};

bool have_programs() {
  const render::GLEntryPoints& gl = render::glEntryPoints();
  return gl.glGenProgramsARB && gl.glBindProgramARB && gl.glProgramStringARB && gl.glProgramLocalParameter4fARB &&
         gl.glIsProgramARB && render::hasExtension("GL_ARB_fragment_program");
}

// Binds the program, compiling it when this context does not know it yet.
bool bind(compiled& p, const char* source) {
  if (p.failed || !have_programs()) return false;
  const render::GLEntryPoints& gl = render::glEntryPoints();
  if (p.name && gl.glIsProgramARB(p.name)) {
    gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, p.name);
    return true;
  }
  gl.glGenProgramsARB(1, &p.name);
  gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, p.name);
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }   // older errors are not the compiler's
  gl.glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(source)), source);
  if (glGetError() != GL_NO_ERROR) {
    p.failed = true;
    return false;
  }
  return true;
}

compiled s_transformed_texels;

// The composite of a layer over its backdrop; each mode fills `m` with
// B(cb, cs) from the unpremultiplied colours cs (layer) and cb (backdrop).
const char k_composite_head[] =
    "!!ARBfp1.0\n"
    "PARAM forced = program.local[0];\n"
    "PARAM one = {1, 1, 1, 1};\n"
    "PARAM half = {0.5, 0.5, 0.5, 0.5};\n"
    "PARAM eps = {0.00001, 0.00001, 0.00001, 0.00001};\n"
    "TEMP s, b, cs, cb, ab, t, m, u, v, w, r;\n"
    "TEX s, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX b, fragment.texcoord[0], texture[1], 2D;\n"
    "MAX ab.x, b.w, forced.x;\n"
    "MAX t.x, s.w, eps.x;\n"
    "RCP t.x, t.x;\n"
    "MUL cs, s, t.x;\n"
    "MIN cs, cs, one;\n"
    "MAX t.y, ab.x, eps.x;\n"
    "RCP t.y, t.y;\n"
    "MUL cb, b, t.y;\n"
    "MIN cb, cb, one;\n";

const char k_composite_tail[] =
    "SUB t.x, one.x, ab.x;\n"
    "SUB t.y, one.x, s.w;\n"
    "MUL t.z, s.w, ab.x;\n"
    "MUL r, s, t.x;\n"
    "MAD r, b, t.y, r;\n"
    "MAD r, m, t.z, r;\n"
    "ADD r.w, s.w, ab.x;\n"
    "SUB r.w, r.w, t.z;\n"
    "MOV_SAT result.color, r;\n"
    "END\n";

// Overlay and hard light: 2·cs·cb where the deciding colour is at most a
// half, else 1 − 2·(1 − cs)·(1 − cb).
std::string light_mix(const char* deciding) {
  return std::string("MUL u, cs, cb;\nADD u, u, u;\n"
                     "SUB v, one, cs;\nSUB w, one, cb;\nMUL v, v, w;\nADD v, v, v;\nSUB v, one, v;\n"
                     "SGE w, ") + deciding + ", half;\nLRP m, w, v, u;\n";
}

// The mode's lines, or empty for a mode without a formula.
std::string composite_body(int mode) {
  switch (mode) {
    case BLEND_NORMAL:
    case BLEND_LAYER: return "MOV m, cs;\n";
    case BLEND_MULTIPLY: return "MUL m, cs, cb;\n";
    case BLEND_SCREEN: return "MUL u, cs, cb;\nADD m, cs, cb;\nSUB m, m, u;\n";
    case BLEND_LIGHTEN: return "MAX m, cs, cb;\n";
    case BLEND_DARKEN: return "MIN m, cs, cb;\n";
    case BLEND_DIFFERENCE: return "SUB u, cs, cb;\nABS m, u;\n";
    case BLEND_ADD: return "ADD_SAT m, cs, cb;\n";
    case BLEND_SUBTRACT: return "SUB_SAT m, cb, cs;\n";
    case BLEND_INVERT: return "SUB m, one, cb;\n";
    case BLEND_OVERLAY: return light_mix("cb");
    case BLEND_HARDLIGHT: return light_mix("cs");
    default: return {};
  }
}

std::string composite_source(int mode) {
  if (mode == BLEND_ALPHA || mode == BLEND_ERASE) {
    // Only the backdrop is kept, scaled by the layer's alpha (or what it
    // leaves): the layer cuts into what lies below it.
    // Alpha acts only where the clip drew: elsewhere the backdrop stays.
    std::string scale = mode == BLEND_ALPHA ? "SUB t.y, s.w, eps.x;\nKIL t.y;\nMOV t.x, s.w;\n"
                                            : "SUB t.x, one.x, s.w;\n";
    return std::string(k_composite_head) + scale + "MUL_SAT result.color, b, t.x;\nEND\n";
  }
  const std::string body = composite_body(mode);
  if (body.empty()) return {};
  return k_composite_head + body + k_composite_tail;
}

compiled s_composites[BLEND_HARDLIGHT + 1];

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

bool available() { return have_programs(); }

bool modulation_is_exact(const color_transform& cx, bool opaque_texture) {
  for (const auto& ch : cx.m)
    if (!(ch[0] >= 0 && ch[0] <= 1) || !(ch[1] >= -1)) return false;
  bool small_addends = true;
  for (const auto& ch : cx.m) small_addends = small_addends && ch[1] <= 1;
  if (small_addends) return true;
  // Colour added in a second pass lands at full strength, which is right
  // only where the texel and the transform leave the pixel opaque.
  return opaque_texture && cx.m[3][0] == 1;
}

bool begin_transformed_texels(const color_transform& cx) {
  if (!bind(s_transformed_texels, k_transformed_texels)) return false;
  const render::GLEntryPoints& gl = render::glEntryPoints();
  auto mul = [&](int ch) { return finite_or_zero(cx.m[ch][0]); };
  auto add = [&](int ch) { return finite_or_zero(cx.m[ch][1]) / 255.0f; };
  gl.glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, mul(0), mul(1), mul(2), mul(3));
  gl.glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 1, add(0), add(1), add(2), add(3));
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  return true;
}

bool begin_blend_composite(int mode, bool opaque_backdrop) {
  if (mode < BLEND_NORMAL || mode > BLEND_HARDLIGHT) return false;
  const std::string source = composite_source(mode);
  if (source.empty() || !bind(s_composites[mode], source.c_str())) return false;
  const float forced = opaque_backdrop ? 1.0f : 0.0f;
  render::glEntryPoints().glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, forced, forced, forced, forced);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  return true;
}

void end_program() {
  if (have_programs()) glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

}  // namespace swf::gl_programs
