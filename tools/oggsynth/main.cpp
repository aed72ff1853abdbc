// oggsynth: writes an Ogg Vorbis file from a small text description of
// tones, so that games and tests can have sounds made from readable source.
//
//   oggsynth description.txt output.ogg
//
// One command per line; "#" starts a comment:
//   format CHANNELS RATE              (default 1 44100; before any sound)
//   tone FREQUENCY SECONDS LEVEL [END_LEVEL]
//   silence SECONDS
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ToolOptions.h"
#include "oggsynth/Synth.h"

namespace {

const tool::Info kInfo{"oggsynth", "usage: oggsynth DESCRIPTION.txt OUT.ogg\n",
                       "Writes an Ogg Vorbis sound from a text description, one command a line\n"
                       "(# starts a comment):\n"
                       "  format CHANNELS RATE                    (default 1 44100; before any sound)\n"
                       "  tone FREQUENCY SECONDS LEVEL [END_LEVEL]\n"
                       "  silence SECONDS\n"};

// Applies one description line to pcm: true for a blank, comment-only or accepted line, false with
// error set otherwise. format changes pcm's channels and rate; tone and silence append samples
// made in that format.
bool parseLine(const std::string& line, oggsynth::Pcm& pcm, std::string& error) {
    // Everything from '#' on is dropped before the words are read.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string command;
    if (!(in >> command))
        return true;
    if (command == "format") {
        int channels = 0, rate = 0;
        // The format is fixed once samples exist, since those were made for the old channels and
        // rate.
        if (!(in >> channels >> rate) || channels < 1 || channels > 8 || rate < 8000 || rate > 192000 ||
            !pcm.samples.empty()) {
            error = "format takes 1-8 channels and a rate of 8000-192000, before any sound";
            return false;
        }
        pcm.channels = channels;
        pcm.rate = rate;
        return true;
    }
    double frequency = 0, seconds = 0;
    float level = 0, endLevel = -1;
    // END_LEVEL is optional; when it is missing endLevel stays -1, which tone() reads as keeping
    // LEVEL for the whole length.
    if (command == "tone" && in >> frequency >> seconds >> level) {
        in >> endLevel;
        if (seconds <= 0 || seconds > 3600 || level < 0 || level > 1 || endLevel > 1) {
            error = "tone takes a length of up to an hour and levels of 0-1";
            return false;
        }
        pcm.append(oggsynth::tone(frequency, seconds, level, endLevel, pcm.channels, pcm.rate));
        return true;
    }
    // Silence is a tone of frequency 0 and level 0, made in the current format.
    if (command == "silence" && in >> seconds && seconds > 0 && seconds <= 3600) {
        pcm.append(oggsynth::tone(0, seconds, 0, 0, pcm.channels, pcm.rate));
        return true;
    }
    // Also reached when tone or silence lacks its numbers or silence has a length outside 0..3600.
    error = "unknown or incomplete command '" + command + "'";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv))
        return *code;
    if (argc != 3)
        return tool::usageError(kInfo);
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "oggsynth: cannot read %s\n", argv[1]);
        return 1;
    }
    oggsynth::Pcm pcm;
    std::string line, error;
    // Lines count from 1 for the file:line messages, and the first bad line stops the run.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!parseLine(line, pcm, error)) {
            std::fprintf(stderr, "oggsynth: %s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
    }
    // With no samples the encoder is not called; the empty result is then reported like a refusal.
    const std::vector<uint8_t> bytes = pcm.samples.empty() ? std::vector<uint8_t>{} : oggsynth::encode(pcm);
    if (bytes.empty()) {
        std::fprintf(stderr, "oggsynth: %s describes no sound the encoder takes\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Checked after the write, so a failed open and a failed write both land here.
    if (!out) {
        std::fprintf(stderr, "oggsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
