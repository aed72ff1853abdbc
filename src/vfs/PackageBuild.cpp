// Writing an SMA2 package from file records.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/Host.h"
#include "vfs/ArchiveSMA2.h"

namespace VFS {

namespace {

using Entry = ArchiveSMA2::DirectoryEntry;

// The output file: header and directory stay mapped for the whole build,
// data are appended by growing the file and copying through a view.
class PackageWriter {
public:
    ~PackageWriter() { close(); }

    bool create(const char* path, uint32_t headSize) {
        int error = 0;
        m_file = platform::openFile(path, platform::OpenMode::Create, error);
        if (m_file == platform::kNoFile || !platform::setFileSize(m_file, headSize, error))
            return false;
        m_head = static_cast<uint8_t*>(platform::mapView(m_file, 0, headSize, true));
        return m_head != nullptr;
    }

    uint8_t* head() { return m_head; }

    bool append(uint64_t position, const void* bytes, uint32_t count) {
        int error = 0;
        if (position + count > UINT32_MAX || !platform::setFileSize(m_file, position + count, error))
            return false;
        uint64_t granularity = platform::mappingGranularity();
        uint64_t start = position - position % granularity;
        size_t lead = size_t(position - start);
        auto* view = static_cast<uint8_t*>(platform::mapView(m_file, start, lead + count, true));
        if (!view)
            return false;
        memcpy(view + lead, bytes, count);
        platform::unmapView(view);
        return true;
    }

    void close() {
        if (m_head)
            platform::unmapView(m_head);
        m_head = nullptr;
        platform::closeFile(m_file);
        m_file = platform::kNoFile;
    }

private:
    platform::FileHandle m_file = platform::kNoFile;
    uint8_t* m_head = nullptr;
};

struct Reporter {
    BuildListener* listener;
    void operator()(const char* stage, const void* argument = nullptr) const {
        if (listener)
            listener->progress(stage, argument);
    }
};

// Chooses the storage form and appends the entry's bytes. false when the
// record cannot be read or the output cannot be written.
bool writeData(PackageWriter& out, File& record, Entry& entry, uint64_t& position,
               const Reporter& report) {
    const char* contents = record.data(0, 0);
    // The file may have changed since it was listed (it may even be the
    // package being written): only the mapped bytes may be read.
    if (!contents || record.size() != entry.size) {
        record.close();
        return false;
    }
    uLongf packed = compressBound(entry.size);
    std::vector<Bytef> buffer(packed);
    if (compress(buffer.data(), &packed, reinterpret_cast<const Bytef*>(contents), entry.size) != Z_OK)
        packed = entry.size;   // treat as incompressible
    report("DATA_SIZE", &entry.size);
    bool compressed = keepCompressed(entry.size, uint32_t(packed));
    entry.csize = compressed ? uint32_t(packed) : 0;
    report("DATA_CSIZE", &entry.csize);
    uint32_t written = compressed ? entry.csize : entry.size;
    bool ok = out.append(position, compressed ? static_cast<const void*>(buffer.data()) : contents,
                         written);
    record.close();
    position += written;
    return ok;
}

}  // namespace

bool keepCompressed(uint32_t size, uint32_t csize) {
    return uint64_t(csize) < uint64_t(size) * 7 / 10;
}

std::string packageEntryName(const char* path, const char* stripPrefix) {
    std::string name = path ? path : "";
    if (!stripPrefix || !*stripPrefix)
        return name;
    size_t at = name.find(stripPrefix);
    size_t rest = at == std::string::npos ? 0 : at + strlen(stripPrefix);
    if (at != std::string::npos && rest < name.size())
        return name.substr(rest);
    return name;
}

bool Interface1::build(const char* outputPath, const FileList& files, BuildListener* listener,
                       const char* stripPrefix) {
    Reporter report{listener};
    uint32_t count = files.count < uint32_t(kMaxFiles) ? files.count : uint32_t(kMaxFiles);
    for (uint32_t i = 0; i < count; ++i)
        if (!files.files[i])
            return false;
    report("DIR_STARTED");
    std::vector<Entry> entries(count);
    uint32_t directorySize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        File* record = files.files[i];
        std::string name = packageEntryName(record->path, stripPrefix);
        memcpy(entries[i].name, name.c_str(), name.size() + 1);   // paths fit in 260 bytes
        entries[i].size = record->size();
        directorySize += entries[i].serializedSize();
        report("DIR", record->path);
    }
    report("DIR_FINISHED", &directorySize);

    PackageWriter out;
    uint32_t headSize = ArchiveSMA2::kHeaderSize + directorySize;
    if (!outputPath || !out.create(outputPath, headSize))
        return false;
    uint8_t* header = out.head();
    memcpy(header, "SMA", 3);
    header[3] = uint8_t(ArchiveSMA2::kVersion);
    header[4] = 0;
    for (int i = 0; i < 4; ++i) {   // little-endian count and directorySize
        header[5 + i] = uint8_t(count >> (8 * i));
        header[9 + i] = uint8_t(directorySize >> (8 * i));
    }
    report("DATA_STARTED");

    uint64_t position = headSize;
    uint8_t* directory = header + ArchiveSMA2::kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        Entry& entry = entries[i];
        entry.offset = uint32_t(position);
        report("DATA_NAME", entry.name);
        if (entry.size) {
            if (!writeData(out, *files.files[i], entry, position, report))
                return false;   // the directory ends here, as in an interrupted build
        } else {
            report("DATA_SIZE", &entry.size);
            report("DATA_CSIZE", &entry.size);
            entry.csize = 0;
        }
        report("DATA_FINISHED", entry.name);
        // Each entry is listed only once its data are in place.
        directory = entry.writeEntry(directory);
    }
    report("DATA_FINISHED");
    return true;
}

}  // namespace VFS
