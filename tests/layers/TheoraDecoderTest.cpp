// The Theora decoder against ffmpeg's decoding of the same generated clips,
// the exact colour conversion cases, the frame queue's hand-over, looping,
// alpha pictures, and damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "MissingPart.h"
#include "TheoraClips.h"
#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/TheoraDecoder.h"
#include "layers/theora/YuvConvert.h"

using namespace theoraclips;

namespace {

#define NEED_FFMPEG()                                      \
    if (!ffmpegPresent())                                  \
    PH_SKIP_OR_FAIL("ffmpeg (with libtheora) is not installed")

// A uniform picture: every sample of each plane the same value.
struct FlatPicture {
    std::vector<uint8_t> y, cb, cr;
    Theora::Planes planes;
    FlatPicture(int w, int h, uint8_t luma, uint8_t blue, uint8_t red)
        : y(size_t(w * h), luma), cb(size_t(w * h / 4), blue), cr(size_t(w * h / 4), red) {
        planes = {y.data(), cb.data(), cr.data(), w, h, w, w / 2, h / 2, w / 2};
    }
};

uint32_t convertOne(uint8_t luma, uint8_t cb, uint8_t cr, bool blocks) {
    FlatPicture picture(4, 4, luma, cb, cr);
    uint32_t out[16] = {};
    const Theora::Region region{0, 0, 4, 4};
    (blocks ? Theora::convertBlocks : Theora::convertPerPixel)(picture.planes, region, false, out, 4);
    return out[5];
}

}  // namespace

// Studio black and white map to the ends of the range, mid-grey to 130.
TEST(TheoraConversion, ExactCases) {
    struct Case {
        uint8_t y, cb, cr;
        uint32_t bgra;
    } cases[] = {
        {16, 128, 128, 0xFF000000},
        {235, 128, 128, 0xFFFFFFFF},
        {128, 128, 128, 0xFF828282},
        {0, 128, 128, 0xFF000000},     // below black clamps
        {255, 128, 128, 0xFFFFFFFF},   // above white clamps
    };
    for (const Case& c : cases)
        for (bool blocks : {false, true})
            EXPECT_EQ(convertOne(c.y, c.cb, c.cr, blocks), c.bgra) << int(c.y) << (blocks ? " blocks" : " per pixel");
}

// The block conversion is the per-pixel conversion, faster: same bytes for
// random pictures, with odd shown sizes, offsets and alpha halves.
TEST(TheoraConversion, BlocksMatchPerPixel) {
    std::mt19937 random(7);
    struct Case {
        Theora::Region region;
        bool alpha;
    } cases[] = {
        {{0, 0, 32, 16}, false}, {{2, 4, 27, 11}, false}, {{0, 0, 32, 16}, true},
        {{4, 2, 20, 13}, true},  {{1, 1, 30, 14}, false}, {{0, 0, 30, 16}, true},
    };
    for (const Case& c : cases) {
        const int w = 32, h = 16;
        std::vector<uint8_t> y(w * h), cb(w * h / 4), cr(w * h / 4);
        for (auto* plane : {&y, &cb, &cr})
            for (uint8_t& v : *plane)
                v = uint8_t(random());
        const Theora::Planes planes{y.data(), cb.data(), cr.data(), w, h, w, w / 2, h / 2, w / 2};
        ASSERT_TRUE(Theora::regionFits(planes, c.region));
        const int outW = Theora::outputWidthOf(c.region.width, c.alpha);
        std::vector<uint32_t> a(size_t(outW * c.region.height), 1), b(a.size(), 2);
        Theora::convertPerPixel(planes, c.region, c.alpha, a.data(), outW);
        Theora::convertBlocks(planes, c.region, c.alpha, b.data(), outW);
        EXPECT_EQ(a, b) << c.region.x << "," << c.region.y << " " << c.region.width << "x" << c.region.height;
    }
}

