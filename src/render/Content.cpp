/*
 * Routes content reads through a replaceable table of three function pointers, held in a
 * file-level ContentSource that starts as the VFS-backed set. openContent and closeContent reset
 * the caller's ContentFile around each call, and listContent hands each matching name to a
 * callback. setContentSource falls back to the VFS set whenever the given source has no open.
 */
#include "render/Content.h"

#include <string>
#include <vector>

#include "vfs/VFS.h"

namespace render {
namespace {

// Exposes the whole VFS record and keeps it in handle so closeVfs can close it later. A record
// that reports bytes but yields no pointer is closed again and counted as missing.
bool openVfs(const char* name, ContentFile& file) {
    VFS::File* record = VFS::find(name);
    if (!record)
        return false;
    uint32_t size = record->size();
    const char* bytes = record->data(0, 0);
    if (!bytes && size != 0) {
        record->close();
        return false;
    }
    file.data = reinterpret_cast<const uint8_t*>(bytes);
    // An empty record may yield a null pointer, so size is forced to 0 and data and size still
    // agree.
    file.size = bytes ? size : 0;
    file.handle = record;
    return true;
}

void closeVfs(ContentFile& file) {
    if (file.handle)
        static_cast<VFS::File*>(file.handle)->close();
}

void listVfs(const char* extension, const std::function<void(const char*)>& visit) {
    static VFS::FileList list;   // 8000 pointers: too large for the stack
    uint32_t count = VFS::listByExtension(list, extension);
    // Names are copied first: visiting may read files, which is harmless, but
    // a nested listing would reuse the static list.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(list.files[i]->name);
    for (const std::string& name : names)
        visit(name.c_str());
}

ContentSource vfsSource() {
    ContentSource source;
    source.open = openVfs;
    source.close = closeVfs;
    source.list = listVfs;
    return source;
}

ContentSource g_source = vfsSource();

}  // namespace

bool openContent(const char* name, ContentFile& file) {
    // Cleared first, so a failed or refused open leaves no stale pointer or handle behind.
    file = ContentFile{};
    if (!name || !g_source.open)
        return false;
    return g_source.open(name, file);
}

void closeContent(ContentFile& file) {
    if (g_source.close)
        g_source.close(file);
    // Reset after closing, so a second close sees a null handle and closeVfs does nothing.
    file = ContentFile{};
}

void listContent(const char* extension, const std::function<void(const char*)>& visit) {
    if (g_source.list)
        g_source.list(extension, visit);
}

void setContentSource(const ContentSource& source) {
    // Only open is tested: a source with open but no close or list is kept, and those calls then
    // do nothing.
    g_source = source.open ? source : vfsSource();
}

// Example "textures\rooms\hall.tai": the last separator leaves "hall.tai", then the last dot cuts
// ".tai". A null name gives "". Only the final extension goes, so "a.b.c" becomes "a.b".
std::string contentBaseName(const char* fileName) {
    std::string base = fileName ? fileName : "";
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return base;
}

}  // namespace render
