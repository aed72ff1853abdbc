/*
 * Reads an SMA package, which is a header checked by open, a directory of named entries, and each
 * entry's bytes stored either as they are or as one zlib stream. scan reads the directory through
 * readDirectory, which drops damaged entries and notes why, and then registers one FileSMA2 for
 * each entry that remains. Every record maps its bytes through the archive's MappedFile, so it
 * reads only while that file stays open. A compressed record inflates its whole file on the first
 * data() call, while a stored record keeps one mapped view at a time.
 */
#include "vfs/ArchiveSMA2.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace VFS {

namespace {

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint8_t* writeU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
    return p + 4;
}

// Deflate cannot expand data by more than about 1032:1; a size beyond that
// for its stream length is a damaged directory, not a reason to allocate.
bool plausibleRatio(uint32_t size, uint32_t csize) {
    // With a csize of 1000, a size up to 1,040 * 1000 + 1024 = 1,041,024 passes and 2,000,000 is
    // refused; the 1024 of slack lets very short streams through.
    return uint64_t(size) <= uint64_t(csize) * 1040 + 1024;
}

// Messages without an entry name pass "" and begin their format with %s, so every format takes the
// name first and then up to two numbers.
void note(std::vector<std::string>* problems, const char* format, const char* name,
          uint32_t a = 0, uint32_t b = 0) {
    if (!problems)
        return;
    char text[400];
    snprintf(text, sizeof text, format, name, a, b);
    problems->push_back(text);
}

// Whether the entry's data lie inside a file of fileSize bytes.
bool checkEntry(const ArchiveSMA2::DirectoryEntry& e, uint32_t fileSize,
                std::vector<std::string>* problems) {
    if (!e.name[0]) {
        note(problems, "%san entry with an empty name was refused", "");
        return false;
    }
    // A csize of zero marks data stored uncompressed, so the bytes the entry occupies in the
    // package are size, not csize.
    uint32_t stored = e.csize ? e.csize : e.size;
    // The sum is widened to 64 bits so that a large offset cannot wrap past 2^32 and slip through.
    if (uint64_t(e.offset) + stored > fileSize) {
        note(problems, "%s: data at %u (+%u bytes) run past the end of the file", e.name,
             e.offset, stored);
        return false;
    }
    if (e.csize && !plausibleRatio(e.size, e.csize)) {
        note(problems, "%s: %u bytes cannot come from a %u-byte stream", e.name, e.size,
             e.csize);
        return false;
    }
    return true;
}

}  // namespace

// --- directory entries --------------------------------------------------

uint8_t* ArchiveSMA2::DirectoryEntry::writeEntry(uint8_t* buffer) const {
    // The layout is the name with its terminating zero, then size, csize and offset as
    // little-endian 32-bit words; buffer needs room for serializedSize() bytes.
    size_t length = strlen(name);
    memcpy(buffer, name, length + 1);
    buffer += length + 1;
    buffer = writeU32(buffer, size);
    buffer = writeU32(buffer, csize);
    return writeU32(buffer, offset);
}

const uint8_t* ArchiveSMA2::DirectoryEntry::readEntry(const uint8_t* buffer, const uint8_t* end) {
    if (!buffer || buffer >= end)
        return nullptr;
    // The search for the terminator stops at the end of the buffer and after kMaxEntryName + 1
    // bytes, so a longer name is refused before it could overrun name.
    size_t room = std::min<size_t>(size_t(end - buffer), kMaxEntryName + 1);
    const void* zero = memchr(buffer, 0, room);
    if (!zero)
        return nullptr;
    size_t length = size_t(static_cast<const uint8_t*>(zero) - buffer);
    // The zero lies inside the buffer, so this cannot wrap; fewer than 12 bytes after the name
    // leave the three words incomplete.
    if (size_t(end - buffer) - (length + 1) < 12)
        return nullptr;
    memcpy(name, buffer, length + 1);
    const uint8_t* p = buffer + length + 1;
    size = readU32(p);
    csize = readU32(p + 4);
    offset = readU32(p + 8);
    return p + 12;
}

uint32_t ArchiveSMA2::DirectoryEntry::serializedSize() const {
    // 13 is the terminating zero plus three 4-byte words; "a.txt" takes 18 bytes.
    return uint32_t(strlen(name)) + 13;
}

// --- archive ------------------------------------------------------------

ArchiveSMA2::~ArchiveSMA2() { m_file.close(); }

bool ArchiveSMA2::open(const char* path) {
    m_path = path ? path : "";
    if (!path || !m_file.open(path, 0, MappedFile::ReadOnly))
        return false;
    const auto* head = static_cast<const uint8_t*>(m_file.map(0, 5));
    if (!head) {
        m_file.close();
        return false;
    }
    // Bytes 3 and 4 hold the version as a little-endian 16-bit number.
    bool ok = memcmp(head, "SMA", 3) == 0 && (head[3] | head[4] << 8) == kVersion;
    m_file.unmap(const_cast<uint8_t*>(head));
    // Only a file that passes stays open, and scan does nothing for a closed one.
    if (!ok)
        m_file.close();
    return ok;
}

