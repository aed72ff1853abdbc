/*
 * Keeps the process's audio: it first counts how many OpenAL sources the default device gives,
 * then opens that device for good and owns a list of MSound objects. playSound creates sounds
 * within that source limit, and update refills streams, calls script end callbacks and deletes
 * streams that have played out. Name look-ups, stopSound and group iteration share one cursor,
 * which removals keep in step. Volume groups scale each sound's own volume, and pauseAll pauses
 * and resumes the sounds and tells the video clock hook.
 */
#include "audio/MediaManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>

#include "audio/AudioCVars.h"
#include "script/ScriptHost.h"

namespace {

// Probing stops here even on a device that would hand out more sources.
constexpr int kProbeLimit = 256;
// Sources always left free for whatever else the device serves.
constexpr int kSpareSources = 4;

}  // namespace

MediaManager::MediaManager() : Kest::Singleton<MediaManager>(this) {
    // probe works on a throwaway device and context. Only if that succeeded is the device opened
    // for real.
    probe();
    if (m_available)
        open();
}

MediaManager::~MediaManager() {
    // Sounds go first, from the back, while the context is still current, because each MSound
    // deletes its own OpenAL source and buffers.
    while (!m_sounds.empty())
        removeAt(m_sounds.size() - 1);
    if (m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device)
        alcCloseDevice(m_device);
}

// How many sources the device gives, counted once on a context of its own.
void MediaManager::probe() {
    ALCdevice* device = alcOpenDevice(nullptr);
    // A separate device and context, so every source counted here is deleted and closed before the
    // real context exists.
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (context && alcMakeContextCurrent(context)) {
        m_available = true;
        std::vector<ALuint> sources;
        alGetError();
        // Generates one source at a time until the device refuses or 256 are held. A device that
        // refuses the 41st source gives m_maxSources 40.
        while (int(sources.size()) < kProbeLimit) {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR)
                break;
            sources.push_back(source);
        }
        m_maxSources = int(sources.size());
        if (!sources.empty())
            alDeleteSources(ALsizei(sources.size()), sources.data());
    }
    // Runs on every path, also when the device or the context failed.
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
}

void MediaManager::open() {
    m_device = alcOpenDevice(nullptr);
    m_context = m_device ? alcCreateContext(m_device, nullptr) : nullptr;
    // A failed open clears the m_available flag that probe set, so playSound does nothing
    // afterwards.
    if (!m_context || !alcMakeContextCurrent(m_context)) {
        m_available = false;
        return;
    }
    const ALfloat orientation[6] = {0, 0, 0, 0, 1, 0};
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
}

void MediaManager::playSound(const char* name, bool loop, float volume, bool stream, int group,
                             const char* endCallback) {
    // The no-sound switch, a missing device and a null name all return before anything is created.
    if (cvars::d_noSound->value.b || !m_available || !name)
        return;
    // A name already in the list gets the new volume and is stopped if playing, then played again.
    // The call's loop, stream, group and callback are ignored.
    if (MSound* existing = getSound(name)) {
        setSoundVolume(*existing, volume);
        if (existing->isPlaying())
            existing->stop();
        existing->play();
        return;
    }
    // Keeps four sources free: a device that probed 32 allows 28 sounds, and one with 4 or fewer
    // allows none.
    const size_t limit = size_t(m_maxSources > kSpareSources ? m_maxSources - kSpareSources : 0);
    // Only when the list is full are stopped and paused sounds cleared to make room. If all are
    // still playing, the new sound is dropped.
    if (m_sounds.size() >= limit)
        removeStoppedBuffers();
    if (m_sounds.size() >= limit)
        return;
    auto* sound = new MSound(name, loop, volume, stream);
    // A sound that failed to open is deleted at once and never listed. That covers a missing file,
    // a name of four characters or fewer, and an unplayable header.
    if (!sound->isOpen()) {
        delete sound;
        return;
    }
    sound->endCallback = endCallback ? endCallback : "";
    sound->group = group;
    // The constructor set the raw gain, and this applies the clamp and the group volume.
    setSoundVolume(*sound, volume);
    m_sounds.push_back(sound);
}

void MediaManager::update() {
    // Clears any error left from earlier, so the checks during refilling see only their own.
    takeAlError();
    // refill reports true once a non-looping stream has played out. Removal waits until after the
    // callbacks.
    for (MSound* sound : m_sounds)
        if (sound->isStream() && sound->refill())
            m_soundEnded = true;
    // The callback may stop, play or remove sounds: walk by serial.
    std::vector<std::pair<uint32_t, std::string>> quiet;
    // Each update in which a listed sound with a callback is not playing queues that callback, so
    // it runs again every update until the sound plays or is removed.
    for (MSound* sound : m_sounds)
        if (!sound->isPlaying() && !sound->endCallback.empty())
            quiet.emplace_back(sound->serial(), sound->endCallback);
    // Serials and copied callback names are used here, because a callback may delete sounds and
    // change the vector.
    for (auto& [serial, callback] : quiet) {
        MSound* sound = findSerial(serial);
        if (!sound)
            continue;
        // Copied before the call, since the callback may delete the sound.
        const std::string name = sound->name();
        int ref = script::getGlobalFunctionRef(callback.c_str());
        if (ref == script::kNoRef)
            continue;
        // The reference is released just after the function is pushed. The sound's name is the
        // only argument.
        script::pushRef(ref);
        script::releaseRef(ref);
        script::pushString(name.c_str());
        script::protectedCall(1);
    }
    if (!m_soundEnded)
        return;
    m_soundEnded = false;
    // Walks backwards so erasing never shifts a sound not yet visited.
    for (size_t i = m_sounds.size(); i-- > 0;)
        if (m_sounds[i]->ended())
            removeAt(i);
}

