// Script files come from the virtual file system.
#include "script/HostInternal.h"
#include "vfs/VFS.h"

namespace script {

bool readVfsFile(const char* name, std::string& contents) {
    VFS::File* file = name ? VFS::find(name) : nullptr;
    if (!file)
        return false;
    uint32_t size = file->size();
    const char* bytes = size ? file->data(0, 0) : nullptr;
    contents.assign(bytes ? bytes : "", bytes ? size : 0);
    file->close();
    return true;
}

}  // namespace script
