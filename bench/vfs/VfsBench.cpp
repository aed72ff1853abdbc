// VFS costs next to what the host alone costs for the same work:
//   mounting a tree of several thousand files   vs  walking it with readdir/stat
//   looking names up in the file table          vs  stat() of the host path
//   reading a large stored package entry,
//   a large compressed one and a loose file     vs  read(2) of the same bytes
// Every read touches all bytes (a checksum), so mapped and copied data are
// compared on equal terms.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vfs/ArchiveFS.h"
#include "vfs/VFS.h"

namespace {

constexpr int kDirs = 40;
constexpr int kFilesPerDir = 100;   // 4000 files
constexpr size_t kLargeSize = 32u << 20;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string noise(size_t size) {
    std::string out(size, '\0');
    uint32_t seed = 99;
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return out;
}

std::string prose(size_t size) {
    static const char kWords[] = "function update_frame(dt) layer_mgr:update(dt) end -- ";
    std::string out;
    out.reserve(size);
    for (size_t i = 0; out.size() < size; ++i)
        out += kWords[(i * 7) % (sizeof kWords - 1)];
    return out;
}

uint64_t checksum(const char* bytes, size_t size) {
    uint64_t sum = 0;
    size_t words = size / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        memcpy(&w, bytes + i * 8, 8);
        sum += w;
    }
    for (size_t i = words * 8; i < size; ++i)
        sum += uint8_t(bytes[i]);
    return sum;
}

// The fixture: built once, removed at exit.
struct Fixture {
    std::string root, tree, pak, storedFile, compressedFile;
    std::vector<std::string> names, hostPaths;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "phbench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        tree = root + "/tree";
        for (int d = 0; d < kDirs; ++d) {
            std::string dir = tree + "/dir" + std::to_string(d);
            std::filesystem::create_directories(dir);
            for (int f = 0; f < kFilesPerDir; ++f) {
                std::string name = "file" + std::to_string(d) + "_" + std::to_string(f) + ".lua";
                writeFile(dir + "/" + name, "-- " + name + "\n");
                names.push_back(name);
                hostPaths.push_back(dir + "/" + name);
            }
        }
        storedFile = root + "/stored.ogg";
        compressedFile = root + "/compressed.lua";
        writeFile(storedFile, noise(kLargeSize));
        writeFile(compressedFile, prose(kLargeSize));
        buildPackage();
    }
    ~Fixture() {
        VFS::shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void buildPackage() {
        VFS::registerArchiveTypes();
        auto list = std::make_unique<VFS::FileList>();
        for (const std::string& path : {storedFile, compressedFile})
            list->files[list->count++] = VFS::FileFS::create(path.c_str(), uint32_t(kLargeSize));
        std::string built = root + "/built.pak";
        VFS::buildPackage("sma2", built.c_str(), *list, nullptr, nullptr);
        for (uint32_t i = 0; i < list->count; ++i)
            list->files[i]->release();
        // The page cache keeps the shape of how a file was written (built
        // through small mapped views vs. one large write), and that shape
        // changes the cost of mapping it later. Every file of the fixture is
        // therefore written the same way, with one large write.
        std::ifstream in(built, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pak = root + "/data.pak";
        writeFile(pak, bytes);
    }

    void mountAll() {
        VFS::shutdown();
        VFS::registerArchiveTypes();
        VFS::setVariantTags("");
        VFS::mount("sma2", pak.c_str());
        VFS::mountTree(tree.c_str());
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_MountTree(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        VFS::shutdown();
        VFS::registerArchiveTypes();
        VFS::mountTree(f.tree.c_str());
        benchmark::DoNotOptimize(VFS::fileCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.names.size()));
}
BENCHMARK(BM_MountTree)->Unit(benchmark::kMillisecond);

// What the host alone costs to list the same tree.
void walk(const std::string& dir, size_t& files) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st{};
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            walk(path, files);
        else
            ++files;
    }
    closedir(d);
}

void BM_MountTree_BaselineWalk(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        size_t files = 0;
        walk(f.tree, files);
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.names.size()));
}
BENCHMARK(BM_MountTree_BaselineWalk)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state) {
    Fixture& f = fixture();
    f.mountAll();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VFS::find(f.names[i].c_str()));
        i = (i + 997) % f.names.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Find);

void BM_Find_BaselineStat(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        struct stat st{};
        benchmark::DoNotOptimize(stat(f.hostPaths[i].c_str(), &st));
        i = (i + 997) % f.hostPaths.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Find_BaselineStat);

// One full read of a record: map or inflate, touch every byte, close.
void readRecord(benchmark::State& state, const char* name) {
    Fixture& f = fixture();
    f.mountAll();
    VFS::File* file = VFS::find(name);
    if (!file) {
        state.SkipWithError("entry missing");
        return;
    }
    for (auto _ : state) {
        const char* bytes = file->data(0, 0);
        benchmark::DoNotOptimize(checksum(bytes, file->size()));
        file->close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->size()));
}

void BM_ReadStoredEntry(benchmark::State& state) { readRecord(state, "stored.ogg"); }
void BM_ReadCompressedEntry(benchmark::State& state) { readRecord(state, "compressed.lua"); }
BENCHMARK(BM_ReadStoredEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompressedEntry)->Unit(benchmark::kMillisecond);

void BM_ReadLooseFile(benchmark::State& state) {
    Fixture& f = fixture();
    VFS::shutdown();
    VFS::registerArchiveTypes();
    VFS::mount("filesystem", f.root.c_str());
    VFS::File* file = VFS::find("stored.ogg");
    for (auto _ : state) {
        const char* bytes = file->data(0, 0);
        benchmark::DoNotOptimize(checksum(bytes, file->size()));
        file->close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->size()));
}
BENCHMARK(BM_ReadLooseFile)->Unit(benchmark::kMillisecond);

// The same bytes with open/read(2)/close into a buffer of their size.
void BM_Read_BaselineRead(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> buffer(kLargeSize);
    for (auto _ : state) {
        int fd = open(f.storedFile.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < buffer.size()) {
            ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        close(fd);
        benchmark::DoNotOptimize(checksum(buffer.data(), done));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLargeSize));
}
BENCHMARK(BM_Read_BaselineRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