// The vector form of the opaque conversion gives the plain form's bytes (and
// the per-pixel conversion's) for every width and height up to several
// vectors wide, odd sizes and scalar tails included, on random planes that
// reach beyond the region on every side.
TEST(TheoraConversion, VectorMatchesScalar) {
    std::mt19937 random(11);
    const int w = 104, h = 12, stride = 112;
    std::vector<uint8_t> y(size_t(stride * h)), cb(size_t(stride / 2 * h / 2)), cr(cb.size());
    for (auto* plane : {&y, &cb, &cr})
        for (uint8_t& v : *plane)
            v = uint8_t(random());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = uint8_t(i * 7);   // every luma value, in several places
    const Theora::Planes planes{y.data(), cb.data(), cr.data(), w, h, stride, w / 2, h / 2, stride / 2};
    std::vector<uint32_t> scalar(size_t(w * h)), vector(scalar.size()), perPixel(scalar.size());
    for (int x : {0, 2})
        for (int top : {0, 2})
            for (int width = 1; x + width <= w - 2; ++width)
                for (int height = 1; top + height <= h; ++height) {
                    const Theora::Region region{x, top, width, height};
                    ASSERT_TRUE(Theora::regionFits(planes, region));
                    std::fill(scalar.begin(), scalar.end(), 1u);
                    Theora::detail::convertOpaqueBlocksScalar(planes, region, scalar.data(), width);
                    Theora::convertPerPixel(planes, region, false, perPixel.data(), width);
                    const size_t n = size_t(width * height);
                    ASSERT_TRUE(std::equal(scalar.begin(), scalar.begin() + n, perPixel.begin()))
                        << x << "," << top << " " << width << "x" << height;
                    for (bool widest : {false, true}) {
                        std::fill(vector.begin(), vector.end(), 1u);
                        if (!Theora::detail::convertOpaqueBlocksVector(planes, region, vector.data(), width, widest))
                            GTEST_SKIP() << "built without vector instructions";
                        ASSERT_TRUE(std::equal(scalar.begin(), scalar.begin() + n, vector.begin()))
                            << x << "," << top << " " << width << "x" << height << (widest ? " widest" : "");
                        ASSERT_EQ(vector[n], 1u);   // nothing written past the picture
                    }
                }
}

// Every pair of chroma values, each under four different luma values.
TEST(TheoraConversion, VectorMatchesPerPixelForAllSamples) {
    const int w = 512, h = 512;
    std::vector<uint8_t> y(size_t(w * h)), cb(size_t(w * h / 4)), cr(cb.size());
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            y[size_t(row * w + col)] = uint8_t(col * 3 + row * 5);
    for (int row = 0; row < h / 2; ++row)
        for (int col = 0; col < w / 2; ++col) {
            cb[size_t(row * w / 2 + col)] = uint8_t(col);
            cr[size_t(row * w / 2 + col)] = uint8_t(row);
        }
    const Theora::Planes planes{y.data(), cb.data(), cr.data(), w, h, w, w / 2, h / 2, w / 2};
    std::vector<uint32_t> vector(size_t(w * h)), perPixel(vector.size());
    Theora::convertPerPixel(planes, {0, 0, w, h}, false, perPixel.data(), w);
    for (bool widest : {false, true}) {
        if (!Theora::detail::convertOpaqueBlocksVector(planes, {0, 0, w, h}, vector.data(), w, widest))
            GTEST_SKIP() << "built without vector instructions";
        EXPECT_TRUE(vector == perPixel) << (widest ? "widest" : "");
    }
}

TEST(TheoraConversion, RegionsOutsideThePlanesAreRefused) {
    FlatPicture p(16, 16, 16, 128, 128);
    EXPECT_TRUE(Theora::regionFits(p.planes, {0, 0, 16, 16}));
    EXPECT_FALSE(Theora::regionFits(p.planes, {2, 0, 16, 16}));
    EXPECT_FALSE(Theora::regionFits(p.planes, {0, 0, 0, 16}));
    EXPECT_FALSE(Theora::regionFits(p.planes, {-2, 0, 8, 8}));
    p.planes.cWidth = 4;   // chroma narrower than the luma needs
    EXPECT_FALSE(Theora::regionFits(p.planes, {0, 0, 16, 16}));
}

// The queue hands a slot to the consumer only once it is ready and due, and
// the decoder gets it back only after release.
TEST(TheoraFrameQueue, OneSlotHandOver) {
    Theora::FrameQueue q(1, 4, 2);
    float now = 0.0f;
    q.setTimeSource(&now, [](void* t) { return *static_cast<float*>(t); });
    EXPECT_EQ(q.takeReady(), nullptr);   // nothing written yet
    Theora::FrameSlot* s = q.acquireWrite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(q.acquireWrite(), nullptr);
    s->time = 0.5f;
    EXPECT_EQ(q.takeReady(), nullptr);   // not ready
    s->ready = 1;
    EXPECT_EQ(q.takeReady(), nullptr);   // not due
    now = 0.5f;
    EXPECT_EQ(q.takeReady(), s);
    EXPECT_EQ(q.acquireWrite(), nullptr);   // still with the consumer
    q.release(s);
    EXPECT_EQ(q.acquireWrite(), s);
}

