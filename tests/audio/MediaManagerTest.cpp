// The media manager on OpenAL Soft's real mixer: the device writes its mix
// to a WAV file (the "wave" output), and the tests read back what a player
// would have heard. Sounds are made at test time and served by the VFS.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "MissingPart.h"
#include "OggTone.h"
#include "audio/AudioCVars.h"
#include "audio/MediaManager.h"
#include "script/LuaEval.h"
#include "vfs/VFS.h"

#include <ogg/ogg.h>

namespace fs = std::filesystem;

namespace {

using luatest::run;
using luatest::text;

const fs::path& workDir() {
    static const fs::path dir = fs::temp_directory_path() / ("ph_audio_" + std::to_string(getpid()));
    return dir;
}

fs::path mixFile() { return workDir() / "mix.wav"; }

// Before anything opens a device: OpenAL Soft reads its configuration once.
const bool g_waveOutput = [] {
    fs::create_directories(workDir() / "sounds");
    std::ofstream(workDir() / "alsoft.conf") << "[general]\nchannels = stereo\nsample-type = int16\n"
                                                "frequency = 44100\ndither = false\n[wave]\nfile = "
                                             << mixFile().string() << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", (workDir() / "alsoft.conf").c_str(), 1);
    return true;
}();

// A valid file whose identification header claims other channels or
// another sample rate (the page checksum made right again).
std::vector<uint8_t> withHeader(std::vector<uint8_t> file, uint8_t channels, uint32_t rate) {
    const size_t headerLength = 27 + size_t(file[26]);
    size_t bodyLength = 0;
    for (size_t i = 27; i < headerLength; ++i)
        bodyLength += file[i];
    uint8_t* packet = file.data() + headerLength;   // "\x01vorbis", version, channels, rate
    packet[11] = channels;
    for (int i = 0; i < 4; ++i)
        packet[12 + i] = uint8_t(rate >> (8 * i));
    ogg_page page{file.data(), long(headerLength), packet, long(bodyLength)};
    ogg_page_checksum_set(&page);
    return file;
}

void writeSound(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(workDir() / "sounds" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_waveOutput);
        VFS::registerArchiveTypes();
    }
    void TearDown() override {
        delete MediaManager::instance();
        VFS::shutdown();
    }
    // Mounts what writeSound wrote and opens the device.
    MediaManager& open() {
        VFS::shutdown();
        VFS::registerArchiveTypes();
        VFS::mount("filesystem", (workDir() / "sounds").c_str());
        delete MediaManager::instance();
        auto* m = new MediaManager;
        if (!m->available())
            ADD_FAILURE() << "no OpenAL device with the wave output";
        return *m;
    }
    // Updates every 10 ms while `busy` says so (at most `limit` seconds).
    template <class Busy> void play(MediaManager& m, Busy busy, double limit = 6) {
        const auto start = std::chrono::steady_clock::now();
        while (busy() && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limit)) {
            m.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Closes the device, which completes the WAV file, and reads it back.
    oggtone::Wave capture() {
        delete MediaManager::instance();
        return oggtone::readWave(mixFile().string());
    }
    // Plays one static sound to its end and returns the mix.
    oggtone::Wave playOnce(const char* name, float soundVolume = 1, float groupVolume = 1) {
        MediaManager& m = open();
        m.setVolume(groupVolume, m.createGroup());
        m.playSound(name, false, soundVolume);
        MSound* s = m.getSound(name);
        EXPECT_NE(s, nullptr) << name;
        play(m, [&] { return s && s->isPlaying(); });
        return capture();
    }
};

TEST_F(Audio, AToneReachesTheMixAtItsFrequencyForItsLength) {
    writeSound("a440.ogg", oggtone::encode(oggtone::tone(440, 0.6, 0.5f)));
    const oggtone::Wave w = playOnce("a440.ogg");
    ASSERT_GT(w.samples.size(), 0u);
    const oggtone::Extent e = oggtone::extent(w);
    EXPECT_NEAR(e.end - e.start, 0.6, 0.05);
    const double mid = (e.start + e.end) / 2;
    const double at440 = oggtone::strength(w, 440, mid - 0.2, mid + 0.2);
    EXPECT_GT(at440, 0.05);
    EXPECT_LT(oggtone::strength(w, 1000, mid - 0.2, mid + 0.2), at440 / 20);
}

// The applied gain is the sound's volume times its group's.
TEST_F(Audio, SoundAndGroupVolumesScaleTheLevel) {
    writeSound("hum.ogg", oggtone::encode(oggtone::tone(300, 0.5, 0.6f)));
    auto loudness = [](const oggtone::Wave& w) {
        const oggtone::Extent e = oggtone::extent(w, 0.002);
        return oggtone::level(w, e.start + 0.1, e.end - 0.1);
    };
    const double full = loudness(playOnce("hum.ogg"));
    ASSERT_GT(full, 0.05);
    struct {
        float sound, group;
        double ratio;
    } cases[] = {{0.5f, 1, 0.5}, {1, 0.5f, 0.5}, {0.5f, 0.5f, 0.25}, {1, 0.002f, 0}, {1, 1.5f, 1}};
    for (const auto& c : cases) {
        const double got = loudness(playOnce("hum.ogg", c.sound, c.group)) / full;
        EXPECT_NEAR(got, c.ratio, 0.05) << c.sound << " x " << c.group;
    }
}

// A rising ramp shows any gap (a quiet stretch) or repeat (the level falls
// back, or the sound lasts longer than the file).
TEST_F(Audio, AStreamPlaysToItsEndWithoutGapsOrRepeats) {
    writeSound("ramp.ogg", oggtone::encode(oggtone::tone(500, 2.0, 0.1f, 0.9f, 2)));
    MediaManager& m = open();
    m.createGroup();
    m.playSound("ramp.ogg", false, 1, true);
    ASSERT_NE(m.getSound("ramp.ogg"), nullptr);
    EXPECT_EQ(m.getSound("ramp.ogg")->queuedBuffers(), MSound::kStreamBuffers);
    play(m, [&] { return m.getSound("ramp.ogg") != nullptr; });
    EXPECT_EQ(m.soundCount(), 0);   // a stream that played out is removed
    const oggtone::Wave w = capture();
    const oggtone::Extent e = oggtone::extent(w);
    EXPECT_NEAR(e.end - e.start, 2.0, 0.06);
    EXPECT_LT(e.longestGap, 0.02);
    double previous = 0;
    for (int i = 0; i < 8; ++i) {
        const double t = e.start + 0.05 + i * 0.24;
        const double now = oggtone::level(w, t, t + 0.1);
        EXPECT_GT(now, previous) << "at " << t;
        previous = now;
    }
}

// Every OpenAL buffer name a sound made is given back when it goes, also
// for streams shorter than the three buffers of the queue.
TEST_F(Audio, SoundsGiveBackEveryBufferName) {
    struct Case {
        const char* name;
        double seconds;
        bool stream;
    };
    const Case cases[] = {
        {"blip.ogg", 0.05, true},     // less than one buffer
        {"short.ogg", 0.5, true},     // about one buffer
        {"middle.ogg", 1.0, true},    // two buffers
        {"longer.ogg", 3.0, true},    // the whole queue
        {"static.ogg", 0.3, false},
    };
    for (const Case& c : cases)
        writeSound(c.name, oggtone::encode(oggtone::tone(440, c.seconds, 0.3f)));
    MediaManager& m = open();
    m.createGroup();
    for (const Case& c : cases) {
        const long before = MSound::buffersAlive();
        m.playSound(c.name, false, 1, c.stream);
        ASSERT_NE(m.getSound(c.name), nullptr) << c.name;
        EXPECT_GE(MSound::buffersAlive(), before + 1) << c.name;
        EXPECT_LE(MSound::buffersAlive(), before + MSound::kStreamBuffers) << c.name;
        m.stopSound(c.name);
        EXPECT_EQ(m.getSound(c.name), nullptr) << c.name;
        EXPECT_EQ(MSound::buffersAlive(), before) << c.name;
    }
}

TEST_F(Audio, LoopingSoundsPlayOnFromTheirStart) {
    writeSound("loop.ogg", oggtone::encode(oggtone::tone(400, 0.45, 0.5f, 0.5f, 2)));
    for (bool stream : {false, true}) {
        MediaManager& m = open();
        m.createGroup();
        m.playSound("loop.ogg", true, 1, stream);
        const auto start = std::chrono::steady_clock::now();
        play(m, [&] { return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1400); });
        EXPECT_TRUE(m.getSound("loop.ogg")->isPlaying()) << stream;
        m.stopSound("loop.ogg");
        const oggtone::Wave w = capture();
        const oggtone::Extent e = oggtone::extent(w);
        EXPECT_GT(e.end - e.start, 1.2) << stream;
        EXPECT_LT(e.longestGap, 0.03) << stream;
    }
}

