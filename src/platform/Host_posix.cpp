// POSIX implementation of the host services.
#include "platform/Host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// munmap needs the view length, the engine's unmap only has the pointer.
std::mutex viewsMutex;
std::map<void*, size_t>& views() {
    static std::map<void*, size_t> table;
    return table;
}

volatile sig_atomic_t terminationSignal = 0;

void noteTermination(int signal) { terminationSignal = signal; }

}  // namespace

void catchTerminationRequests() {
    struct sigaction action{};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    // One-shot: the default action is back for a second signal, so a
    // shutdown that hangs can still be interrupted.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool terminationRequested() { return terminationSignal != 0; }

uint32_t tickCountMs() { return uint32_t(monotonicNs() / 1000000ull); }
uint64_t perfCounter() { return monotonicNs(); }
uint64_t perfFrequency() { return 1000000000ull; }

void sleepMs(int ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void localClock(int& hours, int& minutes, int& seconds) {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    hours = local.tm_hour;
    minutes = local.tm_min;
    seconds = local.tm_sec;
}

void declareDpiAware() {}

void trimWorkingSet() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepFrameScratchMemory() {
#if defined(__GLIBC__)
    // Up to 64 MiB of free memory at the top of the heap is kept rather than
    // trimmed, blocks below 8 MiB come from the heap rather than from mmap
    // (an mmap block is unmapped again on free), and the heap grows 8 MiB at
    // a time. trimWorkingSet() still hands everything back on request.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TOP_PAD, 8 << 20);
#endif
}

uint64_t residentMemoryBytes() {
    // The second field of statm: resident pages.
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long size = 0, resident = 0;
    bool read = fscanf(statm, "%llu %llu", &size, &resident) == 2;
    fclose(statm);
    return read ? resident * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

namespace {
double cpuSeconds(clockid_t clock) {
    timespec now{};
    return clock_gettime(clock, &now) == 0 ? double(now.tv_sec) + double(now.tv_nsec) * 1e-9 : 0.0;
}
}  // namespace

double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

InstanceLock acquireInstanceLock(const std::string& name) {
    const char* dir = getenv("XDG_RUNTIME_DIR");
    std::string path = (dir && *dir) ? dir : "/tmp";
    path += "/playhead-";
    for (unsigned char c : name)
        path += (isalnum(c) || c == '-' || c == '_' || c == '.') ? char(c) : '_';
    path += ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? InstanceLock::AlreadyHeld : InstanceLock::Failed;
    }
    // The descriptor stays open on purpose: the lock lives as long as the
    // process and the system drops it when the process ends.
    return InstanceLock::Created;
}

std::string hostPath(const std::string& enginePath) {
    std::string out = enginePath;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

FileHandle openFile(const std::string& path, OpenMode mode, int& error) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::Truncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    int fd = open(hostPath(path).c_str(), flags, 0644);
    error = fd < 0 ? errno : 0;
    if (fd >= 0 && mode == OpenMode::Append)
        lseek(fd, 0, SEEK_END);
    return fd < 0 ? kNoFile : fd;
}

void closeFile(FileHandle file) {
    if (file != kNoFile)
        close(file);
}

bool fileSize(FileHandle file, uint64_t& size) {
    struct stat st{};
    if (fstat(file, &st) != 0)
        return false;
    size = uint64_t(st.st_size);
    return true;
}

bool setFileSize(FileHandle file, uint64_t size, int& error) {
    error = ftruncate(file, off_t(size)) == 0 ? 0 : errno;
    return error == 0;
}

long writeFile(FileHandle file, const void* bytes, size_t count, int& error) {
    const char* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return long(done);
        }
        done += size_t(n);
    }
    error = 0;
    return long(done);
}

bool flushFile(FileHandle file) { return fsync(file) == 0; }

int lastError() { return errno; }

size_t mappingGranularity() {
    static const size_t granularity = size_t(sysconf(_SC_PAGESIZE));
    return granularity;
}

void* mapView(FileHandle file, uint64_t offset, size_t length, bool writable) {
    if (length == 0)
        return nullptr;
    int prot = PROT_READ | (writable ? PROT_WRITE : 0);
    void* p = mmap(nullptr, length, prot, MAP_SHARED, file, off_t(offset));
    if (p == MAP_FAILED)
        return nullptr;
    std::lock_guard<std::mutex> guard(viewsMutex);
    views()[p] = length;
    return p;
}

bool unmapView(void* viewStart) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(viewsMutex);
        auto it = views().find(viewStart);
        if (it == views().end())
            return false;
        length = it->second;
        views().erase(it);
    }
    return munmap(viewStart, length) == 0;
}

}  // namespace platform
