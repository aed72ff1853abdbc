// RenderLayerSWF: a layer showing one SWF movie played by the engine's
// player. The movie is the file "<layer name>.swf"; it is loaded by init(),
// stands stopped on its first frame until a script starts it, advances with
// the frame time, is drawn over the whole logical screen, and gets the
// pointer and the left button from the input hub. The textures the movie
// made while loading are released while the layer is hidden.
//
// Base of the script layer, the mouse cursor and the debug console.
#pragma once

#include <vector>

#include "input/Listener.h"
#include "layers/RenderLayer.h"
#include "swf/base/ref_counted.h"

namespace render { class Texture; }
namespace swf {
class character;
class player;
class root;
}  // namespace swf

class RenderLayerSWF : public RenderLayer, public input::Listener {
public:
    explicit RenderLayerSWF(const char* name);
    ~RenderLayerSWF() override;

    // The player every SWF layer loads its movie with (set by the root at
    // start-up, null at shutdown).
    static void setPlayer(swf::player* player);
    static swf::player* player();

    bool init() override;
    void update(float dt) override;
    void render(float dt) override;
    bool isVisible() override;
    void setVisible(bool visible) override;
    void hide() { setVisible(false); }

    void unloadTex();
    void reloadTex();
    void setReloadTex(bool on) { m_autoReloadTex = on; }
    bool reloadsTex() const { return m_autoReloadTex; }
    // The character the movie's last mouse pass found under the pointer.
    swf::character* getTopmostEntity() const;

    swf::root* root() const { return m_root.get(); }
    const std::vector<render::Texture*>& textures() const { return m_textures; }

    void onEvent(const SDL_Event& event) override;

private:
    void releaseTextures();

    swf::gc_ptr<swf::root> m_root;
    bool m_autoReloadTex = true;
    bool m_listening = false;
    std::vector<render::Texture*> m_textures;   // one reference each
};
