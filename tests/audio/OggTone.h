// Test sounds (made with oggsynth) and the captured mix of OpenAL Soft's
// wave writer read back and measured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oggsynth/Synth.h"

namespace oggtone {

using oggsynth::encode;
using oggsynth::Pcm;
using oggsynth::tone;

// Signed 16-bit PCM of a WAV file (any channel count), or empty.
struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};
Wave readWave(const std::string& path);

// Root mean square level (0..1) of the first channel in [from, to) seconds.
double level(const Wave& w, double from, double to);
// Seconds of sound: from the first to the last sample louder than the
// threshold, and the longest quiet gap in between.
struct Extent {
    double start = 0, end = 0, longestGap = 0;
};
Extent extent(const Wave& w, double threshold = 0.01);
// Strength of a frequency in [from, to) seconds (Goertzel), 0..about 0.5.
double strength(const Wave& w, double frequency, double from, double to);

}  // namespace oggtone