bool ArchiveSMA2::readDirectory(std::vector<DirectoryEntry>& entries,
                                std::vector<std::string>* problems) {
    entries.clear();
    uint32_t fileSize = m_file.size();
    const auto* header = static_cast<const uint8_t*>(m_file.map(0, kHeaderSize));
    if (!header) {
        note(problems, "%sthe header is cut short", "");
        return false;
    }
    uint32_t count = readU32(header + 5);
    uint32_t directorySize = readU32(header + 9);
    m_file.unmap(const_cast<uint8_t*>(header));

    uint32_t available = fileSize - kHeaderSize;
    // An oversized directory is cut to what the file holds rather than refused, so the entries
    // that fit still load.
    if (directorySize > available) {
        note(problems, "%sthe directory (%u bytes) runs past the end of the file (%u)", "",
             directorySize, fileSize);
        directorySize = available;
    }
    // An empty directory is no failure: it returns true with no entries.
    if (count == 0 || directorySize == 0) {
        if (count)
            note(problems, "%s%u entries announced, the directory is empty", "", count);
        return true;
    }
    const auto* base = static_cast<const uint8_t*>(m_file.map(0, kHeaderSize + directorySize));
    if (!base) {
        note(problems, "%sthe directory cannot be mapped", "");
        return false;
    }
    const uint8_t* p = base + kHeaderSize;
    const uint8_t* end = p + directorySize;
    // Every entry takes at least 13 bytes, so the reservation is capped by what the directory can
    // hold, whatever count announces.
    entries.reserve(std::min<uint32_t>(count, directorySize / 13));
    for (uint32_t i = 0; i < count; ++i) {
        DirectoryEntry entry;
        const uint8_t* next = entry.readEntry(p, end);
        // Parsing stops here because the start of the next entry is unknown; the entries read so
        // far are kept.
        if (!next) {
            note(problems, "%sthe directory ends after %u of %u entries", "", i, count);
            break;
        }
        p = next;
        // A damaged entry is skipped, but parsing continues after it, since its length was already
        // read.
        if (checkEntry(entry, fileSize, problems))
            entries.push_back(entry);
    }
    m_file.unmap(const_cast<uint8_t*>(base));
    return true;
}

void ArchiveSMA2::scan() {
    if (!m_file.isOpen())
        return;
    std::vector<DirectoryEntry> entries;
    readDirectory(entries);
    for (const DirectoryEntry& entry : entries)
        if (File* record = createRecord(entry))
            registerFile(record);
}

File* ArchiveSMA2::createRecord(const DirectoryEntry& entry) {
    // An allocation failure yields null, so the entry is simply not registered.
    auto* record = new (std::nothrow) FileSMA2(m_file, entry);
    // A record whose name init refuses is released, which closes and deletes it.
    if (record && !record->init(entry.name)) {
        record->release();
        return nullptr;
    }
    return record;
}

// --- records ------------------------------------------------------------

FileSMA2::FileSMA2(MappedFile& package, const ArchiveSMA2::DirectoryEntry& entry)
    : m_package(&package), m_offset(entry.offset), m_csize(entry.csize), m_size(entry.size) {}

FileSMA2::~FileSMA2() { close(); }

void FileSMA2::release() {
    close();
    delete this;
}

const char* FileSMA2::data(uint32_t offset, uint32_t length) {
    if (m_size == 0)
        return nullptr;
    // A length of 0 means up to the end: with m_size 100, offset 90 and length 10 pass, while
    // offset 100 with length 0 and offset 95 with length 10 are refused.
    if (uint64_t(offset) + length > m_size || (length == 0 && offset >= m_size))
        return nullptr;
    return m_csize ? inflated(offset, length) : view(offset, length);
}

const char* FileSMA2::inflated(uint32_t offset, uint32_t length) {
    // Once inflated, every offset is served from the buffer; data() has already checked the
    // bounds.
    if (m_buffer)
        return m_buffer.get() + offset;
    if (!plausibleRatio(m_size, m_csize))
        return nullptr;
    const void* stream = m_package->map(m_offset, m_csize);
    if (!stream)
        return nullptr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[m_size]);
    uLongf produced = m_size;
    int result = buffer ? uncompress(reinterpret_cast<Bytef*>(buffer.get()), &produced,
                                     static_cast<const Bytef*>(stream), m_csize)
                        : Z_MEM_ERROR;
    m_package->unmap(const_cast<void*>(stream));
    // A stream that inflates to a size other than the directory's is treated like a failed one.
    if (result != Z_OK || produced != m_size)
        return nullptr;   // damaged stream: nothing half-inflated is served
    m_buffer = std::move(buffer);
    return m_buffer.get() + offset;
}

const char* FileSMA2::view(uint32_t offset, uint32_t length) {
    // Only one view is kept: the same offset and length reuse it, and any other request unmaps it
    // first, so a pointer from an earlier call stops being valid.
    if (m_view) {
        if (offset == m_viewOffset && length == m_viewLength)
            return m_view;
        m_package->unmap(const_cast<char*>(m_view));
        m_view = nullptr;
    }
    uint64_t start = uint64_t(m_offset) + offset;
    uint32_t span = length ? length : m_size - offset;
    // map takes a 32-bit position, so a range that ends beyond 2^32 - 1 in the package is refused.
    if (start + span > UINT32_MAX)
        return nullptr;
    m_view = static_cast<const char*>(m_package->map(uint32_t(start), span));
    if (m_view) {
        // The length is kept as it was asked, 0 included, so a repeated request for the rest of
        // the file matches the cached view.
        m_viewOffset = offset;
        m_viewLength = length;
    }
    return m_view;
}

void FileSMA2::close() {
    // This also frees the inflated copy, so the next data() call inflates again.
    m_buffer.reset();
    if (m_view)
        m_package->unmap(const_cast<char*>(m_view));
    m_view = nullptr;
}

}  // namespace VFS