// The engine's pictures agree with ffmpeg's decoding of the same file: the
// same count, the same times, and colours within a few levels (the two
// round their fixed-point conversions differently).
TEST(TheoraDecoder, AgreesWithFfmpeg) {
    NEED_FFMPEG();
    struct Case {
        const char* source;
        int width, height;
    } cases[] = {
        {"testsrc=size=64x48:rate=10:duration=1", 64, 48},
        {"testsrc=size=50x30:rate=10:duration=0.5", 50, 30},   // shown size smaller than coded
        {"smptebars=size=98x62:rate=10:duration=0.3", 98, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Bytes clip = makeClip(c.source);
        ASSERT_FALSE(clip.empty());
        const Decoded ours = decodeAll(clip);
        EXPECT_EQ(ours.error, "");
        ASSERT_EQ(ours.width, c.width);
        ASSERT_EQ(ours.height, c.height);
        const std::vector<Bytes> reference = referenceFrames(clip, c.width, c.height);
        const std::vector<double> times = referenceTimes(clip);
        ASSERT_EQ(ours.frames.size(), reference.size());
        ASSERT_EQ(times.size(), reference.size());
        for (size_t k = 0; k < reference.size(); ++k) {
            const Difference d = compare(ours.frames[k], reference[k]);
            EXPECT_LE(d.maxDiff, 6) << "frame " << k;
            EXPECT_GE(d.psnr, 40.0) << "frame " << k;
            EXPECT_NEAR(ours.times[k], times[k], 1e-3) << "frame " << k;
            EXPECT_EQ(ours.frames[k][3], 255);
        }
    }
}

// A Vorbis stream that begins first is skipped; the Theora stream decodes.
TEST(TheoraDecoder, SkipsAnAudioStreamBeforeTheVideo) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("testsrc=size=32x32:rate=10:duration=0.5[v];sine=duration=0.5[a]",
                                "-map '[a]' -map '[v]' -c:a libvorbis", true);
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(readPackets(clip).empty());
    EXPECT_NE(readPackets(clip)[0].data[0], 0x80);   // audio's header comes first
    const Decoded d = decodeAll(clip);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.width, 32);
    EXPECT_EQ(d.frames.size(), 5u);
}

// Damaged header packets give the matching error and no pictures.
TEST(TheoraDecoder, HeaderErrors) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("color=c=gray:size=32x32:rate=10:duration=0.3");
    const std::vector<Packet> packets = readPackets(clip);
    ASSERT_GE(packets.size(), 4u);
    auto only = [&](std::initializer_list<size_t> keep) {
        std::vector<Packet> out;
        for (size_t k : keep)
            out.push_back(packets[k]);
        return out;
    };
    std::vector<Packet> badComment = packets;
    badComment[1].data = {0x81, 'n', 'o', 't', 'h', 'i', 'n', 'g'};
    std::vector<Packet> hugeFrame = packets;
    // Frame 65535 x 65535 macroblocks, picture just as large.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xF0, 0x0F, 0xFF, 0xF0, 0, 0};
    std::copy(std::begin(huge), std::end(huge), hugeFrame[0].data.begin() + 10);
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"third header missing", writePackets(only({0, 1})), "Unexpected EOF."},
        {"second header not Theora", writePackets(badComment), "Invalid Theora stream."},
        {"absurd frame size", writePackets(hugeFrame), "Invalid Theora stream."},
        {"no stream at all", Bytes(100, 'x'), "No Theora stream."},
        {"empty file", Bytes(), "No Theora stream."},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeAll(c.file);
        EXPECT_EQ(d.error, c.error) << c.name;
        EXPECT_TRUE(d.frames.empty()) << c.name;
        EXPECT_EQ(d.width, 0) << c.name;
    }
}

// Frames before the first key frame that decodes show blank, not whatever
// libtheora's fresh decoder happens to describe as its picture: after an
// earlier decoder in the process has gone, that was often its freed planes.
TEST(TheoraDecoder, NoPictureBeforeTheFirstKeyFrame) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("testsrc=size=48x32:rate=10:duration=0.6", "-q:v 8 -g 3");
    const std::vector<Packet> packets = readPackets(clip);
    ASSERT_EQ(packets.size(), 9u);
    ASSERT_EQ(packets[6].data[0] & 0x40, 0);   // frame 3 is a key frame
    std::vector<Packet> reserved = packets, empty = packets;
    reserved[3].data[1] = uint8_t((reserved[3].data[1] & 0x0F) | 0x70);   // bits that must be zero
    empty[3].data.clear();
    const Bytes black = [] {
        Bytes b(48 * 32 * 4, 0);
        for (size_t i = 3; i < b.size(); i += 4)
            b[i] = 0xFF;
        return b;
    }();
    for (const auto& damaged : {reserved, empty}) {
        const Decoded good = decodeAll(clip);   // leaves a freed decoder behind
        ASSERT_EQ(good.frames.size(), 6u);
        const Decoded d = decodeAll(writePackets(damaged));
        ASSERT_EQ(d.frames.size(), 6u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(d.frames[k], black) << k;
        for (size_t k = 3; k < 6; ++k)
            EXPECT_EQ(d.frames[k], good.frames[k]) << k;
    }
}

