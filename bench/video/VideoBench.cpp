// Theora decoding with colour conversion, in frames per second, against
// ffmpeg's libavcodec decoder (one thread, converting to BGRA with
// libswscale) on the same 1280 x 720 clip; and the table-driven block
// conversion alone against a plain floating-point conversion per pixel.
// The clip is made by ffmpeg from its testsrc2 pattern when the run starts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/TheoraDecoder.h"
#include "layers/theora/YuvConvert.h"
#include "platform/Host.h"

namespace fs = std::filesystem;

namespace {

// The clip command asks for the same size, and the BGRA buffer of the libavcodec run is sized from
// these values.
constexpr int kWidth = 1280, kHeight = 720;

// A running game keeps freed heap memory mapped between frames (set when
// its display opens): a frame buffer made again is not faulted in page by
// page. Both decoders here run under that setting.
const bool g_heapAsInGame = (platform::keepFrameScratchMemory(), true);

struct Clip {
    // The process id keeps two runs at once from writing the same file.
    fs::path path = fs::temp_directory_path() / ("ph_bench_video_" + std::to_string(getpid()) + ".ogv");
    std::vector<uint8_t> bytes;
    Clip() {
        // 2 seconds at 25 frames per second gives 50 frames per decoding pass; stdin from
        // /dev/null keeps ffmpeg from reading the terminal.
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:"
                                    "duration=2 -c:v libtheora -q:v 7 '" + path.string() + "' </dev/null";
        // When ffmpeg fails, bytes stays empty, and each decoding benchmark checks that and skips.
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    ~Clip() { fs::remove(path); }
};

// A function-local static: the clip is made on first use, once, and both decoders share it; it is
// removed when the program exits.
const Clip& clip() {
    static const Clip c;
    return c;
}

// state.range(0): 1 converts every frame, 0 leaves the pictures in Y'CbCr
// (the codec's share of the time).
void engineDecode(benchmark::State& state) {
    const Clip& c = clip();
    if (c.bytes.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // The decoder is built anew each iteration, so opening and reading the headers count in
        // the timing; the clip is read from memory.
        Theora::Decoder decoder("bench.ogv", new Theora::MemoryDataStream(c.bytes.data(), c.bytes.size()));
        decoder.setFlag(Theora::Decoder::SkipConversion, state.range(0) == 0);
        // One slot only, and it is released after each frame so the next decodeFrame has it again.
        Theora::FrameQueue queue(1, decoder.outputWidth(), decoder.outputHeight());
        decoder.frames = &queue;
        decoder.start();
        while (decoder.decodeFrame()) {
            benchmark::DoNotOptimize(queue.slot(0).pixels[0]);
            queue.release(&queue.slot(0));
            ++frames;
        }
    }
    // Frames are summed over all iterations, and kIsRate divides by the total time: 3 passes of 50
    // frames in 1.2 s give 125 frames/s.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
// Runs twice: with conversion (1) and without (0).
BENCHMARK(engineDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void libavcodecDecode(benchmark::State& state) {
    const Clip& c = clip();
    if (c.bytes.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    int64_t frames = 0;
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        // Opened from the file on every iteration, so demuxing from disk is part of the timing
        // here.
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, c.path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("libavformat cannot open the clip");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        // One thread, to match the engine's decoder.
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        SwsContext* sws = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                // The cached context is rebuilt only when the frame parameters change, so setup
                // happens once per pass; source and target sizes are equal, so no scaling takes
                // place.
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* planes[1] = {bgra.data()};
                const int strides[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                benchmark::DoNotOptimize(bgra[0]);
                ++frames;
            }
        };
        // Packets of other streams are skipped; every packet is unreferenced so the next read can
        // reuse it.
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) == 0)
                drain();
            av_packet_unref(packet);
        }
        // The null packet signals end of stream, letting drain collect the frames still held in
        // the decoder.
        avcodec_send_packet(context, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(sws);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(libavcodecDecode)->Unit(benchmark::kMillisecond);

struct RandomPicture {
    std::vector<uint8_t> y, cb, cr;
    std::vector<uint32_t> out;
    Theora::Planes planes;
    // 4:2:0 sizes: 921600 luma samples and 230400 for each chroma plane; the fixed seed gives the
    // same picture on every run.
    RandomPicture() : y(size_t(kWidth) * kHeight), cb(y.size() / 4), cr(y.size() / 4), out(y.size()) {
        std::mt19937 random(1);
        for (auto* plane : {&y, &cb, &cr})
            for (uint8_t& v : *plane)
                v = uint8_t(random());
        planes = {y.data(), cb.data(), cr.data(), kWidth, kHeight, kWidth, kWidth / 2, kHeight / 2, kWidth / 2};
    }
};

void convertBlocks(benchmark::State& state) {
    RandomPicture p;
    for (auto _ : state) {
        Theora::convertBlocks(p.planes, {0, 0, kWidth, kHeight}, false, p.out.data(), kWidth);
        benchmark::DoNotOptimize(p.out[0]);
    }
    // Each iteration converts one whole frame, so iterations per second are frames per second.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(convertBlocks)->Unit(benchmark::kMicrosecond);

// The textbook form: floating-point coefficients, each pixel on its own.
void convertFloatPerPixel(benchmark::State& state) {
    RandomPicture p;
    // Rounds by adding 0.5 and truncating: 254.6 gives 255, and -3 gives 0.
    auto clamp = [](float v) { return uint32_t(std::min(255.0f, std::max(0.0f, v + 0.5f))); };
    for (auto _ : state) {
        for (int i = 0; i < kHeight; ++i)
            for (int j = 0; j < kWidth; ++j) {
                const float y = 1.164f * (float(p.y[size_t(i * kWidth + j)]) - 16.0f);
                // One chroma sample serves a 2 x 2 block: pixel (3, 5) reads index 1 * 640 + 2 =
                // 642.
                const size_t c = size_t((i / 2) * (kWidth / 2) + j / 2);
                const float cb = float(p.cb[c]) - 128.0f, cr = float(p.cr[c]) - 128.0f;
                // Blue sits in the low byte, then green, red and an opaque alpha of 0xFF in the
                // top byte.
                p.out[size_t(i * kWidth + j)] = clamp(y + 2.018f * cb) | clamp(y - 0.391f * cb - 0.813f * cr) << 8 |
                                                clamp(y + 1.596f * cr) << 16 | 0xFF000000u;
            }
        benchmark::DoNotOptimize(p.out[0]);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(convertFloatPerPixel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
