// LayerManager: the one ordered stack of render layers. Entries are sorted
// by ascending depth; equal depths stand newest first. One update(dt) runs
// the update pass from the top down, then the render pass from the bottom
// up. The manager does not own its layers, except that removeLayer deletes
// the layer unless asked to keep it.
#pragma once

#include <array>
#include <cstdint>

#include "core/Kest.h"

class RenderLayer;

class LayerManager : public Kest::Singleton<LayerManager> {
public:
    static constexpr int kCapacity = 512;

    struct Entry {
        int32_t depth = 0;
        RenderLayer* layer = nullptr;
    };

    LayerManager();
    ~LayerManager();   // leaves the layers alive

    void update(float dt);
    void addLayer(RenderLayer* layer, int depth);      // a full table drops it silently
    void removeLayer(RenderLayer* layer, bool keep);   // first entry only
    // Drops every entry of layer and never deletes it: for a layer whose
    // owner destroys it (a script value) and that was added more than once.
    void forgetLayer(const RenderLayer* layer);
    RenderLayer* getLayer(const char* name) const;

    int count() const { return m_count; }
    const Entry& entry(int index) const { return m_entries[size_t(index)]; }

private:
    bool contains(const RenderLayer* layer) const;

    uint32_t m_count = 0;
    std::array<Entry, kCapacity> m_entries{};
};
