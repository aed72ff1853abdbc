#include "render/Content.h"

namespace render {
namespace {

ContentSource g_source;

}  // namespace

bool openContent(const char* name, ContentFile& file) {
    file = ContentFile{};
    if (!name || !g_source.open)
        return false;
    return g_source.open(name, file);
}

void closeContent(ContentFile& file) {
    if (g_source.close)
        g_source.close(file);
    file = ContentFile{};
}

void listContent(const char* extension, const std::function<void(const char*)>& visit) {
    if (g_source.list)
        g_source.list(extension, visit);
}

void setContentSource(const ContentSource& source) { g_source = source; }

}  // namespace render
