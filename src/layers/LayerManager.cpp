#include "layers/LayerManager.h"

#include <cstring>

#include "layers/RenderLayer.h"
#include "profiler/Profiler.h"

LayerManager::LayerManager() : Kest::Singleton<LayerManager>(this) {}

LayerManager::~LayerManager() = default;

bool LayerManager::contains(const RenderLayer* layer) const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].layer == layer)
            return true;
    return false;
}

// Both passes work on a snapshot of the table taken when the pass starts, so
// a layer's update may add or remove layers: a layer removed (and maybe
// deleted) during a pass is not called again in it, and a layer added
// during a pass first runs in the next one.
// With d_profileEngine on, each pass is a profiler node of its own.
void LayerManager::update(float dt) {
    static profiler::ProfilerNode* updateNode = nullptr;
    static profiler::ProfilerNode* renderNode = nullptr;
    std::array<RenderLayer*, kCapacity> snapshot;
    uint32_t n = m_count;
    for (uint32_t i = 0; i < n; ++i)
        snapshot[i] = m_entries[i].layer;
    {
        profiler::ProfileScope scope(profiler::engineNode(updateNode, "LayerManager::update"));
        for (uint32_t i = n; i-- > 0;)
            if (snapshot[i] && contains(snapshot[i]))
                snapshot[i]->update(dt);
    }

    n = m_count;
    for (uint32_t i = 0; i < n; ++i)
        snapshot[i] = m_entries[i].layer;
    profiler::ProfileScope scope(profiler::engineNode(renderNode, "LayerManager::render"));
    for (uint32_t i = 0; i < n; ++i)
        if (snapshot[i] && contains(snapshot[i]))
            snapshot[i]->render(dt);
}

void LayerManager::addLayer(RenderLayer* layer, int depth) {
    if (m_count >= uint32_t(kCapacity))
        return;
    uint32_t lo = 0, hi = m_count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (m_entries[mid].depth < depth)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t i = m_count; i > lo; --i)
        m_entries[i] = m_entries[i - 1];
    m_entries[lo] = Entry{depth, layer};
    ++m_count;
}

void LayerManager::removeLayer(RenderLayer* layer, bool keep) {
    uint32_t i = 0;
    while (i < m_count && m_entries[i].layer != layer)
        ++i;
    if (i == m_count)
        return;
    for (; i + 1 < m_count; ++i)
        m_entries[i] = m_entries[i + 1];
    m_entries[m_count - 1] = Entry{};
    --m_count;
    // Deleted after the entry is gone, so a destructor that talks to the
    // manager finds a consistent table.
    if (!keep && layer && layer->managerMayDelete())
        delete layer;
}

void LayerManager::forgetLayer(const RenderLayer* layer) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].layer != layer)
            m_entries[kept++] = m_entries[i];
    for (uint32_t i = kept; i < m_count; ++i)
        m_entries[i] = Entry{};
    m_count = kept;
}

RenderLayer* LayerManager::getLayer(const char* name) const {
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_count; ++i) {
        RenderLayer* layer = m_entries[i].layer;
        if (layer && strcmp(layer->name().c_str(), name) == 0)
            return layer;
    }
    return nullptr;
}
