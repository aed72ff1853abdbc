#include "layers/theora/TheoraDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <theora/theoradec.h>

#include "config/CVar.h"
#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/YuvConvert.h"

namespace {
CVar* d_theoraDecoderNew =
    declareCVar("d_theoraDecoderNew", CVAR_BOOL, "true", 32, "video colour conversion by 2x2 blocks (else per pixel)");

constexpr size_t kHeaderChunk = 4096;   // read size while looking for the headers
constexpr size_t kPlayChunk = 8192;     // read size while playing

bool isHeaderPacket(const ogg_packet& p) { return p.bytes > 0 && (p.packet[0] & 0x80); }
}  // namespace

namespace Theora {

struct Decoder::State {
    ogg_sync_state sync;
    ogg_page page;
    ogg_stream_state stream;
    ogg_packet packet;
    theora_info info;
    theora_comment comment;
    theora_state theora;
    bool syncLive = false;
    bool streamLive = false;    // stream is the Theora stream
    bool infoLive = false;      // info and comment initialised
    FrameSlot* stripeSlot = nullptr;   // where the frame being decoded goes, stripe by stripe
    int stripeRows = 0;                // picture rows converted from its stripes

    // libtheora hands out each band of rows as soon as it is final (bottom
    // band first): converting it then reads planes that are still in the
    // cache instead of the whole frame again afterwards.
    static void stripeDecoded(void* context, th_ycbcr_buffer planes, int fragRow0, int fragRowEnd) {
        Decoder& d = *static_cast<Decoder*>(context);
        State& s = *d.m_state;
        if (!s.stripeSlot || s.stripeRows < 0)
            return;
        const int rows = d.convertRows(planesOf(planes), *s.stripeSlot, fragRow0 * 8, fragRowEnd * 8);
        s.stripeRows = rows < 0 ? -1 : s.stripeRows + rows;
    }

