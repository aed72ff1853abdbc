// A player bitmap backed by one engine texture.
#pragma once
#include <cstdint>

#include "swf/define/bitmap_info.h"

namespace render { class Texture; }

namespace swf {

class bitmap_info_ogl : public bitmap_info {
 public:
  // Takes over the caller's reference to texture (may be null); binds it
  // once when given.
  explicit bitmap_info_ogl(render::Texture* texture);
  ~bitmap_info_ogl() override;   // releases the image buffer and the texture reference

  // The engine's bind (2D texturing on, coordinate generation off), then the
  // filter chosen with set_filter_texture: linear for mode 1, else nearest.
  void  bind() override;
  int   get_width() const override;
  int   get_height() const override;
  void* get_data() const override { return m_image; }
  float get_declared_width() const override { return m_declared_width; }
  float get_declared_height() const override { return m_declared_height; }
  void  set_declared_size(float width, float height) override;
  // Dynamic bitmaps (video and direct textures) report the texture's size
  // at every call, because it changes after the bitmap is made.
  void  set_dynamic(bool on) override { m_dynamic = on; }
  bool  is_opaque() const override { return m_opaque; }
  void  set_opaque(bool on) override { m_opaque = on; }

  render::Texture* get_texture() const { return m_texture; }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint8_t* m_image = nullptr;   // owned; no operation fills it yet
  render::Texture* m_texture = nullptr;
  bool m_dynamic = false;
  float m_declared_width = 0;
  float m_declared_height = 0;
  bool m_opaque = true;
};

}  // namespace swf
