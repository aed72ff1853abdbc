/*
 * Generates PCM tones and encodes them to Ogg Vorbis in memory, and lets libvorbisfile read such
 * bytes back. tone() fills interleaved float samples; encode() feeds them to libvorbisenc in
 * chunks and collects the Ogg pages that writePages() drains into one byte vector. The read, seek
 * and tell callbacks share the position kept in the caller's MemorySource.
 */
#include "oggsynth/Synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace oggsynth {

Pcm tone(double frequency, double seconds, float startLevel, float endLevel, int channels, int rate) {
    if (endLevel < 0)
        endLevel = startLevel;
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    // The frame count truncates seconds * rate: 0.5 s at 44100 Hz gives 22050 frames, and a length
    // under one frame gives none.
    const size_t frames = size_t(seconds * rate);
    pcm.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The ramp uses i / frames, so it never quite reaches endLevel: with 4 frames going from 1
        // to 0 the levels are 1, 0.75, 0.5 and 0.25.
        const double level = startLevel + (endLevel - startLevel) * (double(i) / double(frames));
        const float v = float(level * std::sin(2 * M_PI * frequency * t));
        // Every channel gets the same value; a frequency of 0 gives all zeros, which is how
        // silence is made.
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * size_t(channels) + size_t(c)] = v;
    }
    return pcm;
}

namespace {

// ogg_stream_pageout hands out only full pages, so packets may wait in the stream; flush also
// forces out a partial page, which puts the headers out before any audio and empties the stream at
// the end.
void writePages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

}  // namespace

std::vector<uint8_t> encode(const Pcm& pcm, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A format the encoder refuses yields an empty vector, which callers take as failure.
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    writePages(stream, out, true);

    // chunk counts frames, not samples; each round deinterleaves up to 4096 frames into the
    // encoder's per-channel buffers.
    const size_t frames = pcm.samples.size() / size_t(pcm.channels);
    const size_t chunk = 4096;
    // The last round writes no samples, which tells the encoder the sound
    // has ended so that it puts out its final blocks.
    for (size_t done = 0;; ) {
        const size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(done + i) * size_t(pcm.channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(stream, out, false);
            }
        }
        if (n == 0)
            break;
        done += n;
    }
    writePages(stream, out, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

// Copies at most what remains after the position and returns whole items read; a size of 0 returns
// 0 instead of dividing by it.
size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->bytes->size());
    const int64_t to = base + offset;
    if (to < 0)
        return -1;
    // A target before the start fails with -1; one past the end is clamped to the end.
    m->at = std::min<size_t>(size_t(to), m->bytes->size());
    return 0;
}

long tellMemory(void* source) { return long(static_cast<MemorySource*>(source)->at); }

}  // namespace

// There is no close function: the bytes belong to the caller's vector.
ov_callbacks memoryCallbacks() { return {readMemory, seekMemory, nullptr, tellMemory}; }

}  // namespace oggsynth
