// Windows implementation of the host services.
#include "platform/Host.h"

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <malloc.h>

#include "platform/WideText_windows.h"

namespace platform {

// Called once during static initialization below, so it runs before main.
void installDelayLoadFallback();   // DelayLoad_windows.cpp

namespace {

// Before main(): the engine's first call into a delay-loaded library comes
// later.
[[maybe_unused]] const bool delayLoadFallbackInstalled = (installDelayLoadFallback(), true);

// FileHandle holds the HANDLE's bits as an intptr_t, and kNoFile (-1) has the same bits as
// INVALID_HANDLE_VALUE.
HANDLE asHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

double fileTimeSeconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // FILETIME counts 100-nanosecond units in two 32-bit halves, so 25,000,000 units give 2.5
    // seconds.
    return double(value.QuadPart) * 1e-7;   // 100-nanosecond units
}

// The mutex of the single-instance test, held until exit.
HANDLE instanceMutex = nullptr;

// Used both by a repeated acquireInstanceLock and by the atexit hook. Clearing the handle stops a
// second call from closing it twice.
void releaseInstanceMutex() {
    if (instanceMutex) {
        ReleaseMutex(instanceMutex);
        CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
}

// Counts console requests. Only the first one is handled here; later ones fall through to the
// default.
volatile LONG terminationCount = 0;

// Ctrl+C, Ctrl+Break and closing the console ask for the ordinary shutdown
// once; the second request gets the system's default, which ends the
// process.
BOOL WINAPI noteTermination(DWORD event) {
    // Returning FALSE for any other event passes it on to the next handler.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // TRUE on the first request only marks the shutdown. From the second request on, FALSE lets
    // the system's default handler end the process.
    return InterlockedIncrement(&terminationCount) == 1 ? TRUE : FALSE;
}

}  // namespace

void catchTerminationRequests() { SetConsoleCtrlHandler(noteTermination, TRUE); }
// Read by the frame loop. The handler writes it only through InterlockedIncrement.
bool terminationRequested() { return terminationCount != 0; }

// The 64-bit count is cut to 32 bits, so it wraps after about 49.7 days.
uint32_t tickCountMs() { return uint32_t(GetTickCount64()); }

uint64_t perfCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart);
}

uint64_t perfFrequency() {
    LARGE_INTEGER frequency;
    // Falls back to 1 so that a caller dividing by the frequency never divides by zero.
    return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? uint64_t(frequency.QuadPart) : 1;
}

// Sleep(0) gives up the rest of the time slice, which is how ms <= 0 yields.
void sleepMs(int ms) { Sleep(ms > 0 ? DWORD(ms) : 0); }

void localClock(int& hours, int& minutes, int& seconds) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    hours = now.wHour;
    minutes = now.wMinute;
    seconds = now.wSecond;
}

void declareDpiAware() { SetProcessDPIAware(); }

void trimWorkingSet() {
    _heapmin();
    // After _heapmin releases free heap memory, the sizes (-1, -1) ask the system to take as many
    // pages as it can out of the working set.
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}

void keepFrameScratchMemory() {}

uint64_t residentMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // The working set stands for resident memory. The result is 0 when the query fails.
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

double processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0.0;
    return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}

double threadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;
    return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}

InstanceLock acquireInstanceLock(const std::string& name) {
    // TRUE asks for ownership, so the process that creates the mutex holds it at once.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, wideFromEngine(name).c_str());
    if (!mutex)
        return GetLastError() == ERROR_ACCESS_DENIED ? InstanceLock::AlreadyHeld : InstanceLock::Failed;
    // CreateMutexW also succeeds for an existing mutex, but without ownership, and reports that
    // through ERROR_ALREADY_EXISTS.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);   // not ours: never released by this process
        return InstanceLock::AlreadyHeld;
    }
    releaseInstanceMutex();   // a second lock in one process replaces the first
    instanceMutex = mutex;
    // The exit hook is registered once, however many locks are taken.
    static bool releaseAtExit = false;
    if (!releaseAtExit) {
        atexit(releaseInstanceMutex);
        releaseAtExit = true;
    }
    return InstanceLock::Created;
}

