// Loading file-backed textures: DDS images go to the GPU as stored, JPEG
// images through the RGB upload path (resampled when needed).
#include <cstring>
#include <string>
#include <vector>

#include "profiler/LoadProfile.h"
#include "core/Log.h"
#include "render/Content.h"
#include "render/DdsImage.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/JpegImage.h"
#include "render/Texture.h"
#include "render/TextureCVars.h"
#include "render/TextureInternal.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// Fallback tokens for GL headers that lack the S3TC extension names.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace render {
namespace {

// Any format other than Dxt1 or Dxt3 maps to DXT5; Bgra32 never gets here because sendDds returns
// before this point.
GLenum compressedFormat(DdsFormat format) {
    switch (format) {
    case DdsFormat::Dxt1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case DdsFormat::Dxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// Substring match against the GL renderer string.
bool softwareRenderer() {
    const std::string& r = displayState().renderer;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (r.find(name) != std::string::npos)
            return true;
    return false;
}

bool unpackDxt() {
    const int mode = cvars::d_unpackDxt->value.i;
    // Mode 0 never unpacks, 1 always unpacks, and 2 unpacks only on a software rasterizer; other
    // values act like 0.
    return mode == 1 || (mode == 2 && softwareRenderer());
}

void sendDds(const DdsImage& image) {
    // Expects the texture to be bound already, which loadDdsMemory does through newGlTexture.
    GLsizei w = GLsizei(image.width), h = GLsizei(image.height);
    if (image.format == DdsFormat::Bgra32) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels);
        return;
    }
    if (unpackDxt()) {
        // Four bytes per texel: a 256 x 128 image needs 131072 bytes.
        std::vector<uint8_t> rgba(size_t(image.width) * image.height * 4);
        // If decoding fails, the compressed data is sent as stored instead.
        if (decodeDxt(image, rgba.data())) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            return;
        }
    }
    auto compressed = glEntryPoints().glCompressedTexImage2DARB;
    // Without this entry point nothing is uploaded, and the texture keeps a GL name with no image.
    if (compressed)
        compressed(GL_TEXTURE_2D, 0, compressedFormat(image.format), w, h, 0,
                   GLsizei(image.byteCount), image.pixels);
}

}  // namespace

bool loadDdsMemory(Texture* texture, const char* file, const uint8_t* data, size_t size) {
    if (!texture || cvars::d_noLoadTextures->value.b)
        return false;
    // The old GL texture goes first, so a failed parse leaves the texture off the GPU with its
    // sourceFile unchanged.
    dropGlTexture(texture);
    DdsImage image;
    if (parseDds(data, size, image) != DdsError::None)
        return false;
    setSourceFile(texture, file);
    newGlTexture(texture);
    texture->width = int32_t(image.width);
    texture->height = int32_t(image.height);
    sendDds(image);
    // registerLoaded skips a texture already listed, so reloading does not add duplicates.
    registerLoaded(texture);
    notifyLoaded(texture);
    return true;
}

bool loadDds(Texture* texture, const char* file) {
    static float loadMs = 0;
    static int loads = 0;
    profiler::LoadProfileScope loadTimer(loadMs, loads);
    loadTimer.finish("render::Texture::load", std::string("render::Texture::load") + " " + (file ? file : ""));
    if (!texture || cvars::d_noLoadTextures->value.b)
        return false;
    ContentFile content;
    if (!openContent(file, content)) {
        // A missing file is logged and also takes the texture off the GPU.
        core::logMissingFile("texture", file);
        dropGlTexture(texture);
        return false;
    }
    bool ok = loadDdsMemory(texture, file, content.data, content.size);
    closeContent(content);
    return ok;
}

bool loadJpegMemory(Texture* texture, const char* file, const uint8_t* data, size_t size) {
    if (!texture)
        return false;
    dropGlTexture(texture);
    // Set before decoding, so reload picks the JPEG loader even when this decode fails.
    texture->isJpeg = 1;
    JpegImage image;
    if (!decodeJpeg(data, size, image))
        return false;
    // Sent as RGB, 3 bytes per pixel, with the decoder's row pitch; resampled when
    // d_resampleTextures requires it.
    upload(texture, image.width, image.height, image.rows.data(), false, false, image.pitch);
    setSourceFile(texture, file);
    registerLoaded(texture);
    notifyLoaded(texture);
    return true;
}

bool loadJpeg(Texture* texture, const char* file) {
    if (!texture)
        return false;
    ContentFile content;
    if (!openContent(file, content)) {
        // Unlike loadDds, a missing file leaves any existing GL texture in place.
        core::logMissingFile("texture", file);
        return false;
    }
    bool ok = loadJpegMemory(texture, file, content.data, content.size);
    closeContent(content);
    return ok;
}

}  // namespace render
