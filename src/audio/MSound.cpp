#include "audio/MSound.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <AL/alc.h>

#include "core/Log.h"
#include "vfs/VFS.h"

namespace {

uint32_t g_nextSerial = 1;
long g_alErrors = 0;

// Two channels at most and a sample rate an output device can take; a
// header claiming anything else is refused rather than played as noise.
bool playableStream(const vorbis_info* info) {
    return info && (info->channels == 1 || info->channels == 2) && info->rate >= 1000 && info->rate <= 384000;
}

long g_buffersAlive = 0;

}  // namespace

// Every buffer name goes through these two, so the count of names alive
// shows a name that was never given back.
ALuint MSound::newBuffer() {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (buffer)
        ++g_buffersAlive;
    return buffer;
}

void MSound::deleteBuffer(ALuint buffer) {
    if (!buffer)
        return;
    alDeleteBuffers(1, &buffer);
    --g_buffersAlive;
}

long MSound::buffersAlive() { return g_buffersAlive; }

bool takeAlError() {
    // Without a current context there is no error state to read (and the
    // query itself would report one).
    if (!alcGetCurrentContext() || alGetError() == AL_NO_ERROR)
        return false;
    ++g_alErrors;
    return true;
}

long alErrorCount() { return g_alErrors; }

MSound::MSound(const char* name, bool loop, float gain, bool stream)
    : m_name(name ? name : ""), m_serial(g_nextSerial++), m_isStream(stream), m_loop(loop) {
    volume = gain;
    if (m_name.size() <= 4)
        return;
    m_pureName = m_name.substr(0, m_name.size() - 4);
    takeAlError();
    alGenSources(1, &m_source);
    if (takeAlError()) {
        m_source = 0;
        return;
    }
    alSourcef(m_source, AL_GAIN, gain);
    alSourcef(m_source, AL_PITCH, 1.0f);
    alSource3f(m_source, AL_POSITION, 0, 0, 0);
    alSource3f(m_source, AL_VELOCITY, 0, 0, 0);
    alSource3f(m_source, AL_DIRECTION, 0, 0, 0);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0);
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    m_isOpen = openDecoder();
    // Streams loop by rewinding their decoder, never through the source.
    alSourcei(m_source, AL_LOOPING, m_loop && !m_isStream ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
    if (takeAlError())
        m_isOpen = false;
}

MSound::~MSound() {
    if (m_source) {
        alSourceStop(m_source);
        // Only a stream's source has a queue; a static sound's one buffer
        // cannot be unqueued (OpenAL refuses), it is detached below.
        ALint queued = 0;
        if (m_isStream)
            alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        std::vector<ALuint> done(size_t(queued > 0 ? queued : 0));
        if (!done.empty())
            alSourceUnqueueBuffers(m_source, ALsizei(done.size()), done.data());
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        for (ALuint buffer : done)
            if (buffer != m_buffer)
                deleteBuffer(buffer);
    }
    if (m_buffer)
        deleteBuffer(m_buffer);
    if (m_decoderOpen)
        ov_clear(&m_vorbis);
    if (m_file)
        m_file->close();
    freePcm();
    takeAlError();
}

// --- the record as libvorbisfile reads it ---------------------------------------

size_t MSound::readCallback(void* out, size_t size, size_t count, void* self) {
    auto* s = static_cast<MSound*>(self);
    if (!s->m_file || size == 0)
        return 0;
    uint64_t wanted = uint64_t(size) * uint64_t(count);
    uint32_t left = s->m_fileSize - s->m_position;
    uint32_t n = wanted < left ? uint32_t(wanted) : left;
    if (n == 0)
        return 0;
    const char* bytes = s->m_file->data(s->m_position, n);
    if (!bytes)
        return 0;
    memcpy(out, bytes, n);
    s->m_file->close();
    s->m_position += n;
    return n / size;
}

int MSound::seekCallback(void* self, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MSound*>(self);
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s->m_position; break;
    case SEEK_END: base = s->m_fileSize; break;
    default: return -1;
    }
    int64_t target = base + offset;
    if (target < 0)
        return -1;
    s->m_position = target > int64_t(s->m_fileSize) ? s->m_fileSize : uint32_t(target);
    return 0;
}

int MSound::closeCallback(void*) { return 0; }

long MSound::tellCallback(void* self) { return long(static_cast<MSound*>(self)->m_position); }

// --- decoding ---------------------------------------------------------------------

