// Host services: the only place that knows the operating system.
//
// Everything the engine needs from the host goes through these small
// functions. Engine-side names keep '\' separators; hostPath() turns them
// into the host's own form at this edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// --- clocks -------------------------------------------------------------
uint32_t tickCountMs();                 // monotonic milliseconds, wraps at 2^32
uint64_t perfCounter();                 // high-resolution counter value
uint64_t perfFrequency();               // counter ticks per second
void     sleepMs(int ms);               // ms <= 0 yields
void     localClock(int& hours, int& minutes, int& seconds);

// --- process ------------------------------------------------------------
void declareDpiAware();                 // nothing to do where the host scales for us
// Gives memory the process no longer uses back to the system, after a big
// load or unload (a movie layer made or destroyed).
void trimWorkingSet();
// Lets freed heap memory stay with the process between frames instead of
// going back to the system at every free. A software GL driver allocates
// and frees megabytes of scratch memory per frame; returning it each time
// costs a page fault per page on the next frame.
void keepFrameScratchMemory();
// Bytes of the process's memory resident in RAM now (0 when unknown).
uint64_t residentMemoryBytes();
// CPU time used so far in seconds: by every thread of the process (a
// software GL driver's rasterizer threads too), and by the calling thread.
double processCpuSeconds();
double threadCpuSeconds();

enum class InstanceLock { Created, AlreadyHeld, Failed };
// A system-wide named lock that dies with the process. Released at exit
// only when this process created it.
InstanceLock acquireInstanceLock(const std::string& name);

// A request from outside to end the program (SIGTERM, or SIGINT from
// Ctrl+C): once caught, the frame loop sees terminationRequested() and
// shuts down the ordinary way. A second request ends the process at once.
void catchTerminationRequests();
bool terminationRequested();

// --- files --------------------------------------------------------------
std::string hostPath(const std::string& enginePath);   // the host's separators

enum class OpenMode { Read, ReadWrite, Create, Append, Truncate };
#ifdef _WIN32
using FileHandle = intptr_t;            // a HANDLE
#else
using FileHandle = int;
#endif
constexpr FileHandle kNoFile = -1;
constexpr int kErrorInvalidHandle = 6;

FileHandle openFile(const std::string& path, OpenMode mode, int& error);
void       closeFile(FileHandle file);
bool       fileSize(FileHandle file, uint64_t& size);
bool       setFileSize(FileHandle file, uint64_t size, int& error);
long       writeFile(FileHandle file, const void* bytes, size_t count, int& error);
bool       flushFile(FileHandle file);
int        lastError();

// --- memory mapping -----------------------------------------------------
size_t mappingGranularity();            // alignment of view starts
void*  mapView(FileHandle file, uint64_t offset, size_t length, bool writable);
bool   unmapView(void* viewStart);      // the start returned by mapView

// --- code pages -----------------------------------------------------------
// The host's 8-bit code page (Windows-1252 here, whatever the locale says,
// so that content behaves the same on every machine).
char16_t ansiToUnicode(unsigned char byte);
bool     unicodeToAnsi(char16_t unit, unsigned char& byte);   // false: not representable

}  // namespace platform
