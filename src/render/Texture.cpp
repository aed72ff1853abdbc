/*
 * Keeps the process-wide lists of live textures and moves each texture between its CPU-side source
 * and the GPU. File-backed textures enter the loaded list through the loaders via registerLoaded,
 * and direct ones enter through createDirectTexture; lookups by name or source file scan these
 * lists in order. upload makes a fresh clamped GL texture on each call and resamples when needed.
 * unloadAllTextures moves both lists into saved copies and deletes the GL textures, and
 * reloadAllTextures rebuilds them from pixelSource or sourceFile and registers them again. GL
 * texture work is preceded by flushDraws so that queued quads draw with the state they were
 * recorded under.
 */
#include "render/Texture.h"

#include <cstring>
#include <vector>

#include "config/CVar.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/ImageMath.h"
#include "render/PixMap.h"
#include "render/TextureCVars.h"
#include "render/TextureInternal.h"

namespace cvars {
CVar* d_resampleTextures = declareCVar("d_resampleTextures", CVAR_BOOL, "true", 32,
                                       "upload non-power-of-two images resampled");
CVar* d_noLoadTextures = declareCVar("d_noLoadTextures", CVAR_BOOL, "false", 32, "DDS loading does nothing");
CVar* d_noUnloadTextures = declareCVar("d_noUnloadTextures", CVAR_BOOL, "false", 32, "unload does nothing");
// A software rasterizer decodes DXT blocks again for every texel it samples,
// which halves its fill rate; 32-bit pixels it samples directly.
CVar* d_unpackDxt = declareCVar("d_unpackDxt", CVAR_INT, "2", 32,
                                "DXT textures: 0 sent as stored, 1 unpacked to 32-bit pixels at load, "
                                "2 unpacked when the GL renderer is a software rasterizer");
}  // namespace cvars

namespace render {
namespace {

// Unordered pointer arrays: removal moves the last entry into the hole.
struct Registry {
    std::vector<Texture*> items;

    Registry() { items.reserve(10); }
    void add(Texture* t) { items.push_back(t); }
    bool contains(const Texture* t) const {
        for (Texture* item : items)
            if (item == t)
                return true;
        return false;
    }
    // Swap-with-last removal: list order is not kept, only the first match is removed, and a
    // pointer that is not listed is ignored.
    void remove(const Texture* t) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == t) {
                items[i] = items.back();
                items.pop_back();
                return;
            }
        }
    }
    // Takes the first texture whose name equals name out of the list; the texture itself is not
    // deleted.
    void removeNamed(const char* name) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (strcmp(items[i]->name, name) == 0) {
                items[i] = items.back();
                items.pop_back();
                return;
            }
        }
    }
};

Registry g_loaded;
Registry g_direct;
// Filled by unloadAllTextures and emptied by reloadAllTextures; while a texture sits only here,
// findTexture, isGlNameShared and the registry views do not see it.
std::vector<Texture*> g_savedLoaded;   // carried across unloadAll/reloadAll
std::vector<Texture*> g_savedDirect;
TextureLoadedHook g_loadedHook = nullptr;
// 0 by default, so the SWF renderer filters bitmaps nearest until a script sets 1.
int g_filterMode = 0;

// Copies at most 127 characters and always terminates; a null text stores an empty string.
void copyText(char (&field)[128], const char* text) {
    strncpy(field, text ? text : "", sizeof field - 1);
    field[sizeof field - 1] = 0;
}

// Does nothing for a texture that is off the GPU; otherwise the GL object and its heap holder go
// together, so onGpu() turns false.
void deleteGlTexture(Texture* t) {
    if (!t->glNameHolder)
        return;
    flushDraws();
    GLuint name = *t->glNameHolder;
    glDeleteTextures(1, &name);
    delete t->glNameHolder;
    t->glNameHolder = nullptr;
}

// Rows of pitch bytes: padded to 4 bytes (the JPEG reader's rows) or a
// whole number of pixels.
void setUnpackForPitch(int w, int bpp, int pitch) {
    int tight = w * bpp;
    // Example: w 10, bpp 4 gives tight 40. A pitch of 0 or 40 uses alignment 1. A pitch of 48 is
    // not 40 rounded up to 4, so GL_UNPACK_ROW_LENGTH becomes 12 pixels. With w 3, bpp 3 (tight
    // 9), a pitch of 12 matches the rounding and uses alignment 4.
    if (pitch <= 0 || pitch == tight) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    } else if (pitch == ((tight + 3) & ~3)) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bpp);
    }
}

