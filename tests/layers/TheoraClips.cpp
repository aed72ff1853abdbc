/*
 * Builds Theora test clips by running ffmpeg through the shell, gets ffmpeg's and ffprobe's
 * decoding of the same bytes as a reference, splits and rebuilds Ogg files packet by packet with
 * libogg, runs the engine's decoder over a whole clip, and measures how far two BGRA pictures
 * differ. Each shell helper writes its input to a scratch file, reads the result back and removes
 * its files, giving an empty result when the command fails. Tests alter packets between
 * readPackets and writePackets to make damaged files.
 */
#include "TheoraClips.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ogg/ogg.h>

#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/TheoraDecoder.h"

namespace fs = std::filesystem;

namespace theoraclips {

namespace {

fs::path scratch(const char* name) {
    // The process id and a counter that rises on every call keep scratch names apart between test
    // processes and between calls in one process.
    static int counter = 0;
    return fs::temp_directory_path() /
           ("ph_theora_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + name);
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

bool ffmpegPresent() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

Bytes makeClip(const std::string& source, const std::string& options, bool graph) {
    const fs::path out = scratch("clip.ogv");
    // The source goes inside single quotes for the shell, so it must not hold a single quote
    // itself.
    const std::string input = graph ? "-filter_complex '" + source + "'" : "-f lavfi -i '" + source + "'";
    const std::string command = "ffmpeg -hide_banner -loglevel error -y " + input + " -c:v libtheora " + options +
                                " -f ogg '" + out.string() + "' </dev/null";
    Bytes bytes;
    if (std::system(command.c_str()) == 0)
        bytes = readFile(out);
    fs::remove(out);
    return bytes;
}

std::vector<Bytes> referenceFrames(const Bytes& clip, int width, int height) {
    const fs::path in = scratch("ref.ogv"), out = scratch("ref.bgra");
    writeFile(in, clip);
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -threads 1 -i '" + in.string() +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt bgra '" + out.string() + "' </dev/null";
    std::vector<Bytes> frames;
    if (std::system(command.c_str()) == 0) {
        const Bytes all = readFile(out);
        // The zero check stops the loop running forever on a zero size, and a partial picture at
        // the end is dropped: at 64x48 a frame is 12288 bytes, so 30000 bytes give two frames.
        const size_t size = size_t(width) * size_t(height) * 4;
        for (size_t at = 0; size && at + size <= all.size(); at += size)
            frames.emplace_back(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + size));
    }
    fs::remove(in);
    fs::remove(out);
    return frames;
}

std::vector<double> referenceTimes(const Bytes& clip) {
    const fs::path in = scratch("times.ogv");
    writeFile(in, clip);
    const std::string command = "ffprobe -hide_banner -loglevel error -select_streams v -show_entries packet=pts_time "
                                "-of csv=p=0 '" + in.string() + "'";
    std::vector<double> times;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        double t = 0;
        // ffprobe prints one time per line; reading stops at the first entry that is not a number.
        while (std::fscanf(pipe, "%lf", &t) == 1)
            times.push_back(t);
        pclose(pipe);
    }
    fs::remove(in);
    return times;
}

std::vector<Packet> readPackets(const Bytes& ogg) {
    std::vector<Packet> packets;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into the sync state in one buffer, so every complete page is available
    // at once.
    char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, long(ogg.size()));
    std::vector<std::pair<int, ogg_stream_state>> streams;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        const int serial = ogg_page_serialno(&page);
        ogg_stream_state* stream = nullptr;
        for (auto& s : streams)
            if (s.first == serial)
                stream = &s.second;
        if (!stream) {
            streams.emplace_back(serial, ogg_stream_state{});
            stream = &streams.back().second;
            ogg_stream_init(stream, serial);
        }
        ogg_stream_pagein(stream, &page);
        ogg_packet p;
        // Packets are appended in page order, so streams stay interleaved as in the file.
        while (ogg_stream_packetout(stream, &p) > 0)
            packets.push_back({serial, Bytes(p.packet, p.packet + p.bytes), p.granulepos, p.b_o_s != 0, p.e_o_s != 0});
    }
    for (auto& s : streams)
        ogg_stream_clear(&s.second);
    ogg_sync_clear(&sync);
    return packets;
}

Bytes writePackets(const std::vector<Packet>& packets) {
    Bytes out;
    std::vector<std::pair<int, ogg_stream_state>> streams;
    std::vector<int64_t> counts;
    for (const Packet& packet : packets) {
        size_t k = 0;
        while (k < streams.size() && streams[k].first != packet.serial)
            ++k;
        if (k == streams.size()) {
            streams.emplace_back(packet.serial, ogg_stream_state{});
            ogg_stream_init(&streams.back().second, packet.serial);
            counts.push_back(0);
        }
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(packet.data.data());
        p.bytes = long(packet.data.size());
        // The start flag comes from this writer's own count, not the packet's bos field, and
        // packet numbers restart from zero, so dropping or reordering packets still gives each
        // stream a well-formed beginning.
        p.b_o_s = counts[k] == 0;
        p.e_o_s = packet.eos;
        p.granulepos = packet.granule;
        p.packetno = counts[k]++;
        ogg_stream_packetin(&streams[k].second, &p);
        ogg_page page;
        // Flushing after every packet keeps packets from sharing a page, so each damaged packet
        // stays on its own page.
        while (ogg_stream_flush(&streams[k].second, &page) > 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    for (auto& s : streams)
        ogg_stream_clear(&s.second);
    return out;
}

Decoded decodeAll(const Bytes& clip, bool alpha, bool loop, int maxFrames) {
    Decoded d;
    Theora::Decoder decoder("clip.ogv", new Theora::MemoryDataStream(clip.data(), clip.size()));
    decoder.setFlag(Theora::Decoder::Alpha, alpha);
    decoder.setFlag(Theora::Decoder::Loop, loop);
    d.error = decoder.errorText();
    d.width = decoder.outputWidth();
    d.height = decoder.outputHeight();
    // A one-slot queue: each decoded frame is copied out and its slot released before the next
    // decodeFrame can write into it.
    Theora::FrameQueue frames(1, d.width, d.height);
    decoder.frames = &frames;
    decoder.start();
    while (int(d.frames.size()) < maxFrames && decoder.decodeFrame()) {
        Theora::FrameSlot& slot = frames.slot(0);
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(slot.pixels.get());
        d.frames.emplace_back(pixels, pixels + size_t(d.width) * size_t(d.height) * 4);
        d.times.push_back(slot.time);
        frames.release(&slot);
    }
    return d;
}

Difference compare(const Bytes& a, const Bytes& b) {
    Difference r;
    // Pictures of different sizes, or empty ones, report 256, larger than any byte difference,
    // with a PSNR of 0.
    if (a.size() != b.size() || a.empty()) {
        r.maxDiff = 256;
        return r;
    }
    double squares = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Every fourth byte is alpha in BGRA and is left out.
        if (i % 4 == 3)
            continue;
        const int diff = std::abs(int(a[i]) - int(b[i]));
        r.maxDiff = std::max(r.maxDiff, diff);
        squares += double(diff) * diff;
        ++n;
    }
    // Identical colours give 99 dB; a difference of 1 on every byte gives a mean square of 1 and
    // 10 log10(65025), about 48.1 dB.
    r.psnr = squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (squares / double(n)));
    return r;
}

}  // namespace theoraclips
