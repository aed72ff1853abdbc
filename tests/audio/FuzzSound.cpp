// Arbitrary bytes as a sound file in the VFS, opened static or streamed
// (by the first byte) on OpenAL Soft's null output, and a stream refilled a
// few times: the decoder must never crash, hang or read outside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/MSound.h"
#include "audio/MediaManager.h"
#include "vfs/VFS.h"

namespace {

class MemoryFile : public VFS::File {
public:
    MemoryFile(const uint8_t* data, size_t size) : m_bytes(data, data + size) { initFromPath("fuzz.ogg"); }
    void release() override { delete this; }
    uint32_t size() const override { return uint32_t(m_bytes.size()); }
    const char* data(uint32_t offset, uint32_t length) override {
        if (offset > m_bytes.size() || length > m_bytes.size() - offset)
            return nullptr;
        // A copy of exactly the range asked for, so that reading past it
        // shows up under the sanitizer.
        m_view.assign(m_bytes.begin() + offset, m_bytes.begin() + offset + (length ? length : m_bytes.size() - offset));
        return reinterpret_cast<const char*>(m_view.data());
    }
    void close() override { m_view.clear(); }

private:
    std::vector<uint8_t> m_bytes, m_view;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    new MediaManager;   // a current context for the sources
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VFS::shutdown();
    VFS::registerFile(new MemoryFile(data, size));
    const bool stream = size > 0 && (data[0] & 1);
    MSound sound("fuzz.ogg", false, 1.0f, stream);
    for (int i = 0; i < 4 && sound.isOpen() && stream; ++i)
        sound.refill();
    return 0;
}