// Leaves the new texture bound, which the following glTexImage2D relies on; only upload asks for
// edge clamping, and newGlTexture keeps GL's default wrap.
void createGlTexture(Texture* t, bool clamp) {
    flushDraws();
    GLuint name = 0;
    glGenTextures(1, &name);
    t->glNameHolder = new unsigned(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (clamp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

}  // namespace

// Shared with the file loaders.
void registerLoaded(Texture* t) {
    if (!g_loaded.contains(t))
        g_loaded.add(t);
}
void notifyLoaded(Texture* t) {
    if (g_loadedHook)
        g_loadedHook(t);
}
void setSourceFile(Texture* t, const char* file) { copyText(t->sourceFile, file); }
void dropGlTexture(Texture* t) { deleteGlTexture(t); }
void newGlTexture(Texture* t) { createGlTexture(t, false); }

Texture::Texture() = default;

// Nulls every copy of t, then erases all null entries at once.
static void forget(std::vector<Texture*>& list, const Texture* t) {
    for (Texture*& item : list)
        if (item == t)
            item = nullptr;
    std::erase(list, nullptr);
}

// The saved lists and both registries forget this texture before anything is freed, so no list
// keeps a pointer to it; then the GL texture and the owned pixmap go.
Texture::~Texture() {
    forget(g_savedLoaded, this);
    forget(g_savedDirect, this);
    g_loaded.remove(this);
    g_direct.remove(this);
    deleteGlTexture(this);
    delete pixelSource;
}

Texture* getTexture(const char* file, bool isJpeg) {
    // A file already in the loaded list is shared and gets one more reference. A new texture
    // starts at refCount 1 and is returned even when its load fails, in which case it is not
    // registered.
    if (Texture* t = findTextureBySource(file)) {
        ++t->refCount;
        return t;
    }
    auto* t = new Texture;
    if (isJpeg)
        loadJpeg(t, file);
    else
        loadDds(t, file);
    return t;
}

Texture* createDirectTexture() {
    auto* t = new Texture;
    g_direct.add(t);
    return t;
}

void setTextureName(Texture* texture, const char* name) {
    if (!texture || !name)
        return;
    // Any registered texture already carrying name is taken out of its list (the first match in
    // each list, this texture too if it holds the name) but not deleted.
    g_direct.removeNamed(name);
    g_loaded.removeNamed(name);
    copyText(texture->name, name);
}

Texture* findTexture(const char* name) {
    if (!name)
        return nullptr;
    for (Texture* t : g_loaded.items)
        if (strcmp(t->name, name) == 0)
            return t;
    for (Texture* t : g_direct.items)
        if (strcmp(t->name, name) == 0)
            return t;
    return nullptr;
}

Texture* findTextureBySource(const char* file) {
    if (!file)
        return nullptr;
    for (Texture* t : g_loaded.items)
        if (strcmp(t->sourceFile, file) == 0)
            return t;
    return nullptr;
}

void releaseTexture(Texture* texture) {
    // refCount starts at 1, so one release of a texture from createDirectTexture or a first
    // getTexture destroys it.
    if (texture && --texture->refCount <= 0)
        delete texture;
}

// Several textures can hold one GL name after a script overwrites it with set_id_tex; textures
// that are only in the saved lists are not checked.
bool isGlNameShared(unsigned glName, const Texture* texture) {
    for (const Registry* r : {&g_loaded, &g_direct})
        for (Texture* t : r->items)
            if (t != texture && t->glNameHolder && *t->glNameHolder == glName)
                return true;
    return false;
}

size_t loadedCount() { return g_loaded.items.size(); }
Texture* loadedAt(size_t index) { return index < g_loaded.items.size() ? g_loaded.items[index] : nullptr; }
size_t directCount() { return g_direct.items.size(); }
Texture* directAt(size_t index) { return index < g_direct.items.size() ? g_direct.items[index] : nullptr; }

bool upload(Texture* t, int w, int h, const void* pixels, bool hasAlpha, bool rgbaOrder, int pitch) {
    if (!t || w <= 0 || h <= 0)
        return false;
    flushDraws();
    // The old GL object is deleted only when no other registered texture uses the same name; the
    // holder is always replaced.
    if (t->glNameHolder) {
        if (!isGlNameShared(*t->glNameHolder, t)) {
            GLuint name = *t->glNameHolder;
            glDeleteTextures(1, &name);
        }
        delete t->glNameHolder;
        t->glNameHolder = nullptr;
    }
    createGlTexture(t, true);
    // targetSide gives the side of the GL image for each side of the source.
    int tw = targetSide(w), th = targetSide(h);
    const GLenum source = hasAlpha ? (rgbaOrder ? GL_RGBA : GL_BGRA) : GL_RGB;
    const GLint internal = hasAlpha ? GL_RGBA : GL_RGB;
    const int bpp = hasAlpha ? 4 : 3;
    // Three cases. If resampling is off or the sizes already match, the GL image is made at the
    // source size from pixels as given. If pixels is null and the target differs, an empty image
    // is made at the target size; a width of 300 becomes targetSide(300) with no contents.
    // Otherwise the pixels are resampled into a tightly packed buffer of the target size.
    if (!cvars::d_resampleTextures->value.b || (tw == w && th == h) || !pixels) {
        if (!cvars::d_resampleTextures->value.b || (tw == w && th == h))
            tw = w, th = h;
        setUnpackForPitch(w, bpp, pixels ? pitch : 0);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, tw, th, 0, source, GL_UNSIGNED_BYTE, pixels);
        // Pixel-store state outlives this call, so row length and alignment go back to 0 and 4 and
        // later uploads read rows normally.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        std::vector<uint8_t> scaled(size_t(tw) * size_t(th) * size_t(bpp));
        resampleImage(static_cast<const uint8_t*>(pixels), w, h, pitch, bpp, scaled.data(), tw, th);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, tw, th, 0, source, GL_UNSIGNED_BYTE, scaled.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    // width and height keep the source size even when the GL image was made larger.
    t->width = w;
    t->height = h;
    t->noPixels = pixels == nullptr;
    return true;
}

bool setPixels(Texture* texture, PixMap* pixmap) {
    if (!texture)
        return false;
    // A new pixmap replaces and deletes the old pixelSource, while passing the current one again
    // (as reload does) keeps it. A null pixmap clears the source and returns false.
    if (texture->pixelSource != pixmap) {
        delete texture->pixelSource;
        texture->pixelSource = pixmap;
    }
    if (!pixmap)
        return false;
    // A PixMap is always sent as RGBA with tightly packed rows.
    return upload(texture, int(pixmap->width()), int(pixmap->height()), pixmap->data(), true, true, 0);
}

void bind(Texture* texture) {
    if (!texture || !texture->glNameHolder)
        return;
    flushDraws();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, *texture->glNameHolder);
    // Quads supply their own texture coordinates, so automatic generation is switched off after
    // the bind.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void unload(Texture* texture) {
    // Skipped under d_noUnloadTextures and for textures off the GPU. The texture also leaves the
    // loaded list, so a later load registers it again.
    if (!texture || cvars::d_noUnloadTextures->value.b || !texture->glNameHolder)
        return;
    deleteGlTexture(texture);
    g_loaded.remove(texture);
}

void reload(Texture* texture) {
    // Acts only on a texture that is off the GPU. pixelSource is tried first, then sourceFile;
    // with neither, the texture stays off the GPU.
    if (!texture || texture->glNameHolder)
        return;
    if (texture->pixelSource) {
        setPixels(texture, texture->pixelSource);
    } else if (texture->sourceFile[0]) {
        char file[128];
        // The loaders write sourceFile from their file argument, and this local copy keeps that
        // argument separate from the buffer being written.
        memcpy(file, texture->sourceFile, sizeof file);
        if (texture->isJpeg)
            loadJpeg(texture, file);
        else
            loadDds(texture, file);
    }
}

void unloadAllTextures() {
    // Both lists are emptied before unloading, so unload's g_loaded.remove finds nothing and the
    // saved copies keep their order.
    g_savedLoaded = g_loaded.items;
    g_savedDirect = g_direct.items;
    g_loaded.items.clear();
    g_direct.items.clear();
    for (Texture* t : g_savedLoaded)
        unload(t);
    for (Texture* t : g_savedDirect)
        unload(t);
}

void reloadAllTextures() {
    std::vector<Texture*> loaded, direct;
    // The saved lists are emptied at once, so a second call without an unload in between does
    // nothing.
    loaded.swap(g_savedLoaded);
    direct.swap(g_savedDirect);
    // Loaded textures re-enter g_loaded through the loaders' registerLoaded, while direct textures
    // are added back here.
    for (Texture* t : loaded)
        reload(t);
    for (Texture* t : direct) {
        reload(t);
        g_direct.add(t);
    }
}

void setTextureLoadedHook(TextureLoadedHook hook) { g_loadedHook = hook; }

int& textureFilterMode() { return g_filterMode; }

void destroyAllTextures() {
    g_savedLoaded.clear();
    g_savedDirect.clear();
    // Each delete shrinks the list itself: the destructor's remove swaps out the last entry (the
    // texture just deleted) and pops it, so the loop ends when the list is empty.
    while (!g_loaded.items.empty())
        delete g_loaded.items.back();
    while (!g_direct.items.empty())
        delete g_direct.items.back();
}

}  // namespace render
