// MediaManager: the process-wide audio object. It opens the default OpenAL
// output device once, owns every playing sound, keeps volume groups, refills
// streams and calls the scripts' end callbacks from update(), and pauses
// everything while the application is inactive.
//
// Without a usable device (or with d_noSound) playSound does nothing and
// every other call works on an empty sound list: the game goes on silent.
//
// Use from the application root:
//     start-up, before the layer manager:  new MediaManager;
//     when the inactive flag changes:      MediaManager::instance()->pauseAll(paused);
//     shutdown:                            delete MediaManager::instance();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/MSound.h"
#include "core/Kest.h"

#include <AL/alc.h>

class MediaManager : public Kest::Singleton<MediaManager> {
public:
    MediaManager();
    ~MediaManager();
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;

    bool available() const { return m_available; }
    int maxSources() const { return m_maxSources; }

    void playSound(const char* name, bool loop = false, float volume = 1.0f, bool stream = false,
                   int group = 0, const char* endCallback = nullptr);
    void update();
    void stopSound(const char* name);
    void removeStoppedBuffers();
    void pauseAll(bool paused);
    // pauseAll passes its flag on to this hook as well, so that the video
    // layers stop and restart their decoders' clocks with the sounds.
    static void setVideoClockHook(void (*hook)(bool paused));

    // Volume groups; a group index that does not exist reads as volume 1
    // and ignores changes.
    int createGroup();
    void setVolume(float volume, int group);
    float getVolume(int group) const;
    void setSoundVolume(MSound& sound, float volume);

    // Look-ups; these and the iteration share one cursor.
    MSound* getSound(const char* name);
    void beginItr(int group);
    MSound* getNext();
    MSound* findSerial(uint32_t serial) const;   // null once the sound is removed
    int soundCount() const { return int(m_sounds.size()); }
    MSound* soundAt(int index) const;

private:
    void probe();
    void open();
    void removeAt(size_t index);
    size_t findIndex(const char* name);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    int m_maxSources = 0;
    bool m_available = false;
    int m_iterGroup = 0;
    std::vector<float> m_groupVolumes;
    std::vector<MSound*> m_sounds;   // owned, in insertion order
    size_t m_cursor = 0;
    bool m_soundEnded = false;
};