    static Planes planesOf(const th_img_plane* planes) {
        Planes p;
        p.y = planes[0].data;
        p.cb = planes[1].data;
        p.cr = planes[2].data;
        p.yWidth = planes[0].width;
        p.yHeight = planes[0].height;
        p.yStride = planes[0].stride;
        p.cWidth = planes[1].width;
        p.cHeight = planes[1].height;
        p.cStride = planes[1].stride;
        return p;
    }
};

Decoder::Decoder(const char* fileName, DataStream* input) : m_state(new State{}), m_input(input) {
    m_clock.reset();
    if (fileName)
        std::strncpy(m_fileName, fileName, kMaxFileName);
    conversionTables();
    ogg_sync_init(&m_state->sync);
    m_state->syncLive = true;
    theora_comment_init(&m_state->comment);
    theora_info_init(&m_state->info);
    m_state->infoLive = true;
    parseHeaders();
    if (m_headerCount == 3 && !m_error) {
        const theora_info& i = m_state->info;
        // libtheora checks that the picture lies inside the coded frame; the
        // size limit keeps a damaged header from asking for gigabytes.
        if (i.frame_width == 0 || i.frame_height == 0 || i.frame_width > 2u * kMaxPictureSide ||
            i.frame_height > unsigned(kMaxPictureSide) || i.offset_x + i.frame_width > i.width ||
            i.offset_y + i.frame_height > i.height)
            fail("Invalid Theora stream.");
        else if ((m_decoderReady = theora_decode_init(&m_state->theora, &m_state->info) == 0))
            convertByStripes();
        else
            fail("Invalid Theora stream.");
    } else if (m_headerCount == 0 && !m_error) {
        fail("No Theora stream.");
    }
}

Decoder::~Decoder() {
    stopThread();
    stop();
    State& s = *m_state;
    if (m_decoderReady)
        theora_clear(&s.theora);
    if (s.streamLive)
        ogg_stream_clear(&s.stream);
    if (s.infoLive) {
        theora_comment_clear(&s.comment);
        theora_info_clear(&s.info);
    }
    if (s.syncLive)
        ogg_sync_clear(&s.sync);
}

void Decoder::fail(const char* text) {
    m_error = true;
    m_errorText = text;
}

void Decoder::parseHeaders() {
    State& s = *m_state;
    // Phase one: the pages that begin streams; the first one whose first
    // packet is a Theora header is ours.
    bool phaseTwo = false;
    while (!phaseTwo) {
        char* buffer = ogg_sync_buffer(&s.sync, long(kHeaderChunk));
        const size_t got = buffer ? m_input->read(buffer, kHeaderChunk) : 0;
        if (got == 0)
            break;
        ogg_sync_wrote(&s.sync, long(got));
        while (ogg_sync_pageout(&s.sync, &s.page) > 0) {
            if (!ogg_page_bos(&s.page)) {
                if (m_headerCount == 0)
                    return;   // data pages before any Theora stream began
                ogg_stream_pagein(&s.stream, &s.page);
                phaseTwo = true;
                break;
            }
            ogg_stream_state scratch;
            ogg_stream_init(&scratch, ogg_page_serialno(&s.page));
            ogg_stream_pagein(&scratch, &s.page);
            ogg_packet packet;
            if (m_headerCount == 0 && ogg_stream_packetout(&scratch, &packet) > 0 &&
                theora_decode_header(&s.info, &s.comment, &packet) >= 0) {
                s.stream = scratch;
                s.streamLive = true;
                m_headerCount = 1;
            } else {
                ogg_stream_clear(&scratch);   // another logical stream (audio...)
            }
        }
    }
    // Phase two: the comment and setup headers.
    while (m_headerCount == 1 || m_headerCount == 2) {
        while (m_headerCount < 3) {
            ogg_packet packet;
            const int r = ogg_stream_packetout(&s.stream, &packet);
            if (r == 0)
                break;
            if (r < 0)
                return fail("Error parsing Theora stream headers.");
            if (theora_decode_header(&s.info, &s.comment, &packet) < 0)
                return fail("Invalid Theora stream.");
            ++m_headerCount;
        }
        if (m_headerCount == 3)
            break;
        if (ogg_sync_pageout(&s.sync, &s.page) > 0) {
            ogg_stream_pagein(&s.stream, &s.page);
        } else {
            char* buffer = ogg_sync_buffer(&s.sync, long(kHeaderChunk));
            const size_t got = buffer ? m_input->read(buffer, kHeaderChunk) : 0;
            if (got == 0)
                return fail("Unexpected EOF.");
            ogg_sync_wrote(&s.sync, long(got));
        }
    }
}

int Decoder::outputWidth() const {
    return m_headerCount == 3 && !m_error ? outputWidthOf(int(m_state->info.frame_width), hasFlag(Alpha)) : 0;
}

int Decoder::outputHeight() const { return m_headerCount == 3 && !m_error ? int(m_state->info.frame_height) : 0; }

double Decoder::frameRate() const {
    const theora_info& i = m_state->info;
    return m_headerCount > 0 && i.fps_denominator ? double(i.fps_numerator) / i.fps_denominator : 0.0;
}

float Decoder::clockSeconds() {
    return m_pauseReasons ? m_heldSeconds : float(m_clock.elapsedMs()) / 1000.0f;
}

float Decoder::timeSource(void* decoder) { return static_cast<Decoder*>(decoder)->clockSeconds(); }

void Decoder::pauseClock(unsigned reason, bool on) {
    const unsigned before = m_pauseReasons;
    const float now = clockSeconds();
    m_pauseReasons = on ? before | reason : before & ~reason;
    if (!before && m_pauseReasons) {
        m_heldSeconds = now;
        m_clock.pause(true);
    } else if (before && !m_pauseReasons) {
        m_clock.pause(false);
    }
}

void Decoder::start() {
    if (frames)
        frames->setTimeSource(this, timeSource);
    m_running = true;
    readSettings();
    m_clock.reset();
    if (m_pauseReasons)
        m_clock.pause(true);   // held before it started: from zero when it runs
    m_heldSeconds = 0.0f;
    // A stream without complete, valid headers has nothing to play.
    if (!m_decoderReady)
        setFlag(Finished, true);
}

void Decoder::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_clock.reset();
}

