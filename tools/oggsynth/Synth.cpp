#include "OggTone.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace oggtone {

Pcm tone(double frequency, double seconds, float startLevel, float endLevel, int channels, int rate) {
    if (endLevel < 0)
        endLevel = startLevel;
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    const size_t frames = size_t(seconds * rate);
    pcm.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double level = startLevel + (endLevel - startLevel) * (double(i) / double(frames));
        const float v = float(level * std::sin(2 * M_PI * frequency * t));
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * size_t(channels) + size_t(c)] = v;
    }
    return pcm;
}

namespace {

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

    const size_t frames = pcm.samples.size() / size_t(pcm.channels);
    const size_t chunk = 4096;
    for (size_t done = 0; done <= frames; done += chunk) {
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

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

Wave readWave(const std::string& path) {
    Wave w;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0)
        return w;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        if (!memcmp(&bytes[at], "fmt ", 4) && available >= 16) {
            w.channels = le16(body + 2);
            w.rate = int(le32(body + 4));
            bits = le16(body + 14);
        } else if (!memcmp(&bytes[at], "data", 4) && bits == 16) {
            w.samples.resize(available / 2);
            memcpy(w.samples.data(), body, w.samples.size() * 2);
        }
        at += 8 + size + (size & 1);
        if (size > bytes.size())
            break;
    }
    return w;
}

namespace {

size_t frameAt(const Wave& w, double seconds) {
    const size_t frames = w.channels ? w.samples.size() / size_t(w.channels) : 0;
    const double f = seconds * w.rate;
    return f <= 0 ? 0 : std::min(frames, size_t(f));
}

double sampleAt(const Wave& w, size_t frame) { return w.samples[frame * size_t(w.channels)] / 32768.0; }

}  // namespace

double level(const Wave& w, double from, double to) {
    const size_t a = frameAt(w, from), b = frameAt(w, to);
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += sampleAt(w, i) * sampleAt(w, i);
    return std::sqrt(sum / double(b - a));
}

// Loudness over 10 ms windows, so that a sine's zero crossings are no gaps.
Extent extent(const Wave& w, double threshold) {
    Extent e;
    const double window = 0.01;
    const double total = w.rate ? double(w.samples.size()) / w.channels / w.rate : 0;
    bool started = false;
    double lastLoud = 0;
    for (double t = 0; t + window <= total; t += window) {
        if (level(w, t, t + window) < threshold)
            continue;
        if (!started) {
            e.start = t;
            started = true;
        } else {
            e.longestGap = std::max(e.longestGap, t - lastLoud - window);
        }
        lastLoud = t;
    }
    e.end = started ? lastLoud + window : 0;
    return e;
}

double strength(const Wave& w, double frequency, double from, double to) {
    const size_t a = frameAt(w, from), b = frameAt(w, to);
    if (b <= a)
        return 0;
    const double k = 2 * std::cos(2 * M_PI * frequency / w.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        const double s0 = sampleAt(w, i) + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return std::sqrt(std::max(power, 0.0)) / double(b - a);
}

}  // namespace oggtone
