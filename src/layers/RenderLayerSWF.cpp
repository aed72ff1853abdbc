/*
 * Loads the movie file named after the layer, advances it each update, draws it over the whole
 * logical screen and passes pointer motion and left-button events to it. Every layer loads and
 * displays through one shared player, so render makes this layer's movie the player's root before
 * drawing, and the destructor clears that root only while it is still this movie. During a load, a
 * texture hook adds each new texture to the layer's list with an extra reference. Those references
 * are released when a later movie replaces this one, or when the layer is destroyed.
 */
#include "layers/RenderLayerSWF.h"

#include <SDL.h>

#include <string>

#include "input/InputHub.h"
#include "platform/Host.h"
#include "profiler/LoadProfile.h"
#include "profiler/Stats.h"
#include "render/Quad.h"
#include "render/DisplayCVars.h"
#include "render/Texture.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/render_handler.h"

namespace {

// Shared by every SWF layer; setPlayer must have set it before any init or render.
swf::player* g_player = nullptr;

// The layer whose movie is loading collects the textures made meanwhile.
std::vector<render::Texture*>* g_loadingTextures = nullptr;

// Called for each texture made while a hook is installed. Outside a load, or for a null texture,
// it does nothing.
void collectLoadedTexture(render::Texture* texture) {
    if (!g_loadingTextures || !texture)
        return;
    ++texture->refCount;
    g_loadingTextures->push_back(texture);
}

}  // namespace

void RenderLayerSWF::setPlayer(swf::player* player) { g_player = player; }
swf::player* RenderLayerSWF::player() { return g_player; }

RenderLayerSWF::RenderLayerSWF(const char* name) : RenderLayer(name) {}

RenderLayerSWF::~RenderLayerSWF() {
    // Another layer's movie may be the root by now, so the root is cleared only when it is this
    // movie.
    if (m_root && g_player && swf::get_root(g_player) == m_root.get())
        swf::set_root(g_player, nullptr);
    m_root = nullptr;
    platform::trimWorkingSet();
    if (m_listening)
        input::removeListener(this);
    releaseTextures();
}

void RenderLayerSWF::releaseTextures() {
    for (render::Texture* texture : m_textures)
        render::releaseTexture(texture);
    m_textures.clear();
}

// The textures of a replaced movie go with it; the layer keeps a reference
// to each texture of its own movie so that hiding never touches a freed one.
bool RenderLayerSWF::init() {
    // The hook and the global pointer cover only this load and are cleared right after it.
    // Otherwise later textures would be pushed into this local vector after it is gone.
    std::vector<render::Texture*> loaded;
    g_loadingTextures = &loaded;
    render::setTextureLoadedHook(collectLoadedTexture);
    const std::string file = name() + ".swf";
    swf::gc_ptr<swf::root> movie;
    {
        static float loadMs = 0;
        static int loads = 0;
        profiler::LoadProfileScope loadTimer(loadMs, loads);
        loadTimer.finish("RenderLayerSWF::init", "Loaded swf: " + file);
        movie = swf::load_file(g_player, file.c_str());
    }
    render::setTextureLoadedHook(nullptr);
    g_loadingTextures = nullptr;

    // The previous movie's references are dropped before the new list takes their place.
    releaseTextures();
    m_textures = std::move(loaded);
    m_root = movie;
    if (!m_root) {
        // When the load fails, the textures it made are released as well, and the layer has no
        // movie.
        releaseTextures();
        return false;
    }
    swf::sprite_instance* clip = m_root->get_root_movie();
    // The movie stays on its current frame until something starts it.
    clip->set_loop_count(0, true);
    clip->set_play_state(swf::STOP, true);
    platform::trimWorkingSet();
    // The flag keeps a second init from registering the layer twice.
    if (!m_listening) {
        input::addListener(this);
        m_listening = true;
    }
    return true;
}

void RenderLayerSWF::update(float dt) {
    if (m_root)
        m_root->advance(dt);
}

void RenderLayerSWF::render(float) {
    // Also false when there is no movie, so the m_root uses below always have one.
    if (!isVisible())
        return;
    const int w = render::logicalWidth(), h = render::logicalHeight();
    swf::render_handler* rh = swf::get_render_handler();
    const int batchesBefore = render::batchCount();
    if (rh)
        rh->begin_display(swf::rgba(0, 0, 0, 0), 0, 0, w, h, 0, float(w) * 20, 0, float(h) * 20);
    // Set on every draw because another layer may have made its own movie the root since.
    swf::set_root(g_player, m_root.get());
    m_root->set_display_viewport(0, 0, w, h);
    m_root->set_background_alpha(1.0f);
    m_root->display();
    // The batches this layer's pass issued, one line per layer drawn.
    static const int statsBlock = profiler::registerStatsBlock("stats");
    {
        profiler::StatsBlockScope scope(statsBlock);
        if (profiler::statsShown())
            profiler::addStatsLine(name().c_str(), render::batchCount() - batchesBefore);
    }
    if (rh)
        rh->end_display();
}

bool RenderLayerSWF::isVisible() {
    return m_root && m_root->get_root_movie() && m_root->get_root_movie()->get_visible();
}

void RenderLayerSWF::setVisible(bool visible) {
    // With auto reload off, the textures stay loaded whatever the visibility.
    if (m_autoReloadTex) {
        if (visible)
            reloadTex();
        else
            unloadTex();
    }
    if (m_root && m_root->get_root_movie())
        m_root->get_root_movie()->set_visible(visible);
}

void RenderLayerSWF::unloadTex() {
    for (render::Texture* texture : m_textures)
        render::unload(texture);
}

void RenderLayerSWF::reloadTex() {
    for (render::Texture* texture : m_textures)
        render::reload(texture);
}

swf::character* RenderLayerSWF::getTopmostEntity() const {
    return m_root ? m_root->get_topmost_entity() : nullptr;
}

// Only the pointer and the left button reach the movie; the hub has already
// mapped the position into the logical screen.
void RenderLayerSWF::onEvent(const SDL_Event& event) {
    // A hidden movie gets no input.
    if (!m_root || !isVisible())
        return;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        m_root->notify_mouse_state(event.motion.x, event.motion.y, event.motion.state,
                                   input::lastMouseButtons());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Other buttons are dropped here, both on press and on release.
        if (event.button.button == SDL_BUTTON_LEFT)
            m_root->notify_mouse_state(event.button.x, event.button.y, event.button.state,
                                       input::lastMouseButtons());
        break;
    default:
        break;
    }
}
