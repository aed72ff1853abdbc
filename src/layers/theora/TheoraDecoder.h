// Theora::Decoder: turns an Ogg Theora stream into BGRA pictures stamped
// with the time they are due, through libogg and libtheora's legacy
// theora_* interface. It reads its bytes from a DataStream, parses the three
// header packets (other logical streams, such as Vorbis audio, are skipped),
// and decodes at most one frame per step() into the next free slot of the
// consumer's FrameQueue. Frames fall due by the decoder's own clock, which
// the consumer pauses and resumes.
//
// Only the picture area is delivered: a stream whose shown size is smaller
// than its coded size (sizes that are not multiples of 16, picture offsets)
// yields pictures of the shown size. An alpha video is twice as wide as its
// picture: the right half carries the alpha channel.
//
//   Theora::Decoder decoder("intro.ogv", new Theora::FileDataStreamRV("intro.ogv"));
//   Theora::FrameQueue frames(1, decoder.outputWidth(), decoder.outputHeight());
//   decoder.frames = &frames;
//   decoder.start();
//   each update: decoder.step(); if (FrameSlot* s = frames.takeReady()) { show(s); frames.release(s); }
//
// Instead of stepping it, the consumer may let the decoder work on a thread
// of its own (startThread): it then decodes ahead until the queue is full.
// While that thread runs, the consumer only sets flags, reads the stream
// time and the clock, and takes and releases slots; it stops the thread
// (stopThread, or destruction) before it changes or frees the queue.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Kest.h"
#include "core/Timer.h"

namespace Theora {

class DataStream;
struct Planes;
class FrameQueue;
struct FrameSlot;

class Decoder : public Kest::FlagObject<unsigned> {
public:
    enum : unsigned {
        Finished = 1,         // no more frames: end of data, or stopped by the consumer
        Alpha = 2,            // the right half of each picture is the alpha channel
        Loop = 4,             // at the end of the data, read again from the start
        SkipConversion = 16,  // decode the next frame without converting it
        Paused = 32,          // step does no work
    };
    static constexpr int kMaxFileName = 127;
    // Pictures larger than this on either side are refused as invalid.
    static constexpr int kMaxPictureSide = 4096;

    Decoder(const char* fileName, DataStream* input);   // owns input from now on
    ~Decoder() override;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Flags are shared with the decoding thread, so they change under a lock.
    void setFlag(unsigned mask, bool on) override;
    bool hasFlag(unsigned mask) const;

    int outputWidth() const;    // shown width, halved for an alpha video
    int outputHeight() const;   // shown height
    void start();
    void step();                 // does nothing while the decoding thread runs
    float streamTime();
    bool decodeFrame();          // one frame into a free slot; false when none was made

    // The decoding loop of the thread: a frame whenever a slot is free,
    // otherwise a short sleep, until stopThread.
    int run();
    void startThread();          // after start(); nothing when it runs already
    void stopThread();           // waits for the thread to finish its frame
    bool decodesOnThread() const { return m_thread.joinable(); }
    // Console settings the decoder follows, read on the consumer's thread
    // (step does it too).
    void readSettings();

    // The playing clock stops while any reason holds it (the application is
    // inactive, the consumer holds the picture) and reads the same value
    // until it runs again; a reason given twice counts once.
    enum PauseReason : unsigned { PauseApp = 1, PauseHold = 2 };
    void pauseClock(unsigned reason, bool on);
    bool clockPaused() const { return m_pauseReasons != 0; }
    float clockSeconds();

    const char* fileName() const { return m_fileName; }
    int headerCount() const { return m_headerCount; }
    bool hasError() const { return m_error; }
    const char* errorText() const { return m_errorText; }
    bool isRunning() const { return m_running; }
    // Frames per second from the stream's header (0 without a stream).
    double frameRate() const;

    FrameQueue* frames = nullptr;   // the consumer's queue, set before start()

private:
    struct State;

    void parseHeaders();
    void readMore(size_t n);
    bool submitPages();          // complete pages of the sync buffer into the stream
    bool nextPacket();           // a data packet in the state's packet; false at the end
    bool convertFrame(FrameSlot& slot);   // false when there was no picture to convert
    // The picture rows of [row0, row1) (rows of the coded frame) into the
    // slot: the number of rows written, -1 when the planes do not fit.
    int convertRows(const Planes& planes, FrameSlot& slot, int row0, int row1);
    void convertByStripes();   // ask libtheora for each band of rows as it is done
    void blankFrame(FrameSlot& slot);
    void restartStream();        // the stream came round again (looping)
    void stop();
    void fail(const char* text);
    static float timeSource(void* decoder);

    std::unique_ptr<State> m_state;
    int m_headerCount = 0;
    std::unique_ptr<DataStream> m_input;
    char m_fileName[kMaxFileName + 1] = {};
    bool m_endOfData = false;
    bool m_error = false;
    const char* m_errorText = "";
    bool m_running = false;
    mutable std::mutex m_flagLock;
    std::thread m_thread;
    std::atomic<bool> m_threadRun{false};
    std::atomic<bool> m_blockConversion{true};
    bool m_decoderReady = false;   // theora_decode_init succeeded
    bool m_sawData = false;        // a data packet went in since the last (re)start
    bool m_havePicture = false;    // a key frame was decoded since the last (re)start
    std::atomic<float> m_frameTime{0.0f};
    double m_loopOffset = 0.0;     // playing time of the passes before this one
    Timer m_clock;
    unsigned m_pauseReasons = 0;
    float m_heldSeconds = 0.0f;    // the clock's value while it is paused
};

}  // namespace Theora
