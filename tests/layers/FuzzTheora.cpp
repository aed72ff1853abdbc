// The Theora decoder over arbitrary data streams. The first byte chooses
// how the rest is used: as the whole file (raw bytes), or as edits to a
// small clip this target encodes at start-up with libtheora, so that the
// fuzzer reaches the header and frame decoding and not only the Ogg framing.
// Looping or not and alpha or not come from the same byte; decoding is
// bounded, and must never crash, hang or read outside the data.
#include <cstdint>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/TheoraDecoder.h"

namespace {

using Packet = std::vector<uint8_t>;
std::vector<Packet> g_packets;   // 3 headers, then 4 frames of 48 x 32

void keep(const ogg_packet& p) { g_packets.emplace_back(p.packet, p.packet + p.bytes); }

void encodeClip() {
    th_info info;
    th_info_init(&info);
    info.frame_width = 48;
    info.frame_height = 32;
    info.pic_width = 46;   // a shown area smaller than the coded one
    info.pic_height = 30;
    info.pic_x = 2;
    info.pic_y = 2;
    info.fps_numerator = 10;
    info.fps_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 40;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet p;
    while (th_encode_flushheader(encoder, &comment, &p) > 0)
        keep(p);
    std::vector<uint8_t> y(48 * 32), c(24 * 16);
    for (int frame = 0; frame < 4; ++frame) {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(i * 7 + frame * 40);
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = uint8_t(i * 3 + frame * 20);
        th_ycbcr_buffer buffer = {{48, 32, 48, y.data()}, {24, 16, 24, c.data()}, {24, 16, 24, c.data()}};
        th_encode_ycbcr_in(encoder, buffer);
        while (th_encode_packetout(encoder, frame == 3, &p) > 0)
            keep(p);
    }
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
}

// The packets, edited by (packet, offset, xor) triples, written as Ogg pages.
std::vector<uint8_t> editedClip(const uint8_t* edits, size_t size) {
    std::vector<Packet> packets = g_packets;
    for (size_t i = 0; i + 2 < size; i += 3) {
        Packet& packet = packets[edits[i] % packets.size()];
        if (edits[i + 1] == 0xFF)
            packet.resize(edits[i + 2] % (packet.size() + 1));   // cut short
        else if (!packet.empty())
            packet[(size_t(edits[i + 1]) * 7) % packet.size()] ^= edits[i + 2];
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<uint8_t> out;
    for (size_t k = 0; k < packets.size(); ++k) {
        ogg_packet p{};
        p.packet = packets[k].data();
        p.bytes = long(packets[k].size());
        p.b_o_s = k == 0;
        p.e_o_s = k + 1 == packets.size();
        p.granulepos = k < 3 ? 0 : int64_t(k - 2);
        p.packetno = int64_t(k);
        ogg_stream_packetin(&stream, &p);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) > 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    encodeClip();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> bytes = (mode & 1) ? std::vector<uint8_t>(data + 1, data + size) : editedClip(data + 1, size - 1);
    Theora::Decoder decoder("fuzz.ogv", new Theora::MemoryDataStream(bytes.data(), bytes.size()));
    decoder.setFlag(Theora::Decoder::Alpha, mode & 2);
    decoder.setFlag(Theora::Decoder::Loop, mode & 4);
    Theora::FrameQueue frames(1 + (mode >> 6), decoder.outputWidth(), decoder.outputHeight());
    decoder.frames = &frames;
    decoder.start();
    for (int i = 0; i < 24 && !decoder.hasFlag(Theora::Decoder::Finished); ++i) {
        decoder.setFlag(Theora::Decoder::SkipConversion, mode & 8);
        decoder.step();
        frames.release(&frames.slot(i % frames.count()));
    }
    decoder.streamTime();
    return 0;
}