void MediaManager::removeAt(size_t index) {
    // Deletes the MSound before erasing its slot, so handles that still hold its serial then find
    // nothing.
    delete m_sounds[index];
    m_sounds.erase(m_sounds.begin() + long(index));
    // Keeps getNext on the same next sound: a cursor at 3 becomes 2 when index 1 is removed.
    if (m_cursor > index)
        --m_cursor;
}

size_t MediaManager::findIndex(const char* name) {
    // Leaves the shared cursor at the match, or at the end when nothing matches or the name is
    // null, and either way it moves any iteration in progress.
    for (m_cursor = 0; m_cursor < m_sounds.size(); ++m_cursor)
        if (name && m_sounds[m_cursor]->name() == name)
            return m_cursor;
    return m_sounds.size();
}

MSound* MediaManager::getSound(const char* name) {
    const size_t i = findIndex(name);
    return i < m_sounds.size() ? m_sounds[i] : nullptr;
}

void MediaManager::stopSound(const char* name) {
    // Deletes the sound and its source, not just stops it.
    const size_t i = findIndex(name);
    if (i < m_sounds.size())
        removeAt(i);
}

void MediaManager::removeStoppedBuffers() {
    // Goes backwards from the end. Paused sounds are not playing, so they are removed too, and the
    // cursor ends at 0.
    for (m_cursor = m_sounds.size(); m_cursor-- > 0;)
        if (!m_sounds[m_cursor]->isPlaying())
            removeAt(m_cursor);
    m_cursor = 0;
}

namespace {
void (*g_videoClockHook)(bool paused) = nullptr;
}

void MediaManager::setVideoClockHook(void (*hook)(bool paused)) { g_videoClockHook = hook; }

void MediaManager::pauseAll(bool paused) {
    for (MSound* sound : m_sounds) {
        // Only playing sounds are paused and only paused ones resume, so sounds stopped before
        // stay stopped.
        if (paused && sound->isPlaying())
            sound->pause();
        else if (!paused && sound->isPaused())
            sound->play();
    }
    if (g_videoClockHook)
        g_videoClockHook(paused);
}

int MediaManager::createGroup() {
    // The group list starts empty, so group 0 reads as volume 1 and ignores setVolume until the
    // first createGroup.
    m_groupVolumes.push_back(1.0f);
    return int(m_groupVolumes.size()) - 1;
}

// Volumes below 0.003 are silence.
void MediaManager::setVolume(float volume, int group) {
    if (group < 0 || group >= int(m_groupVolumes.size()))
        return;
    // !(volume >= 0) also catches NaN. 1.5 becomes 1 and 0.002 becomes 0.
    if (!(volume >= 0))
        volume = 0;
    else if (volume > 1)
        volume = 1;
    else if (volume < 0.003f)
        volume = 0;
    m_groupVolumes[size_t(group)] = volume;
    // Applies each member's own volume again, so its gain follows the new group volume.
    for (MSound* sound : m_sounds)
        if (sound->group == group)
            setSoundVolume(*sound, sound->volume);
}

float MediaManager::getVolume(int group) const {
    return group >= 0 && group < int(m_groupVolumes.size()) ? m_groupVolumes[size_t(group)] : 1.0f;
}

void MediaManager::setSoundVolume(MSound& sound, float volume) {
    // Clamps to [0, 1] without the silence floor. The gain is the clamped volume times the group
    // volume.
    sound.volume = !(volume >= 0) ? 0 : (volume > 1 ? 1 : volume);
    sound.applyGain(getVolume(sound.group));
}

void MediaManager::beginItr(int group) {
    // Also resets the cursor that findIndex uses.
    m_iterGroup = group;
    m_cursor = 0;
}

MSound* MediaManager::getNext() {
    while (m_cursor < m_sounds.size()) {
        // Moves past the returned sound, so the next call continues after it.
        MSound* sound = m_sounds[m_cursor++];
        if (sound->group == m_iterGroup)
            return sound;
    }
    return nullptr;
}

MSound* MediaManager::findSerial(uint32_t serial) const {
    for (MSound* sound : m_sounds)
        if (sound->serial() == serial)
            return sound;
    return nullptr;
}

MSound* MediaManager::soundAt(int index) const {
    // An index out of range gives null.
    return index >= 0 && index < int(m_sounds.size()) ? m_sounds[size_t(index)] : nullptr;
}
