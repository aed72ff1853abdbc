// Where particle quads go: an abstract drawing context, its OpenGL form,
// and a null one that only counts (tools without GL, benchmarks of the
// simulation alone).
#pragma once

#include <cstdint>

namespace render {
class Texture;
}

namespace particle {

// Bits of the draw flags.
enum : uint32_t {
    DRAW_ALPHA_BLEND = 1,   // source alpha / one minus source alpha; otherwise additive
};

class fxRenderContext {
public:
    virtual ~fxRenderContext() = default;
    virtual void init(int width, int height) = 0;   // the logical screen size
    virtual void begin() = 0;
    virtual void end() = 0;
    // Interleaved float vertices: position at offset 0, texture coordinates at
    // texCoordOffset and colour at colourOffset (bytes), stride bytes apart.
    virtual void draw(const float* vertices, int vertexCount, uint32_t flags, int stride, int reserved,
                      int texCoordOffset, int colourOffset) = 0;
    virtual void setTexture(render::Texture* texture) = 0;   // for the next draw
};

class fxGLRenderContext : public fxRenderContext {
public:
    ~fxGLRenderContext() override;
    void init(int width, int height) override;
    void begin() override;
    void end() override;
    void draw(const float* vertices, int vertexCount, uint32_t flags, int stride, int reserved,
              int texCoordOffset, int colourOffset) override;
    void setTexture(render::Texture* texture) override;

private:
    int m_width = 0, m_height = 0;
    unsigned m_buffer = 0;   // the one vertex buffer object, made on first draw
};

class fxNullRenderContext : public fxRenderContext {
public:
    void init(int width, int height) override {}
    void begin() override { ++batches; }
    void end() override {}
    void draw(const float*, int vertexCount, uint32_t, int, int, int, int) override {
        ++draws;
        vertices += vertexCount;
    }
    void setTexture(render::Texture*) override {}

    int64_t batches = 0, draws = 0, vertices = 0;
};

}  // namespace particle