// With loop off the decoder finishes at the end of the data; with loop on it
// starts over and the times go on rising.
TEST(TheoraDecoder, Looping) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("color=c=red:size=64x64:rate=10:d=0.5[bg];testsrc=size=16x16:rate=10:d=0.5[t];"
                                "[bg][t]overlay=0:0:shortest=1,format=yuv420p", "-q:v 8", true);
    const Decoded once = decodeAll(clip);
    ASSERT_EQ(once.frames.size(), 5u);
    const Decoded looped = decodeAll(clip, false, true, 23);
    ASSERT_EQ(looped.frames.size(), 23u);
    for (size_t k = 0; k < looped.frames.size(); ++k) {
        EXPECT_EQ(looped.frames[k], once.frames[k % 5]) << k;
        EXPECT_NEAR(looped.times[k], 0.1 * double(k), 1e-3) << k;
    }
}

// An alpha video of picture width 2W gives W-wide pictures whose alpha is
// the right half: opaque where it is white, transparent where black.
TEST(TheoraDecoder, AlphaInTheRightHalf) {
    NEED_FFMPEG();
    const Bytes clip = makeClip(
        "color=c=red:size=32x32:d=0.2[l];color=c=white:size=16x32:d=0.2[w];color=c=black:size=16x32:d=0.2[b];"
        "[w][b]hstack[r];[l][r]hstack,format=yuv420p",
        "-q:v 10", true);
    ASSERT_FALSE(clip.empty());
    const Decoded d = decodeAll(clip, true);
    ASSERT_EQ(d.width, 32);
    ASSERT_FALSE(d.frames.empty());
    const Bytes& f = d.frames[0];
    auto at = [&](int x, int y) { return &f[size_t(y * 32 + x) * 4]; };
    EXPECT_GE(at(4, 10)[3], 250);   // white counterpart
    EXPECT_LE(at(28, 10)[3], 5);    // black counterpart
    EXPECT_GE(at(4, 10)[2], 240);   // the colour half is red
    EXPECT_LE(at(4, 10)[1], 15);
}

// Frames fall due by the decoder's clock; the first is due at once, the
// next not before its time, and a paused clock holds it back.
TEST(TheoraDecoder, FramesWaitForTheirTime) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("testsrc=size=32x32:rate=5:duration=0.6");
    Theora::Decoder decoder("clip", new Theora::MemoryDataStream(clip.data(), clip.size()));
    Theora::FrameQueue frames(1, decoder.outputWidth(), decoder.outputHeight());
    decoder.frames = &frames;
    decoder.start();
    decoder.step();
    Theora::FrameSlot* first = frames.takeReady();
    ASSERT_NE(first, nullptr);
    decoder.step();   // the slot is still taken: nothing decoded
    EXPECT_EQ(frames.takeReady(), nullptr);
    frames.release(first);
    decoder.pauseClock(Theora::Decoder::PauseApp, true);
    decoder.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(frames.takeReady(), nullptr);   // due at 0.2 s of playing time
    decoder.pauseClock(Theora::Decoder::PauseApp, false);
    EXPECT_EQ(frames.takeReady(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(220));
    Theora::FrameSlot* second = frames.takeReady();
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->time, 0.2f);
}

// Damaged files end cleanly: truncated anywhere, or with random bytes after
// valid headers, looping or not, the decoder never hangs and never makes
// more frames than the file holds.
TEST(TheoraDecoder, DamagedFilesFinish) {
    NEED_FFMPEG();
    const Bytes clip = makeClip("testsrc=size=48x32:rate=10:duration=0.5");
    ASSERT_FALSE(clip.empty());
    std::vector<Packet> packets = readPackets(clip);
    packets.resize(3);
    Bytes junk = writePackets(packets);
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i)
        junk.push_back(uint8_t(random()));
    for (bool loop : {false, true}) {
        for (size_t cut = 0; cut < clip.size(); cut += clip.size() / 13 + 1) {
            const Bytes part(clip.begin(), clip.begin() + std::ptrdiff_t(cut));
            const size_t made = decodeAll(part, false, loop, 200).frames.size();
            if (!loop) {   // looping plays what is there again and again
                EXPECT_LE(made, 5u) << cut;
            }
        }
        const Decoded d = decodeAll(junk, false, loop, 200);
        EXPECT_EQ(d.error, "");
        EXPECT_LT(d.frames.size(), 200u);
    }
}