bool MSound::openDecoder() {
    m_file = VFS::find(m_name.c_str());
    if (!m_file) {
        core::logMissingFile("sound", m_name.c_str());
        return false;
    }
    m_fileSize = m_file->size();
    m_position = 0;
    ov_callbacks callbacks{readCallback, seekCallback, closeCallback, tellCallback};
    if (ov_open_callbacks(this, &m_vorbis, nullptr, 0, callbacks) != 0)
        return false;
    m_decoderOpen = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (!playableStream(info))
        return false;
    m_format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_rate = info->rate;
    takeAlError();
    if (!m_isStream) {
        if (m_buffer) {
            alSourcei(m_source, AL_BUFFER, ALint(m_buffer));
            return !takeAlError();
        }
        const ogg_int64_t samples = ov_pcm_total(&m_vorbis, -1);
        const uint64_t total = samples > 0 ? uint64_t(samples) * uint64_t(info->channels) * 2 : 0;
        if (total == 0 || total > kMaxStaticBytes)
            return false;
        m_buffer = newBuffer();
        fill(m_buffer, uint32_t(total));
        freePcm();
        alSourcei(m_source, AL_BUFFER, ALint(m_buffer));
        return m_filled && !takeAlError();
    }
    // A stream shorter than the queue fills fewer buffers: a buffer that got
    // nothing is never queued, so it is deleted here, or nothing would.
    for (int i = 0; i < kStreamBuffers; ++i) {
        ALuint buffer = newBuffer();
        fill(buffer, kStreamBufferBytes);
        if (!m_filled) {
            deleteBuffer(buffer);
            break;
        }
        alSourceQueueBuffers(m_source, 1, &buffer);
        m_buffer = buffer;
    }
    return !takeAlError();
}

bool MSound::fill(ALuint buffer, uint32_t size) {
    m_memAllocated += size;
    if (!m_pcm || m_pcmSize < size) {
        freePcm();
        m_pcm = static_cast<char*>(malloc(size));
        if (!m_pcm)
            return false;
        m_pcmSize = size;
    }
    uint32_t got = 0;
    long last = 0;
    while (got < size) {
        int section = 0;
        last = ov_read(&m_vorbis, m_pcm + got, int(size - got), 0, 2, 1, &section);
        if (last <= 0)
            break;
        got += uint32_t(last);
    }
    m_filled = false;
    if (got > 0) {
        alBufferData(buffer, m_format, m_pcm, ALsizei(got), ALsizei(m_rate));
        m_filled = true;
    }
    if (last < 0)
        freePcm();
    return last > 0;
}

void MSound::freePcm() {
    free(m_pcm);
    m_pcm = nullptr;
    m_pcmSize = 0;
}

// A buffer the decoder could not fill is not queued again: it still holds
// what it played last time. A stream that ends keeps its queued tail and
// stops by itself once that has played.
bool MSound::refill() {
    if (!m_isOpen || !m_source)
        return false;
    if (!isPlaying() && m_ended)
        return true;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !m_ended) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (!fill(buffer, kStreamBufferBytes)) {
            if (m_loop) {
                ov_pcm_seek(&m_vorbis, 0);
                if (!m_filled)
                    fill(buffer, kStreamBufferBytes);
            } else {
                m_ended = true;
            }
        }
        if (m_filled) {
            alSourceQueueBuffers(m_source, 1, &buffer);
        } else {
            if (buffer == m_buffer)
                m_buffer = 0;
            deleteBuffer(buffer);
        }
        if (takeAlError())
            break;
    }
    if (!isPlaying() && !isPaused() && !m_ended && !m_stoppedByScript)
        alSourcePlay(m_source);
    return !isPlaying() && m_ended;
}

// --- the source -----------------------------------------------------------------

bool MSound::isPlaying() const {
    ALint state = 0;
    if (m_source)
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool MSound::isPaused() const {
    ALint state = 0;
    if (m_source)
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

void MSound::play() {
    m_stoppedByScript = false;
    if (m_source)
        alSourcePlay(m_source);
}

// A stopped stream stays stopped: refilling restarts only a stream whose
// queue ran dry.
void MSound::stop() {
    m_stoppedByScript = true;
    if (m_source)
        alSourceStop(m_source);
}

void MSound::pause() {
    if (m_source)
        alSourcePause(m_source);
}

void MSound::applyGain(float groupVolume) {
    if (m_source)
        alSourcef(m_source, AL_GAIN, volume * groupVolume);
}

float MSound::secondsPlayed() const {
    ALfloat seconds = 0;
    if (m_source)
        alGetSourcef(m_source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

int MSound::queuedBuffers() const {
    ALint queued = 0;
    if (m_source)
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}
