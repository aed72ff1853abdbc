// The media manager's decoding against libvorbisfile decoding the same
// bytes bare, and the per-frame update with 32 playing sounds. Runs on
// OpenAL Soft's null output; the sounds are made with oggsynth.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/MSound.h"
#include "audio/MediaManager.h"
#include "oggsynth/Synth.h"
#include "vfs/VFS.h"

namespace fs = std::filesystem;

namespace {

// Ten seconds of stereo, mounted from a scratch folder with 32 short loops.
struct Sounds {
    fs::path dir = fs::temp_directory_path() / ("ph_bench_audio_" + std::to_string(getpid()));
    std::vector<uint8_t> longFile;

    Sounds() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        fs::create_directories(dir);
        longFile = oggsynth::encode(oggsynth::tone(440, 10.0, 0.5f, 0.5f, 2));
        write("long.ogg", longFile);
        const std::vector<uint8_t> loop = oggsynth::encode(oggsynth::tone(300, 0.5, 0.3f, 0.3f, 2));
        for (int i = 0; i < 32; ++i)
            write("loop" + std::to_string(i) + ".ogg", loop);
        VFS::registerArchiveTypes();
        VFS::mount("filesystem", dir.c_str());
        new MediaManager;
    }
    ~Sounds() {
        delete MediaManager::instance();
        VFS::shutdown();
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
};

Sounds& sounds() {
    static Sounds s;
    return s;
}

// The whole file decoded into one buffer through the manager's loader.
void BM_ManagerDecode(benchmark::State& state) {
    sounds();
    for (auto _ : state) {
        MSound sound("long.ogg", false, 1.0f, false);
        benchmark::DoNotOptimize(sound.isOpen());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 10 * 44100 * 4);
}
BENCHMARK(BM_ManagerDecode)->Unit(benchmark::kMillisecond);

// The same bytes decoded bare with libvorbisfile.
void BM_BareDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = sounds().longFile;
    std::vector<char> pcm(10 * 44100 * 4 + 65536);
    for (auto _ : state) {
        oggsynth::MemorySource source{&bytes};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, oggsynth::memoryCallbacks()) != 0) {
            state.SkipWithError("cannot open");
            return;
        }
        size_t got = 0;
        int section = 0;
        long n = 0;
        while (got < pcm.size() && (n = ov_read(&vf, pcm.data() + got, int(pcm.size() - got), 0, 2, 1, &section)) > 0)
            got += size_t(n);
        ov_clear(&vf);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 10 * 44100 * 4);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);

// One frame's update with 32 looping streams playing.
void BM_UpdateWith32Streams(benchmark::State& state) {
    sounds();
    MediaManager& m = *MediaManager::instance();
    m.createGroup();
    for (int i = 0; i < 32; ++i)
        m.playSound(("loop" + std::to_string(i) + ".ogg").c_str(), true, 1.0f, true);
    state.counters["sounds"] = m.soundCount();
    for (auto _ : state)
        m.update();
    for (int i = 0; i < 32; ++i)
        m.stopSound(("loop" + std::to_string(i) + ".ogg").c_str());
}
BENCHMARK(BM_UpdateWith32Streams)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
