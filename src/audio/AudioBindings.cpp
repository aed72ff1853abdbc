// What scripts see of the media manager and its sounds. Scripts hold sounds
// by handle: once the manager has removed a sound, its handle answers the
// defaults and does nothing.
#include "audio/MediaManager.h"
#include "script/Binding.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

// Scripts get a copy of this and never the MSound pointer. The serial is looked up again on every
// call, so a sound the manager has deleted is simply not found.
struct SoundHandle {
    uint32_t serial = 0;
};

// Registers both types with the script binding, and scripts see SoundHandle under the name MSound.
PH_SCRIPT_CLASS(MediaManager, "MediaManager")
PH_SCRIPT_CLASS(SoundHandle, "MSound")

namespace {

// Null when the manager is gone or no listed sound has the serial, for example after stopSound or
// removeStoppedBuffers deleted it.
MSound* soundOf(const SoundHandle& handle) {
    MediaManager* manager = MediaManager::instance();
    return manager ? manager->findSerial(handle.serial) : nullptr;
}

// A null sound reaches the script as nil, and any other sound as a new handle copy that carries
// its serial.
void pushSound(MSound* sound) {
    if (!sound) {
        script::pushNil();
        return;
    }
    SoundHandle handle;
    handle.serial = sound->serial();
    script::pushCopy(handle);
}

// --- MediaManager ----------------------------------------------------------------

int playSound(MediaManager& m) {
    // Argument 1 is the manager itself, so script arguments start at 2: name, loop, volume,
    // stream, group, end callback. Volume defaults to 1 only when fewer than four stack slots are
    // filled, so a nil in slot 4 still goes through argNumber.
    const bool hasVolume = lua_gettop(script::currentState()) >= 4;
    m.playSound(script::argString(2), script::argBool(3), hasVolume ? float(script::argNumber(4)) : 1.0f,
                script::argBool(5), script::argInt(6), script::argString(7));
    return 0;
}

int update(MediaManager& m) {
    m.update();
    return 0;
}

int stopSound(MediaManager& m) {
    m.stopSound(script::argString(2));
    return 0;
}

int removeStoppedBuffers(MediaManager& m) {
    m.removeStoppedBuffers();
    return 0;
}

int createGroup(MediaManager& m) {
    // The new group's index, counting from 0.
    script::pushNumber(m.createGroup());
    return 1;
}

int setVolume(MediaManager& m) {
    // The manager clamps the volume and applies the new gain to every sound in that group.
    m.setVolume(float(script::argNumber(2)), script::argInt(3));
    return 0;
}

int getVolume(MediaManager& m) {
    script::pushNumber(m.getVolume(script::argInt(2)));
    return 1;
}

// A name no sound has changes nothing and reads as volume 0.
int setSourceVolume(MediaManager& m) {
    if (MSound* sound = m.getSound(script::argString(2)))
        m.setSoundVolume(*sound, float(script::argNumber(3)));
    return 0;
}

int getSourceVolume(MediaManager& m) {
    MSound* sound = m.getSound(script::argString(2));
    // The sound's own clamped volume, before any group scaling.
    script::pushNumber(sound ? sound->volume : 0.0);
    return 1;
}

int beginItr(MediaManager& m) {
    // Resets the shared cursor, and getNext then walks the sounds of this group. A getSound or
    // stopSound in between moves the same cursor.
    m.beginItr(script::argInt(2));
    return 0;
}

int getNext(MediaManager& m) {
    // Nil once no sound of the group is left after the cursor.
    pushSound(m.getNext());
    return 1;
}

int getSound(MediaManager& m) {
    pushSound(m.getSound(script::argString(2)));
    return 1;
}

// Video layers keep their decoders themselves: the manager has none.
int isPlayVideo(MediaManager&) {
    script::pushBool(false);
    return 1;
}

// The method names scripts call on the manager.
const script::Class<MediaManager> managerClass{
    script::method<&playSound>("playSound"),
    script::method<&update>("update"),
    script::method<&stopSound>("stopSound"),
    script::method<&removeStoppedBuffers>("removeStoppedBuffers"),
    script::method<&createGroup>("createGroup"),
    script::method<&setVolume>("setVolume"),
    script::method<&getVolume>("getVolume"),
    script::method<&setSourceVolume>("setSourceVolume"),
    script::method<&getSourceVolume>("getSourceVolume"),
    script::method<&beginItr>("beginItr"),
    script::method<&getNext>("getNext"),
    script::method<&getSound>("getSound"),
    script::method<&isPlayVideo>("isPlayVideo"),
};

// --- MSound --------------------------------------------------------------------------

int isOpen(SoundHandle& h) {
    // Every handle method starts this way: a handle whose sound is gone answers false, zero or an
    // empty name, or does nothing.
    MSound* s = soundOf(h);
    script::pushBool(s && s->isOpen());
    return 1;
}

int isPlay(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushBool(s && s->isPlaying());
    return 1;
}

int getName(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushString(s ? s->name().c_str() : "");
    return 1;
}

int getPureName(SoundHandle& h) {
    MSound* s = soundOf(h);
    // A pure name exists only for names longer than four characters, and it is the name without
    // its last four.
    script::pushString(s && s->hasPureName() ? s->pureName().c_str() : nullptr);
    return 1;
}

int play(SoundHandle& h) {
    // play clears the sound's stopped-by-script mark, so refill may restart a stream that runs dry
    // again.
    if (MSound* s = soundOf(h))
        s->play();
    return 0;
}

int stop(SoundHandle& h) {
    // The sound stays listed and keeps its source, unlike the manager's stopSound, which deletes
    // it.
    if (MSound* s = soundOf(h))
        s->stop();
    return 0;
}

int soundSetVolume(SoundHandle& h) {
    MSound* s = soundOf(h);
    // Goes through the manager so the group volume applies: an own volume of 0.5 in a group at 0.4
    // gives gain 0.2.
    if (s && MediaManager::instance())
        MediaManager::instance()->setSoundVolume(*s, float(script::argNumber(2)));
    return 0;
}

int soundGetVolume(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushNumber(s ? s->volume : 0.0);
    return 1;
}

int getGroup(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushNumber(s ? s->group : 0);
    return 1;
}

int isStream(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushBool(s && s->isStream());
    return 1;
}

int getSoundPos(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushNumber(s ? s->secondsPlayed() : 0.0);
    return 1;
}

int getMemAllocatedSize(SoundHandle& h) {
    MSound* s = soundOf(h);
    // The sum of the sizes requested from every fill so far, not the memory held now.
    script::pushNumber(s ? s->memAllocated() : 0);
    return 1;
}

int getQueuedBuffers(SoundHandle& h) {
    MSound* s = soundOf(h);
    script::pushNumber(s ? s->queuedBuffers() : 0);
    return 1;
}

// The scripts' setVolume and getVolume call soundSetVolume and soundGetVolume, and the scripts'
// name _getSoundPos keeps its leading underscore.
const script::Class<SoundHandle> soundClass{
    script::method<&isOpen>("isOpen"),
    script::method<&isPlay>("isPlay"),
    script::method<&getName>("getName"),
    script::method<&getPureName>("getPureName"),
    script::method<&play>("play"),
    script::method<&stop>("stop"),
    script::method<&soundSetVolume>("setVolume"),
    script::method<&soundGetVolume>("getVolume"),
    script::method<&getGroup>("getGroup"),
    script::method<&isStream>("isStream"),
    script::method<&getSoundPos>("_getSoundPos"),
    script::method<&getMemAllocatedSize>("getMemAllocatedSize"),
    script::method<&getQueuedBuffers>("getQueuedBuffers"),
};

int mediaMgr(lua_State*) {
    // Pushes a reference, so methods act on the live singleton. Nil before the manager is created
    // or after it is deleted.
    if (MediaManager* m = MediaManager::instance())
        script::pushReference<MediaManager>(m);
    else
        script::pushNil();
    return 1;
}

const script::Functions audioFunctions{{"media_mgr", mediaMgr}};

}  // namespace
