// RenderLayerParticles: particle effects at a depth of the layer stack. The
// layer starts effect systems at positions or on movie characters, keeps
// the attached ones on their characters every frame and draws its systems
// when the layer manager's render pass reaches it. The particle manager
// owns and advances the systems; the layer only refers to them and hears
// from each system when it goes.
//
//   fx = new_layer_particles("sparks")
//   layer_mgr():addLayer(fx, 20)
//   fx:addEffect(100, 200, "smoke", false)
//   fx:linkEffect("sparkle", sun:getCharacter(), true)
#pragma once

#include <cstdint>

#include "layers/RenderLayer.h"
#include "swf/base/ref_counted.h"

namespace particle {
class fxSystem;
}
namespace swf {
class character;
}
class RenderLayerScript;

class RenderLayerParticles : public RenderLayer {
public:
    static constexpr int kMaxSystems = 32;
    static constexpr int kMaxLinks = 32;

    explicit RenderLayerParticles(const char* name);
    ~RenderLayerParticles() override;   // leaves its systems running

    void render(float dt) override;
    void update(float dt) override;   // places the attached systems
    bool isVisible() override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }

    bool addEffect(float x, float y, const char* effect, bool shared);
    bool linkEffect(const char* effect, swf::character* character, bool smooth);
    bool removeLinkedEffect(const swf::character* character);
    bool stopLinkedEffect(const swf::character* character);
    bool stopEffects();

    RenderLayerScript* parentLayer() const { return m_parentLayer; }
    void setParentLayer(RenderLayerScript* layer) { m_parentLayer = layer; }

    int systemCount() const { return m_systemCount; }
    particle::fxSystem* systemAt(int i) const { return i >= 0 && i < m_systemCount ? m_systems[i] : nullptr; }
    int linkCount() const { return m_linkCount; }

private:
    struct Link {
        particle::fxSystem* system = nullptr;
        swf::weak_ptr<swf::character> character;   // never keeps the clip alive
        bool smooth = false;
    };

    static void systemGone(particle::fxSystem* system, void* layer);
    void forget(particle::fxSystem* system);   // drops it from systems and links

    int m_systemCount = 0;
    particle::fxSystem* m_systems[kMaxSystems] = {};
    int m_linkCount = 0;
    Link m_links[kMaxLinks];
    bool m_visible = true;
    RenderLayerScript* m_parentLayer = nullptr;
};
