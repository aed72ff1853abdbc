// Sounds made in code: PCM of tones (with a level ramp) and an Ogg Vorbis
// encoder over libvorbisenc. Used by the oggsynth tool and by the tests.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oggsynth {

// Interleaved samples in -1..1.
struct Pcm {
    int channels = 1;
    int rate = 44100;
    std::vector<float> samples;
    double seconds() const { return double(samples.size()) / channels / rate; }
    void append(const Pcm& more) { samples.insert(samples.end(), more.samples.begin(), more.samples.end()); }
};

// A sine of the given frequency whose amplitude goes linearly from
// startLevel to endLevel (default: startLevel) over the whole length.
Pcm tone(double frequency, double seconds, float startLevel, float endLevel = -1, int channels = 1,
         int rate = 44100);

// Empty when the encoder refuses the format.
std::vector<uint8_t> encode(const Pcm& pcm, float quality = 0.5f);

// Encoded bytes in memory read back through libvorbisfile:
//   MemorySource source{&bytes};
//   ov_open_callbacks(&source, &file, nullptr, 0, memoryCallbacks());
struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
ov_callbacks memoryCallbacks();

}  // namespace oggsynth
