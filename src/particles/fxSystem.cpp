/*
 * Runs one loaded effect as a set of entries, each holding a pooled emitter and its placement, and
 * applies start, move, stop, update and draw to all of them. The manager's update resets
 * idleUpdates through update and removes the system once isFinished holds. Destruction goes
 * through cleanup, which first tells up to four owners and then gives every emitter back to the
 * manager.
 */
#include "particles/fxSystem.h"

#include "particles/EffectLoader.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"

namespace particle {

fxSystem::fxSystem(fxManager& manager, std::string name) : m_manager(manager), m_name(std::move(name)) {
    m_entries.reserve(kMaxEmitters);
}

fxSystem::~fxSystem() { cleanup(); }

void fxSystem::setPosition(float x, float y) {
    for (Entry& e : m_entries) {
        const EntryPlacement& p = e.placement;
        // Entries with a static position ignore the system position; the parallax offset is added
        // in both cases.
        float bx = p.staticPosition ? p.position.x : x;
        float by = p.staticPosition ? p.position.y : y;
        e.emitter->moveTo(p.parallax.x + bx, p.parallax.y + by);
    }
    m_x = x;
    m_y = y;
}

// The argument is ignored: every emitter is simply stopped.
void fxSystem::stop(int) {
    for (Entry& e : m_entries)
        e.emitter->stop();
}

void fxSystem::start() {
    for (Entry& e : m_entries) {
        const EntryPlacement& p = e.placement;
        // Uses the position last set by setPosition, so moving the system before start places its
        // emitters there.
        float bx = p.staticPosition ? p.position.x : m_x;
        float by = p.staticPosition ? p.position.y : m_y;
        e.emitter->start(p.parallax.x + bx, p.parallax.y + by);
    }
    m_finished = false;
}

bool fxSystem::load(const char* fileName) {
    m_loaded = loadEffect(fileName, *this, &m_loadMessage);
    if (m_loaded)
        m_fileName = fileName;
    return m_loaded;
}

// A system with no entries counts as finished.
bool fxSystem::isFinished() const {
    if (m_finished)
        return true;
    for (const Entry& e : m_entries)
        if (e.emitter->active())
            return false;
    return true;
}

bool fxSystem::isLooping() const {
    for (const Entry& e : m_entries)
        if (e.emitter->info() && e.emitter->info()->settings.lifetime == -1.0f)
            return true;
    return false;
}

void fxSystem::update(float dt) {
    idleUpdates = 0;
    bool anyActive = false;
    for (Entry& e : m_entries) {
        e.emitter->update(dt);
        anyActive = anyActive || e.emitter->active();
    }
    // Once no emitter is active after a step, the system stays finished until start clears the
    // flag.
    if (!anyActive)
        m_finished = true;
}

void fxSystem::render() {
    for (Entry& e : m_entries)
        m_manager.drawEmitter(*e.emitter);
}

void fxSystem::cleanup() {
    for (Owner& o : m_owners) {
        // The slot is cleared before the callback runs, and the entries are cleared afterwards, so
        // a second cleanup (the destructor runs one after destroy) tells no owner again and
        // returns no emitter again.
        Owner told = o;
        o = Owner{};
        if (told.callback)
            told.callback(this, told.owner);
    }
    for (Entry& e : m_entries)
        m_manager.returnEmitter(e.emitter);
    m_entries.clear();
}

bool fxSystem::addOwner(void* owner, DestroyCallback callback) {
    // An owner that is already registered only has its callback replaced, so it never takes two
    // slots.
    for (Owner& o : m_owners)
        if (o.owner == owner) {
            o.callback = callback;
            return true;
        }
    for (Owner& o : m_owners)
        if (!o.owner) {
            o = {owner, callback};
            return true;
        }
    return false;
}

void fxSystem::removeOwner(void* owner) {
    for (Owner& o : m_owners)
        if (o.owner == owner)
            o = Owner{};
}

int fxSystem::particleCount() const {
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.emitter->particleCount();
    return n;
}

}  // namespace particle
