/*
 * Adapts one engine texture to the player's bitmap interface. The constructor takes the texture,
 * copies its size and binds it. bind flushes batched draws before binding and then sets the filter
 * for this texture. Width and height come from the copy unless the bitmap is dynamic, in which
 * case they are read from the texture on each call. The destructor frees the image buffer and
 * releases the texture.
 */
#include "swf/render/bitmap_info_ogl.h"

#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Texture.h"

namespace swf {

bitmap_info_ogl::bitmap_info_ogl(render::Texture* texture) : m_texture(texture) {
  // With a null texture the size stays 0 × 0 and nothing is bound.
  if (!texture) return;
  m_width = texture->width;
  m_height = texture->height;
  render::bind(texture);
}

bitmap_info_ogl::~bitmap_info_ogl() {
  delete[] m_image;
  if (m_texture) render::releaseTexture(m_texture);
}

void bitmap_info_ogl::bind() {
  if (!m_texture) return;
  render::flushDraws();   // the filter below belongs to whatever texture is bound
  render::bind(m_texture);
  // The filter is set after the bind, so it applies to this texture.
  GLint filter = render::textureFilterMode() == 1 ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

int bitmap_info_ogl::get_width() const {
  // For example, if the texture later becomes 512 wide, a dynamic bitmap reports 512, while a
  // static one keeps the width copied at construction.
  return m_dynamic && m_texture ? m_texture->width : m_width;
}

int bitmap_info_ogl::get_height() const {
  return m_dynamic && m_texture ? m_texture->height : m_height;
}

// The declared size is kept apart from the texel size. find_atlas_bitmap sets it from the atlas
// entry.
void bitmap_info_ogl::set_declared_size(float width, float height) {
  m_declared_width = width;
  m_declared_height = height;
}

}  // namespace swf
