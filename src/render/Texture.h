// render::Texture: one OpenGL 2D texture plus where its pixels came from, so
// that it can be dropped from the GPU and rebuilt after the GL context was
// re-created (the window switches between windowed and fullscreen).
//
// Sources: DDS files (32-bit BGRA, DXT1/3/5 sent as stored), JPEG files, and
// "direct" textures whose pixels other subsystems hand over as a PixMap.
// Two process-wide registries hold the live textures: the loaded list
// (file-backed) and the direct list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

class PixMap;

class Texture {
public:
    Texture();
    virtual ~Texture();   // leaves both registries, deletes the GL texture
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    unsigned glName() const { return glNameHolder ? *glNameHolder : 0; }
    bool onGpu() const { return glNameHolder != nullptr; }

    unsigned* glNameHolder = nullptr;   // heap GL name; none while not on the GPU
    char name[128] = {};                // registry key (setTextureName)
    char sourceFile[128] = {};          // content file the pixels came from
    PixMap* pixelSource = nullptr;      // owned; direct textures re-upload from it
    int32_t width = 0;                  // source image size (not the GL image's)
    int32_t height = 0;
    uint8_t isJpeg = 0;
    uint8_t noPixels = 0;
    int32_t refCount = 1;
};

// --- registries ------------------------------------------------------------
Texture* getTexture(const char* file, bool isJpeg);   // shared by source file, refCount += 1
Texture* createDirectTexture();
void     setTextureName(Texture* texture, const char* name);
Texture* findTexture(const char* name);               // loaded list, then direct list
Texture* findTextureBySource(const char* file);        // loaded list only
void     releaseTexture(Texture* texture);             // refCount -= 1; destroyed at 0
bool     isGlNameShared(unsigned glName, const Texture* texture);

// Registry views (tests, debug reports).
size_t   loadedCount();
Texture* loadedAt(size_t index);
size_t   directCount();
Texture* directAt(size_t index);

// --- loading and GPU residency ---------------------------------------------
bool loadDds(Texture* texture, const char* file);
bool loadJpeg(Texture* texture, const char* file);
// The same from bytes already in memory; file is recorded as sourceFile.
bool loadDdsMemory(Texture* texture, const char* file, const uint8_t* data, size_t size);
bool loadJpegMemory(Texture* texture, const char* file, const uint8_t* data, size_t size);

bool upload(Texture* texture, int w, int h, const void* pixels, bool hasAlpha,
            bool rgbaOrder, int pitch);
bool setPixels(Texture* texture, PixMap* pixmap);   // takes ownership of pixmap
void bind(Texture* texture);
void unload(Texture* texture);
void reload(Texture* texture);
void unloadAllTextures();
void reloadAllTextures();

// Called after every successful load or upload that registers a texture
// (the SWF layer collects the textures its movie creates).
using TextureLoadedHook = void (*)(Texture* texture);
void setTextureLoadedHook(TextureLoadedHook hook);

// The bitmap filter the SWF renderer applies: 1 linear, anything else nearest.
int& textureFilterMode();

// Destroys every texture still registered (process shutdown, tests).
void destroyAllTextures();

}  // namespace render
