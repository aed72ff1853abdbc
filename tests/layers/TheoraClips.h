// Theora test clips made at test time by ffmpeg from its generated sources,
// ffmpeg as the independent reference decoder, and small Ogg rewriters that
// damage a clip's packets on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace theoraclips {

using Bytes = std::vector<uint8_t>;

bool ffmpegPresent();
// Encodes with libtheora: ffmpeg -f lavfi -i <source> <options> out.ogv, or
// with -filter_complex <source> when graph is true. Empty on failure.
Bytes makeClip(const std::string& source, const std::string& options = "-q:v 8", bool graph = false);
// ffmpeg's own decoding (one thread) as raw BGRA frames, each width x height.
std::vector<Bytes> referenceFrames(const Bytes& clip, int width, int height);
// Presentation times in seconds of the clip's packets, as ffprobe reads them
// (the encoder leaves out repeated frames: the times have gaps).
std::vector<double> referenceTimes(const Bytes& clip);

// One Ogg packet of a logical stream, as read back from a file.
struct Packet {
    int serial = 0;
    Bytes data;
    int64_t granule = -1;
    bool bos = false;
    bool eos = false;
};
std::vector<Packet> readPackets(const Bytes& ogg);
// Writes the packets again, each logical stream with its own pages (one
// page per packet), in the order given.
Bytes writePackets(const std::vector<Packet>& packets);

// The engine's decoding of a whole clip: every frame and its time, taking
// each as soon as it is made (the decoder's clock is ignored).
struct Decoded {
    int width = 0, height = 0;
    std::vector<Bytes> frames;
    std::vector<float> times;
    std::string error;
};
Decoded decodeAll(const Bytes& clip, bool alpha = false, bool loop = false, int maxFrames = 1000);

// Largest difference of one colour byte (alpha ignored) and the PSNR in dB.
struct Difference {
    int maxDiff = 0;
    double psnr = 0;
};
Difference compare(const Bytes& a, const Bytes& b);

}  // namespace theoraclips
