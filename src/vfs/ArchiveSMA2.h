// The "sma2" archive type: the game's package file.
//
// Layout (integers little-endian):
//   header, 13 bytes:  "SMA", version u16 = 2, count u32, directorySize u32
//   directory:         count entries of  name '\0', size u32, csize u32, offset u32
//   data:              each entry's bytes, stored (csize 0) or one zlib stream
//
// The package is mapped once when mounted. Stored entries are served as
// views of that mapping; compressed ones are inflated on first access into
// a buffer of their exact size. Damaged packages are read defensively: an
// entry whose name, fields or data do not fit inside the file is refused and
// the rest are served.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/MappedFile.h"
#include "vfs/VFS.h"

namespace VFS {

class ArchiveSMA2 : public Archive {
public:
    static constexpr uint32_t kHeaderSize = 13;
    static constexpr uint16_t kVersion = 2;
    static constexpr uint32_t kMaxEntryName = 259;

    // In-memory form of one directory entry.
    struct DirectoryEntry {
        virtual ~DirectoryEntry() = default;
        // Serialises at buffer; returns the byte after it.
        virtual uint8_t* writeEntry(uint8_t* buffer) const;
        // Parses from [buffer, end); returns the byte after the entry, or
        // nullptr when the name is unterminated, too long or the fields do
        // not fit before end.
        virtual const uint8_t* readEntry(const uint8_t* buffer, const uint8_t* end);
        virtual uint32_t serializedSize() const;   // name length + 13

        char     name[kMaxEntryName + 1] = {};
        uint32_t offset = 0;
        uint32_t csize = 0;   // 0: stored as is
        uint32_t size = 0;
    };

    ~ArchiveSMA2() override;
    bool        open(const char* path) override;
    void        scan() override;
    const char* name() const override { return m_path.c_str(); }

    // The entries that fit inside the file, in directory order. Problems
    // (refused entries, a short directory) are described in problems when
    // given. false when not even the header can be read.
    bool readDirectory(std::vector<DirectoryEntry>& entries,
                       std::vector<std::string>* problems = nullptr);
    // A heap record for one entry, not entered into the table; release() it.
    File* createRecord(const DirectoryEntry& entry);

private:
    std::string m_path;
    MappedFile m_file;   // open for the archive's whole life
};

class FileSMA2 : public File {
public:
    FileSMA2(MappedFile& package, const ArchiveSMA2::DirectoryEntry& entry);
    ~FileSMA2() override;

    void        release() override;   // close and delete
    uint32_t    size() const override { return m_size; }
    const char* data(uint32_t offset, uint32_t length) override;
    void        close() override;

    uint32_t compressedSize() const { return m_csize; }
    uint32_t dataOffset() const { return m_offset; }
    bool     init(const char* entryName) { return initFromPath(entryName); }

private:
    const char* inflated(uint32_t offset, uint32_t length);
    const char* view(uint32_t offset, uint32_t length);

    MappedFile* m_package;                 // the archive's, not owned
    std::unique_ptr<char[]> m_buffer;      // inflated contents (compressed entries)
    const char* m_view = nullptr;          // mapped view (stored entries)
    uint32_t m_viewOffset = 0;
    uint32_t m_viewLength = 0;
    uint32_t m_offset;
    uint32_t m_csize;
    uint32_t m_size;
};

// "sma2"
class Interface1 : public ArchiveInterface {
public:
    const char* name() const override { return "sma2"; }
    Archive*    create() override { return new ArchiveSMA2; }
    bool        build(const char* outputPath, const FileList& files, BuildListener* listener,
                      const char* stripPrefix) override;
};

// Whether a compressed form of csize bytes is worth keeping for size bytes:
// only when it saves at least 30 percent.
bool keepCompressed(uint32_t size, uint32_t csize);
// The entry name build() gives a record's path: the text after the first
// occurrence of stripPrefix, or the whole path.
std::string packageEntryName(const char* path, const char* stripPrefix);

}  // namespace VFS
