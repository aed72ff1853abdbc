/*
 * Opens a host file and hands out views into it. open checks the arguments, opens the file in the
 * chosen mode, sizes it for Create and settles the mapping size. Any failure after the handle
 * exists closes it and sets the failed flag. map aligns each view to the host granularity and
 * returns a pointer offset into it, counting the view. unmap rounds the pointer back down and
 * uncounts the view.
 */
#include "core/MappedFile.h"

#include <cstdint>

uint32_t MappedFile::granularity() {
    // Queried on first use; the constructor calls this so that map and unmap find the value
    // already set.
    if (s_granularity == 0)
        s_granularity = uint32_t(platform::mappingGranularity());
    return s_granularity;
}

MappedFile::MappedFile() { granularity(); }

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const char* path, uint32_t size, int mode) {
    close();
    m_size = size;
    m_viewCount = 0;
    m_failed = false;
    // Create with size 0 fails at once, because there would be no length to give the new file.
    if (!path || mode < ReadOnly || mode > Create || (mode == Create && size == 0)) {
        m_failed = true;
        return false;
    }
    static const platform::OpenMode kModes[] = {platform::OpenMode::Read,
                                                platform::OpenMode::ReadWrite,
                                                platform::OpenMode::Create};
    int error = 0;
    m_file = platform::openFile(path, kModes[mode], error);
    m_writable = mode != ReadOnly;
    if (!isOpen()) {
        fail();
        return false;
    }
    uint64_t actual = 0;
    if (!platform::fileSize(m_file, actual)) {
        fail();
        return false;
    }
    if (mode == Create) {
        if (!platform::setFileSize(m_file, size, error)) {
            fail();
            return false;
        }
        actual = size;
    }
    // With size 0 the mapping takes the file's length, capped at UINT32_MAX.
    if (m_size == 0)
        m_size = actual > UINT32_MAX ? UINT32_MAX : uint32_t(actual);
    // An empty file cannot be mapped, and a mapping may not reach past the
    // end of the file.
    if (m_size == 0 || m_size > actual) {
        fail();
        return false;
    }
    return true;
}

void* MappedFile::map(uint32_t offset, uint32_t length) {
    if (!isOpen())
        return nullptr;
    if (length == 0)
        length = m_size;
    // Written as a subtraction so that offset plus length cannot overflow; with size 100, offset
    // 90 and length 20 are refused.
    if (offset > m_size || length > m_size - offset)
        return nullptr;
    // With granularity 65536 and offset 70000, the view starts at 65536 and the returned pointer
    // lies 4464 bytes into it.
    uint32_t viewStart = offset - offset % s_granularity;
    uint32_t lead = offset - viewStart;
    auto* base = static_cast<uint8_t*>(
        platform::mapView(m_file, viewStart, size_t(length) + lead, m_writable));
    if (!base)
        return nullptr;
    ++m_viewCount;
    return base + lead;
}

void MappedFile::unmap(void* pointer) {
    if (!pointer)
        return;
    auto address = reinterpret_cast<uintptr_t>(pointer);
    // Rounds the pointer down to the granularity, undoing the lead that map added.
    auto* viewStart = reinterpret_cast<void*>(address - address % s_granularity);
    if (!platform::unmapView(viewStart))
        return;
    uint16_t count = m_viewCount;
    // Decrements only while the count is above zero, so a stray unmap cannot wrap the count below
    // zero.
    while (count > 0 && !m_viewCount.compare_exchange_weak(count, uint16_t(count - 1))) {
    }
}

void MappedFile::close() {
    platform::closeFile(m_file);
    m_file = platform::kNoFile;
    m_size = 0;
}

void MappedFile::fail() {
    platform::closeFile(m_file);
    m_file = platform::kNoFile;
    m_failed = true;
}
