// particle::fxSystem: one instance of an effect file. Its entries place one
// pooled emitter each; the system starts, moves, stops, updates and draws
// them together and tells its owners when it is destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Kest.h"
#include "particles/EffectInfo.h"

namespace particle {

class fxEmitter;
class fxManager;

class fxSystem : public Kest::FlagObject<unsigned> {
public:
    enum : unsigned {
        DRAWN_BY_MANAGER = 1,
        UPDATED_BY_MANAGER = 2,
    };
    static constexpr int kMaxOwners = 4;
    using DestroyCallback = void (*)(fxSystem* system, void* owner);

    struct Entry {
        fxEmitter* emitter = nullptr;
        EntryPlacement placement;
    };

    fxSystem(fxManager& manager, std::string name);
    ~fxSystem() override;

    virtual void setPosition(float x, float y);
    virtual void stop(int value);
    virtual void start();
    virtual bool load(const char* fileName);
    virtual bool isFinished() const;
    virtual bool isLooping() const;
    virtual void update(float dt);
    virtual void render();
    virtual void cleanup();   // tells the owners, returns the emitters

    // Owners hear once when the system goes; false when kMaxOwners are held.
    bool addOwner(void* owner, DestroyCallback callback);
    void removeOwner(void* owner);

    fxManager& manager() { return m_manager; }
    const std::string& name() const { return m_name; }
    const std::string& fileName() const { return m_fileName; }
    const std::string& loadMessage() const { return m_loadMessage; }
    std::vector<Entry>& entries() { return m_entries; }
    const std::vector<Entry>& entries() const { return m_entries; }
    bool loaded() const { return m_loaded; }
    void markFinished() { m_finished = true; }
    uint32_t idleUpdates = 0;   // manager updates since the system's own update
    int particleCount() const;

private:
    fxManager& m_manager;
    std::string m_name;
    std::string m_fileName;
    std::string m_loadMessage;
    bool m_loaded = false;
    bool m_finished = false;
    float m_x = 0.0f, m_y = 0.0f;
    std::vector<Entry> m_entries;
    struct Owner {
        void* owner = nullptr;
        DestroyCallback callback = nullptr;
    } m_owners[kMaxOwners];
};

}  // namespace particle