TEST_F(Audio, AStoppedSoundGoesSilent) {
    writeSound("long.ogg", oggtone::encode(oggtone::tone(350, 3.0, 0.5f)));
    MediaManager& m = open();
    m.createGroup();
    m.playSound("long.ogg", false, 1, true);
    const auto start = std::chrono::steady_clock::now();
    play(m, [&] { return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400); });
    m.stopSound("long.ogg");
    EXPECT_EQ(m.getSound("long.ogg"), nullptr);
    play(m, [&] { return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900); });
    const oggtone::Extent e = oggtone::extent(capture());
    EXPECT_LT(e.end - e.start, 0.7);
}

TEST_F(Audio, TheEndCallbackGetsTheSoundsName) {
    writeSound("ding.ogg", oggtone::encode(oggtone::tone(880, 0.2, 0.5f)));
    ASSERT_TRUE(script::init());
    MediaManager& m = open();
    m.createGroup();
    run("ended = {} function on_end(name) ended[#ended + 1] = name; media_mgr():stopSound(name) end");
    run("media_mgr():playSound('ding.ogg', false, 1, false, 0, 'on_end')");
    play(m, [&] { return text("#ended") == "0"; });
    m.update();
    m.update();
    EXPECT_EQ(text("table.concat(ended, ',')"), "ding.ogg");
    EXPECT_EQ(m.soundCount(), 0);
    script::shutdown();
}

