// The render side of SWF layers in a GL test: the OpenGL handler, the
// engine texture bridge and the mask renderer installed for a scope, and
// one frame of a layer drawn into the logical screen.
#pragma once

#include "layers/RenderLayerSWF.h"
#include "render/Display.h"
#include "swf/display/render_calls.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/render_handler_ogl.h"

namespace swflayer {

struct GlRenderScope {
    GlRenderScope() {
        swf::set_render_handler(handler);
        swf::set_texture_bridge(&bridge);
        swf::set_mask_renderer(&masks);
    }
    ~GlRenderScope() {
        swf::set_mask_renderer(nullptr);
        swf::set_texture_bridge(nullptr);
        swf::set_render_handler(nullptr);
        delete handler;
    }
    GlRenderScope(const GlRenderScope&) = delete;
    GlRenderScope& operator=(const GlRenderScope&) = delete;

    swf::render_handler* handler = swf::create_render_handler_ogl();
    swf::engine_texture_bridge bridge;
    swf::handler_mask_renderer masks;
};

// Clears the screen, advances the layer by a frame and draws it.
inline void drawLayer(RenderLayerSWF& layer) {
    render::clearFrame(false);
    render::beginOverlay();
    layer.update(1.0f / 30);
    layer.render(1.0f / 30);
    render::endOverlay();
}

}  // namespace swflayer
