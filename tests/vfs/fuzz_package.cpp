// Mounts arbitrary bytes as a package and reads every entry it lists.
// The reader maps a host file, so each input is written to a scratch file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vfs/ArchiveSMA2.h"
#include "vfs/VFS.h"

namespace {

// A memory-backed directory when there is one: rewriting a disk file for
// every input makes the file system flush it and the fuzzer crawl.
std::string scratchPath() {
    const char* dir = getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : dir && *dir ? dir : "/tmp";
    return base + "/ph-fuzz-package-" + std::to_string(getpid()) + ".pak";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratchPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    VFS::shutdown();
    VFS::registerArchiveTypes();
    VFS::setVariantTags("en.hd");
    if (VFS::mount("sma2", path.c_str())) {
        for (uint32_t i = 0; i < VFS::fileCount(); ++i) {
            VFS::File* file = VFS::fileAt(i);
            uint32_t length = file->size();
            if (const char* bytes = file->data(0, 0)) {
                volatile char sink = bytes[0];
                sink = bytes[length - 1];
                (void)sink;
            }
            file->data(length / 2, 0);
            file->data(1, length);
            file->close();
        }
    }
    // The tool's view of the same bytes: every listed entry as a record.
    VFS::ArchiveSMA2 archive;
    if (archive.open(path.c_str())) {
        std::vector<VFS::ArchiveSMA2::DirectoryEntry> entries;
        std::vector<std::string> problems;
        archive.readDirectory(entries, &problems);
        for (const auto& entry : entries)
            if (VFS::File* record = archive.createRecord(entry)) {
                record->data(0, 0);
                record->release();
            }
    }
    VFS::shutdown();
    return 0;
}

// Leaves no scratch file behind when the fuzzer exits normally.
namespace {
struct Cleanup {
    ~Cleanup() { unlink(scratchPath().c_str()); }
} cleanup;
}  // namespace
