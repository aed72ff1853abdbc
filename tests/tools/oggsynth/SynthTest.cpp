// A sound encoded by oggsynth decodes to exactly as many samples as it was
// made with, whatever its length against the encoder's chunks: a looping
// test tone that came back short would jump in phase at every loop.
#include <gtest/gtest.h>

#include "oggsynth/Synth.h"

namespace {

// Sample frames the decoder gives back, or -1 when it cannot open them.
long decodedFrames(const std::vector<uint8_t>& bytes, int channels) {
    oggsynth::MemorySource source{&bytes};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, oggsynth::memoryCallbacks()) != 0)
        return -1;
    long bytesOut = 0;
    char buffer[8192];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;)
        bytesOut += got;
    ov_clear(&file);
    return bytesOut / (2 * channels);
}

TEST(OggSynth, EncodedSoundsDecodeToTheirFullLength) {
    for (int channels : {1, 2}) {
        for (int frames : {1, 100, 4095, 4096, 8192, 22050}) {
            const oggsynth::Pcm pcm = oggsynth::tone(300, double(frames) / 44100, 0.4f, -1, channels);
            ASSERT_EQ(pcm.samples.size(), size_t(frames) * size_t(channels));
            EXPECT_EQ(decodedFrames(oggsynth::encode(pcm), channels), frames)
                << frames << " frames, " << channels << " channels";
        }
    }
}

}  // namespace
