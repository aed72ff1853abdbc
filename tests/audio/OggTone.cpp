/*
 * Reads a 16-bit PCM WAV file into interleaved samples and measures them in seconds: RMS level
 * over a span, the first and last loud 10 ms windows with the longest quiet gap between them, and
 * the strength of one frequency. Every measure reads only the first channel, and turns times into
 * frames clamped to the file's length, so out-of-range spans give 0.
 */
#include "OggTone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace oggtone {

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
    // After the 12-byte RIFF header, chunks follow as 8-byte headers, with odd sizes padded by one
    // byte: a chunk of size 5 advances 8 + 5 + 1 = 14.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        // A data chunk cut short by the file end yields only the samples actually present.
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
        // A declared size larger than the whole file ends the walk.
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

// Scaled to [-1, 1).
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
            // Loud windows at 0.10 s and 0.15 s leave a gap of 0.15 - 0.10 - 0.01 = 0.04 s.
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
    // Goertzel recurrence coefficient for the target frequency.
    const double k = 2 * std::cos(2 * M_PI * frequency / w.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        const double s0 = sampleAt(w, i) + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Dividing by the frame count makes a sine of peak A at this frequency come out near A / 2.
    return std::sqrt(std::max(power, 0.0)) / double(b - a);
}

}  // namespace oggtone