void Decoder::setFlag(unsigned mask, bool on) {
    std::lock_guard<std::mutex> lock(m_flagLock);
    Kest::FlagObject<unsigned>::setFlag(mask, on);
}

bool Decoder::hasFlag(unsigned mask) const {
    std::lock_guard<std::mutex> lock(m_flagLock);
    return Kest::FlagObject<unsigned>::hasFlag(mask);
}

void Decoder::readSettings() { m_blockConversion = d_theoraDecoderNew->value.b; }

void Decoder::step() {
    readSettings();
    if (hasFlag(Paused) || !m_running || decodesOnThread())
        return;
    if (!hasFlag(Finished))
        decodeFrame();
}

int Decoder::run() {
    while (m_threadRun) {
        if (hasFlag(Paused) || hasFlag(Finished) || !decodeFrame())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

void Decoder::startThread() {
    if (m_thread.joinable() || !m_running)
        return;
    readSettings();
    m_threadRun = true;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        m_threadRun = false;   // no thread to be had: the consumer steps the decoder
    }
}

void Decoder::stopThread() {
    m_threadRun = false;
    if (m_thread.joinable())
        m_thread.join();
}

// While the thread decodes, the time of its last frame stands for the
// stream's time: the libtheora state is the thread's alone.
float Decoder::streamTime() {
    if (decodesOnThread())
        return m_frameTime;
    if (!m_decoderReady)
        return 0.0f;
    const double t = theora_granule_time(&m_state->theora, m_state->theora.granulepos);
    m_frameTime = float((t > 0 ? t : 0.0) + m_loopOffset);
    return m_frameTime;
}

bool Decoder::submitPages() {
    State& s = *m_state;
    bool any = false;
    while (ogg_sync_pageout(&s.sync, &s.page) > 0) {
        if (m_headerCount > 0)
            ogg_stream_pagein(&s.stream, &s.page);
        any = true;
    }
    return any;
}

void Decoder::readMore(size_t n) {
    if (m_endOfData)
        return;
    // Pages the header parsing left in the sync buffer come first.
    if (submitPages())
        return;
    State& s = *m_state;
    char* buffer = ogg_sync_buffer(&s.sync, long(n));
    const size_t got = buffer ? m_input->read(buffer, n) : 0;
    if (got == 0) {
        // Looping rewinds, unless the last pass gave no frame at all: that
        // file would be read round and round for ever.
        if (hasFlag(Loop) && m_sawData)
            m_input->seek(0);
        else
            m_endOfData = true;
        return;
    }
    ogg_sync_wrote(&s.sync, long(got));
    submitPages();
}

void Decoder::restartStream() {
    // The header packets come through again when the file starts over: the
    // next pass plays on after the time the last one reached, from a fresh
    // decoder state whose frame count begins at zero again.
    const double t = theora_granule_time(&m_state->theora, m_state->theora.granulepos);
    m_loopOffset += t > 0 ? t : 0.0;
    theora_clear(&m_state->theora);
    m_decoderReady = theora_decode_init(&m_state->theora, &m_state->info) == 0;
    if (m_decoderReady)
        convertByStripes();
    m_havePicture = false;
    m_sawData = false;
}

bool Decoder::nextPacket() {
    State& s = *m_state;
    for (;;) {
        const int r = ogg_stream_packetout(&s.stream, &s.packet);
        if (r > 0) {
            if (!isHeaderPacket(s.packet)) {
                m_sawData = true;
                return true;
            }
            if (m_sawData)
                restartStream();
            if (!m_decoderReady)
                return false;
            continue;
        }
        if (r < 0)
            continue;   // a gap in the page sequence: the next packet follows
        if (m_endOfData)
            return false;
        readMore(kPlayChunk);
    }
}

bool Decoder::decodeFrame() {
    if (!frames)
        return false;
    FrameSlot* slot = frames->acquireWrite();
    if (!slot)
        return false;
    if (!m_decoderReady || !nextPacket())
        setFlag(Finished, true);
    if (hasFlag(Finished))
        return false;
    State& s = *m_state;
    // The time of the granule position before this packet is the end of
    // the previous frame: the moment this one is due.
    const double t = theora_granule_time(&s.theora, s.theora.granulepos);
    m_frameTime = float((t > 0 ? t : 0.0) + m_loopOffset);
    slot->time = m_frameTime;
    // libtheora points its picture at its reference frames only when it
    // decodes a frame; before the first key frame has gone through since
    // (re)initialisation its picture description is whatever the decoder's
    // fresh allocation held, often the planes of a decoder freed earlier in
    // the process. Until then a frame shows blank.
    const bool keyFrame = s.packet.bytes > 0 && !(s.packet.packet[0] & 0x40);
    const bool convert = !hasFlag(SkipConversion);
    s.stripeSlot = convert && (m_havePicture || keyFrame) ? slot : nullptr;
    s.stripeRows = 0;
    const bool decoded = theora_decode_packetin(&s.theora, &s.packet) == 0;
    s.stripeSlot = nullptr;
    if (decoded && keyFrame)
        m_havePicture = true;
    // A frame that came in stripes is complete; a repeated frame (an empty
    // packet) brings none and is converted whole.
    const bool converted = decoded && m_havePicture && s.stripeRows == outputHeight();
    if (convert && !converted && !(m_havePicture && convertFrame(*slot)))
        blankFrame(*slot);
    slot->ready = 1;
    if (m_endOfData && ogg_stream_packetpeek(&s.stream, nullptr) <= 0)
        setFlag(Finished, true);
    return true;
}

void Decoder::blankFrame(FrameSlot& slot) {
    if (!slot.pixels)
        return;
    // Opaque black; an alpha video's blank frame is fully transparent.
    const uint32_t blank = hasFlag(Alpha) ? 0u : 0xFF000000u;
    std::fill_n(slot.pixels.get(), size_t(slot.width) * size_t(slot.height), blank);
}

void Decoder::convertByStripes() {
    th_stripe_callback callback{this, State::stripeDecoded};
    theora_control(&m_state->theora, TH_DECCTL_SET_STRIPE_CB, &callback, sizeof callback);
}

bool Decoder::convertFrame(FrameSlot& slot) {
    yuv_buffer yuv;
    if (theora_decode_YUVout(&m_state->theora, &yuv) != 0)
        return false;
    Planes p;
    p.y = yuv.y;
    p.cb = yuv.u;
    p.cr = yuv.v;
    p.yWidth = yuv.y_width;
    p.yHeight = yuv.y_height;
    p.yStride = yuv.y_stride;
    p.cWidth = yuv.uv_width;
    p.cHeight = yuv.uv_height;
    p.cStride = yuv.uv_stride;
    return convertRows(p, slot, 0, p.yHeight) == outputHeight();
}

int Decoder::convertRows(const Planes& p, FrameSlot& slot, int row0, int row1) {
    const theora_info& i = m_state->info;
    if (p.yWidth != int(i.width) || p.yHeight != int(i.height))
        return -1;
    const Region region{int(i.offset_x), int(i.offset_y), int(i.frame_width), int(i.frame_height)};
    const int w = outputWidth(), h = outputHeight();
    if (!slot.pixels || int64_t(slot.width) * slot.height < int64_t(w) * h || !regionFits(p, region))
        return -1;
    // Any band of rows converts to the same bytes as the whole picture: the
    // block conversion gives the per-pixel conversion's bytes wherever it
    // starts, and bands begin on even rows.
    const int top = std::max(row0, region.y), bottom = std::min(row1, region.y + region.height);
    if (top >= bottom)
        return 0;
    const Region band{region.x, top, region.width, bottom - top};
    uint32_t* out = slot.pixels.get() + std::ptrdiff_t(top - region.y) * w;
    if (m_blockConversion)
        convertBlocks(p, band, hasFlag(Alpha), out, w);
    else
        convertPerPixel(p, band, hasFlag(Alpha), out, w);
    return bottom - top;
}

}  // namespace Theora