TEST_F(Audio, ManagerRules) {
    writeSound("click.ogg", oggtone::encode(oggtone::tone(600, 0.3, 0.3f)));
    writeSound("a.og", oggtone::encode(oggtone::tone(600, 0.3, 0.3f)));
    MediaManager& m = open();
    const long alErrorsBefore = alErrorCount();
    EXPECT_EQ(m.createGroup(), 0);
    EXPECT_EQ(m.createGroup(), 1);
    m.playSound("click.ogg");
    m.playSound("click.ogg");   // restarts the first instead of adding one
    EXPECT_EQ(m.soundCount(), 1);
    EXPECT_EQ(m.getSound("click.ogg")->pureName(), "click");
    m.playSound("a.og");        // four characters or fewer: never plays
    EXPECT_EQ(m.soundCount(), 1);
    m.setVolume(0.002f, 1);
    EXPECT_EQ(m.getVolume(1), 0.0f);
    m.setVolume(1.5f, 1);
    EXPECT_EQ(m.getVolume(1), 1.0f);
    m.setVolume(0.5f, 7);       // no such group
    EXPECT_EQ(m.getVolume(7), 1.0f);
    m.playSound("other.ogg");   // missing: dropped
    EXPECT_EQ(m.soundCount(), 1);
    cvars::d_noSound->value.b = true;
    m.playSound("click2.ogg");
    cvars::d_noSound->value.b = false;
    EXPECT_EQ(m.soundCount(), 1);
    m.beginItr(0);
    EXPECT_EQ(m.getNext(), m.soundAt(0));
    EXPECT_EQ(m.getNext(), nullptr);
    m.pauseAll(true);
    EXPECT_TRUE(m.soundAt(0)->isPaused());
    m.pauseAll(false);
    EXPECT_TRUE(m.soundAt(0)->isPlaying());
    m.pauseAll(true);
    m.removeStoppedBuffers();   // paused counts as not playing
    EXPECT_EQ(m.soundCount(), 0);
    // None of that is an OpenAL error; a real one is counted once.
    EXPECT_EQ(alErrorCount(), alErrorsBefore);
    alSourcePlay(0xdead);
    EXPECT_TRUE(takeAlError());
    EXPECT_FALSE(takeAlError());
    EXPECT_EQ(alErrorCount(), alErrorsBefore + 1);
}

// Damaged or foreign files never crash, hang or play noise: the sound is
// dropped and the game goes on.
TEST_F(Audio, BadFilesAreDropped) {
    const std::vector<uint8_t> good = oggtone::encode(oggtone::tone(440, 1.0, 0.5f));
    std::vector<uint8_t> garbage(4000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 7919 % 251);
    std::vector<uint8_t> fakeOgg = garbage;
    std::copy_n("OggS", 4, fakeOgg.begin());
    writeSound("truncated.ogg", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
    writeSound("headeronly.ogg", std::vector<uint8_t>(good.begin(), good.begin() + 200));
    writeSound("garbage.ogg", garbage);
    writeSound("fakeogg.ogg", fakeOgg);
    writeSound("empty.ogg", {});
    writeSound("six.ogg", withHeader(good, 6, 44100));
    writeSound("fastrate.ogg", withHeader(good, 1, 0x7FFFFFFF));
    MediaManager& m = open();
    m.createGroup();
    for (bool stream : {false, true}) {
        for (const char* name : {"headeronly.ogg", "garbage.ogg", "fakeogg.ogg", "empty.ogg", "six.ogg",
                                 "fastrate.ogg", "missing.ogg"}) {
            m.playSound(name, false, 1, stream);
            EXPECT_EQ(m.getSound(name), nullptr) << name << (stream ? " streamed" : "");
        }
        m.playSound("truncated.ogg", true, 1, stream);   // plays what there is, looping
    }
    const auto start = std::chrono::steady_clock::now();
    play(m, [&] { return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1200); });
    EXPECT_LE(m.soundCount(), 1);
}

}  // namespace
