#include "render/Quad.h"

#include <initializer_list>
#include <vector>

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Texture.h"

namespace render {
namespace {

int g_clipDepth = 0;
int g_batchCount = 0;

// What a quad does to the texture state before it draws.
enum class TextureStep : uint8_t {
    None,       // nothing: it draws with whatever is current
    Bind,       // binds its texture (texturing on, coordinate generation off)
    Disable,    // turns 2D texturing off
};

// Consecutive quads whose texture step, texture, coordinate flag and colour
// agree draw as one triangle list. A lone quad keeps its four-vertex strip.
class QuadBatch final : public DrawBatch {
public:
    bool accepts(TextureStep step, unsigned name, bool textured, Rgba colour) const {
        if (!isPending(this) || textured != m_textured || colour.r != m_colour.r ||
            colour.g != m_colour.g || colour.b != m_colour.b || colour.a != m_colour.a)
            return false;
        // A quad that changes nothing joins any collection; one that binds or
        // disables only joins a collection that began with the same step.
        return step == TextureStep::None || (step == m_step && (step != TextureStep::Bind || name == m_name));
    }

    void start(TextureStep step, unsigned name, bool textured, Rgba colour) {
        m_step = step;
        m_name = name;
        m_textured = textured;
        m_colour = colour;
        m_quads.clear();
        makePending(this);
    }

    void add(const ScreenQuad& quad) { m_quads.push_back(quad); }

    void submit() override {
        if (m_quads.empty())
            return;
        glColor4ub(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
        const int floats = m_textured ? 4 : 2;
        m_vertices.clear();
        if (m_quads.size() == 1) {
            appendStrip(m_quads[0], {0, 1, 2, 3});
        } else {
            // The strip's two triangles in the order the strip gives them.
            for (const ScreenQuad& q : m_quads)
                appendStrip(q, {0, 1, 2, 2, 1, 3});
        }
        const GLsizei count = GLsizei(m_vertices.size() / size_t(floats));
        const GLsizei stride = GLsizei(floats * sizeof(float));
        const char* base = static_cast<const char*>(
            streamVertices(m_vertices.data(), m_vertices.size() * sizeof(float)));
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, stride, base);
        if (m_textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, base + 2 * sizeof(float));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDrawArrays(m_quads.size() == 1 ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 0, count);
        countSubmittedDraw();
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        unbindStream();
        m_quads.clear();
    }

private:
    void appendStrip(const ScreenQuad& q, std::initializer_list<int> order) {
        for (int i : order) {
            m_vertices.push_back(q.positions[2 * i]);
            m_vertices.push_back(q.positions[2 * i + 1]);
            if (m_textured) {
                m_vertices.push_back(q.texCoords[2 * i]);
                m_vertices.push_back(q.texCoords[2 * i + 1]);
            }
        }
    }

    TextureStep m_step = TextureStep::None;
    unsigned m_name = 0;
    bool m_textured = false;
    Rgba m_colour;
    std::vector<ScreenQuad> m_quads;
    std::vector<float> m_vertices;
};

QuadBatch g_quads;

}  // namespace

void initQuad(ScreenQuad& quad) {
    quad.textured = 0;
    quad.texture = nullptr;
    quad.colour = Rgba{};
}

void setQuadRect(ScreenQuad& quad, Rgba colour, float x0, float y0, float x1, float y1) {
    quad.textured = 0;
    quad.texture = nullptr;
    quad.colour = colour;
    setQuadVertex(quad, 0, x1, y0, 1, 0);
    setQuadVertex(quad, 1, x0, y0, 0, 0);
    setQuadVertex(quad, 2, x1, y1, 1, 1);
    setQuadVertex(quad, 3, x0, y1, 0, 1);
}

void setQuadVertex(ScreenQuad& quad, int i, float x, float y, float u, float v) {
    if (i < 0 || i > 3)
        return;
    quad.positions[2 * i] = x;
    quad.positions[2 * i + 1] = y;
    quad.texCoords[2 * i] = u;
    quad.texCoords[2 * i + 1] = v;
}

// The quad is collected, not drawn at once; it reaches GL with the next
// state change at the latest (see DrawBatch.h), in the order it was drawn.
void drawQuad(const ScreenQuad& quad) {
    DrawCounts& counts = drawCounts();
    ++counts.quads;
    if (quad.texture)
        ++counts.texturedQuads;
    TextureStep step = TextureStep::None;
    unsigned name = 0;
    if (quad.texture) {
        if (quad.texture->onGpu()) {   // binding a texture without GL name is skipped
            step = TextureStep::Bind;
            name = quad.texture->glName();
        }
    } else if (!quad.textured) {
        step = TextureStep::Disable;
    }
    const bool textured = quad.textured != 0;
    if (!g_quads.accepts(step, name, textured, quad.colour)) {
        flushDraws();
        if (step == TextureStep::Bind)
            bind(quad.texture);
        else if (step == TextureStep::Disable)
            glDisable(GL_TEXTURE_2D);
        g_quads.start(step, name, textured, quad.colour);
    }
    g_quads.add(quad);
}

void pushClipMask() {
    flushDraws();
    if (g_clipDepth == 0) {
        glEnable(GL_STENCIL_TEST);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, g_clipDepth, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    ++g_clipDepth;
}

void applyClipMask() {
    flushDraws();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, g_clipDepth, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void popClipMask() {
    if (g_clipDepth <= 0)   // an unbalanced pop must not drive the depth negative
        return;
    flushDraws();
    int old = g_clipDepth;
    --g_clipDepth;
    if (old == 1) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, old, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    clearFrame(false);
    applyClipMask();
}

int clipDepth() { return g_clipDepth; }

int& batchCount() { return g_batchCount; }

}  // namespace render