// Engine paths already use '\', so only '/' needs turning.
std::string hostPath(const std::string& enginePath) {
    std::string out = enginePath;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

FileHandle openFile(const std::string& path, OpenMode mode, int& error) {
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
    switch (mode) {
    case OpenMode::Read: break;
    case OpenMode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    case OpenMode::Create: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    // OPEN_ALWAYS creates a missing file. The file pointer moves to the end below.
    case OpenMode::Append: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    case OpenMode::Truncate: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    }
    // Shared for deletion too, so that a file can be replaced or removed
    // while it is open, as on POSIX hosts.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = int(GetLastError());
        return kNoFile;
    }
    error = 0;
    if (mode == OpenMode::Append)
        SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);
    return reinterpret_cast<FileHandle>(file);
}

void closeFile(FileHandle file) {
    if (file != kNoFile)
        CloseHandle(asHandle(file));
}

bool fileSize(FileHandle file, uint64_t& size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(asHandle(file), &length))
        return false;
    size = uint64_t(length.QuadPart);
    return true;
}

// Like ftruncate: the file position stays where it was.
bool setFileSize(FileHandle file, uint64_t size, int& error) {
    LARGE_INTEGER position{}, target{};
    target.QuadPart = LONGLONG(size);
    // Saves the current position, moves to size and cuts the file there. A failing step skips the
    // steps after it.
    const bool ok = SetFilePointerEx(asHandle(file), LARGE_INTEGER{}, &position, FILE_CURRENT) &&
                    SetFilePointerEx(asHandle(file), target, nullptr, FILE_BEGIN) &&
                    SetEndOfFile(asHandle(file));
    error = ok ? 0 : int(GetLastError());
    SetFilePointerEx(asHandle(file), position, nullptr, FILE_BEGIN);
    return ok;
}

long writeFile(FileHandle file, const void* bytes, size_t count, int& error) {
    const char* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        // WriteFile takes a DWORD count, so large buffers go out in 1 GiB pieces. For example, a
        // 3.5 GiB write takes four calls.
        const DWORD chunk = DWORD(count - done > (1u << 30) ? (1u << 30) : count - done);
        DWORD written = 0;
        if (!WriteFile(asHandle(file), p + done, chunk, &written, nullptr)) {
            error = int(GetLastError());
            return long(done);
        }
        // written may be less than chunk, and the loop continues from where it stopped.
        done += written;
    }
    error = 0;
    return long(done);
}

bool flushFile(FileHandle file) { return FlushFileBuffers(asHandle(file)) != 0; }

int lastError() { return int(GetLastError()); }

// View offsets must be multiples of the allocation granularity, not of the page size.
size_t mappingGranularity() {
    static const size_t granularity = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return size_t(info.dwAllocationGranularity);
    }();
    return granularity;
}

// The mapping object is closed at once: the view keeps it alive.
void* mapView(FileHandle file, uint64_t offset, size_t length, bool writable) {
    if (length == 0 || file == kNoFile)
        return nullptr;
    // A writable mapping is sized to offset + length, which grows a shorter file. A read-only
    // mapping gets size 0 and covers the file as it is.
    const uint64_t end = offset + length;
    HANDLE mapping = CreateFileMappingW(asHandle(file), nullptr, writable ? PAGE_READWRITE : PAGE_READONLY,
                                        writable ? DWORD(end >> 32) : 0, writable ? DWORD(end) : 0, nullptr);
    if (!mapping)
        return nullptr;
    void* view = MapViewOfFile(mapping, writable ? FILE_MAP_WRITE : FILE_MAP_READ, DWORD(offset >> 32),
                               DWORD(offset), length);
    CloseHandle(mapping);
    return view;
}

// Null is refused before the call. Any other pointer must be a start that mapView returned.
bool unmapView(void* viewStart) { return viewStart && UnmapViewOfFile(viewStart) != 0; }

}  // namespace platform
