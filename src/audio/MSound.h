// MSound: one Ogg Vorbis sound played through one OpenAL source, decoded
// with libvorbisfile straight from its virtual-file-system record. A static
// sound is decoded whole into one buffer; a stream keeps three 64 KiB
// buffers queued and refills each one the source has finished with.
#pragma once

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>

namespace VFS {
class File;
}

// Reads and clears OpenAL's error state; true (and counted) when an
// operation since the last call failed. The sounds check every step with it.
bool takeAlError();
// OpenAL errors met since start-up; the frame statistics report them.
long alErrorCount();

class MSound {
public:
    static constexpr int kStreamBuffers = 3;
    static constexpr uint32_t kStreamBufferBytes = 65536;
    // A static sound decodes into one buffer of at most this many bytes;
    // longer sounds are meant to be streamed.
    static constexpr uint64_t kMaxStaticBytes = 64u << 20;

    MSound(const char* name, bool loop, float volume, bool stream);
    // OpenAL buffer names the sounds hold now (all sounds together).
    static long buffersAlive();
    ~MSound();   // stops the source, deletes it and its buffers
    MSound(const MSound&) = delete;
    MSound& operator=(const MSound&) = delete;

    bool isOpen() const { return m_isOpen; }
    bool isStream() const { return m_isStream; }
    bool loops() const { return m_loop; }
    bool ended() const { return m_ended; }
    bool isPlaying() const;
    bool isPaused() const;
    const std::string& name() const { return m_name; }
    const std::string& pureName() const { return m_pureName; }
    bool hasPureName() const { return m_name.size() > 4; }
    uint32_t serial() const { return m_serial; }

    int group = 0;
    float volume = 1.0f;
    std::string endCallback;   // global script function; empty for none

    void play();
    void stop();
    void pause();
    void applyGain(float groupVolume);
    float secondsPlayed() const;
    int queuedBuffers() const;
    uint32_t memAllocated() const { return m_memAllocated; }

    // Streams: refills the buffers the source has finished with. Returns
    // true once a non-looping stream has played out.
    bool refill();

private:
    static ALuint newBuffer();
    static void deleteBuffer(ALuint buffer);
    bool openDecoder();
    bool fill(ALuint buffer, uint32_t size);
    void freePcm();

    // libvorbisfile's view of the record.
    static size_t readCallback(void* out, size_t size, size_t count, void* self);
    static int seekCallback(void* self, ogg_int64_t offset, int whence);
    static int closeCallback(void* self);
    static long tellCallback(void* self);

    std::string m_name, m_pureName;
    uint32_t m_serial;
    bool m_isStream = false;
    bool m_loop = false;
    bool m_ended = false;
    bool m_isOpen = false;
    bool m_decoderOpen = false;
    bool m_filled = false;
    bool m_stoppedByScript = false;
    ALuint m_source = 0;
    ALuint m_buffer = 0;
    ALenum m_format = AL_FORMAT_MONO16;
    long m_rate = 0;
    VFS::File* m_file = nullptr;
    uint32_t m_position = 0;
    uint32_t m_fileSize = 0;
    OggVorbis_File m_vorbis{};
    char* m_pcm = nullptr;
    uint32_t m_pcmSize = 0;
    uint32_t m_memAllocated = 0;
};
