#include "layers/RenderLayerVideo.h"

#include <algorithm>
#include <vector>

#include "config/CVar.h"
#include "core/Log.h"
#include "layers/RenderLayerScript.h"
#include "layers/theora/DataStream.h"
#include "layers/theora/FrameQueue.h"
#include "layers/theora/TheoraDecoder.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "render/PixMap.h"
#include "render/Quad.h"
#include "render/Texture.h"
#include "script/ScriptHost.h"
#include "vfs/VFS.h"

namespace {

// Read when a video starts: on, its decoder works ahead on a thread of its
// own and the layer only takes the frames.
CVar* d_videoLayerThreaded =
    declareCVar("d_videoLayerThreaded", CVAR_BOOL, "false", 32, "decode each video on a thread of its own");
CVar* d_videoFrameSkip = declareCVar("d_videoFrameSkip", CVAR_BOOL, "true", 32, "drop video frames that are late");
[[maybe_unused]] CVar* d_videoFrameSave = declareCVar("d_videoFrameSave", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect");
CVar* d_vSubimage =
    declareCVar("d_vSubimage", CVAR_BOOL, "false", 32, "debug: frames into the bound texture at (100, 100)");
CVar* d_initVideoFrames = declareCVar("d_initVideoFrames", CVAR_INT, "1", 32, "slots of a video's frame queue");

constexpr float kLateSeconds = 0.2f;   // a frame later than this may be dropped

std::vector<RenderLayerVideo*> g_videoLayers;
std::vector<Theora::Decoder*> g_decoders;
bool g_appPaused = false;

int powerOfTwo(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

void forgetDecoder(Theora::Decoder* decoder) {
    g_decoders.erase(std::remove(g_decoders.begin(), g_decoders.end(), decoder), g_decoders.end());
}

bool isLive(const RenderLayerVideo* layer) {
    return std::find(g_videoLayers.begin(), g_videoLayers.end(), layer) != g_videoLayers.end();
}

}  // namespace

RenderLayerVideo::RenderLayerVideo(const char* name) : RenderLayer(name) { g_videoLayers.push_back(this); }

RenderLayerVideo::~RenderLayerVideo() {
    g_videoLayers.erase(std::remove(g_videoLayers.begin(), g_videoLayers.end(), this), g_videoLayers.end());
    forgetDecoder(m_decoder.get());
    m_decoder.reset();
    if (m_glTexture && m_directTextureName.empty() && !render::isGlNameShared(m_glTexture, nullptr))
        glDeleteTextures(1, &m_glTexture);
}

void RenderLayerVideo::playVideo(const char* fileName, bool alpha, bool loop, bool blockEvents) {
    if (!fileName || !VFS::find(fileName)) {
        core::logMissingFile("video", fileName);
        return;   // the video playing now goes on
    }
    forgetDecoder(m_decoder.get());
    m_decoder.reset();
    m_frameUploaded = false;

    m_decoder = std::make_unique<Theora::Decoder>(fileName, new Theora::FileDataStreamRV(fileName));
    m_decoder->setFlag(Theora::Decoder::Alpha, alpha);
    m_decoder->setFlag(Theora::Decoder::Loop, loop);
    m_blockEvents = blockEvents;
    g_decoders.push_back(m_decoder.get());
    if (m_decoder->hasError()) {
        std::string message = std::string(fileName) + ": " + m_decoder->errorText();
        core::logError(message.c_str());
    }

    m_texWidth = m_decoder->outputWidth();
    m_texHeight = m_decoder->outputHeight();
    createVideoTexture();

    // Slots hold just the picture; the texture's power-of-two storage is
    // defined once and each frame replaces only the picture's part of it.
    m_frames = std::make_unique<Theora::FrameQueue>(std::max(1, d_initVideoFrames->value.i), m_decoder->outputWidth(),
                                                    m_decoder->outputHeight());
    m_decoder->frames = m_frames.get();
    m_decoder->start();
    if (g_appPaused)
        m_decoder->pauseClock(Theora::Decoder::PauseApp, true);
    if (d_videoLayerThreaded->value.b)
        m_decoder->startThread();

    m_x = m_y = 0;
    m_width = render::logicalWidth();
    m_height = render::logicalHeight();
    m_skipped = false;
    m_stopped = false;
    update(0.0f);
}

void RenderLayerVideo::stopVideo() {
    if (!m_decoder)
        return;
    m_decoder->setFlag(Theora::Decoder::Finished, true);
    m_stopped = true;
}

void RenderLayerVideo::setVideoPos(int x, int y) {
    m_x = x;
    m_y = y;
    if (!m_decoder)
        return;   // without a video the size stays as it was
    m_width = m_decoder->outputWidth();
    m_height = m_decoder->outputHeight();
}

void RenderLayerVideo::setPauseFrames(int n) {
    m_pauseFrames = n;
    m_pauseRequested = true;
}

float RenderLayerVideo::time() const { return m_decoder ? m_decoder->streamTime() : 0.0f; }

const char* RenderLayerVideo::fileName() const { return m_decoder ? m_decoder->fileName() : ""; }

const char* RenderLayerVideo::errorText() const { return m_decoder ? m_decoder->errorText() : ""; }

void RenderLayerVideo::createVideoTexture() {
    if (!m_decoder)
        return;
    m_textureLost = false;
    m_storageTexture = 0;
    const int w = m_decoder->outputWidth(), h = m_decoder->outputHeight();
    if (!m_directTextureName.empty()) {
        render::Texture* texture = render::findTexture(m_directTextureName.c_str());
        if (!texture)
            return;
        m_texWidth = powerOfTwo(w);
        m_texHeight = powerOfTwo(h);
        // An image of that size without pixels: the frames fill it.
        render::setPixels(texture, new render::PixMap(uint32_t(m_texWidth), uint32_t(m_texHeight), nullptr));
        m_uMax = float(w) / float(m_texWidth);
        m_vMax = float(h) / float(m_texHeight);
        m_glTexture = texture->glName();
        return;
    }
    if (m_glTexture && !render::isGlNameShared(m_glTexture, nullptr))
        glDeleteTextures(1, &m_glTexture);
    glGenTextures(1, &m_glTexture);
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_texWidth = powerOfTwo(w);
    m_texHeight = powerOfTwo(h);
    m_uMax = float(w) / float(m_texWidth);
    m_vMax = float(h) / float(m_texHeight);
}

void RenderLayerVideo::dropTexture() {
    if (!m_glTexture)
        return;
    if (m_directTextureName.empty())
        glDeleteTextures(1, &m_glTexture);   // an engine texture is dropped by its registry
    m_glTexture = 0;
    m_storageTexture = 0;
    m_textureLost = true;
}

unsigned RenderLayerVideo::targetTexture() const {
    if (m_directTextureName.empty())
        return m_glTexture;
    // Looked up at every upload: the movie that made the texture may have
    // gone, and its GL name with it.
    render::Texture* texture = render::findTexture(m_directTextureName.c_str());
    return texture ? texture->glName() : 0;
}

void RenderLayerVideo::upload(const uint32_t* pixels) {
    const unsigned target = targetTexture();
    const int w = m_decoder->outputWidth(), h = m_decoder->outputHeight();
    if (!target || w <= 0 || h <= 0 || !pixels)
        return;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_frameUploaded = true;
    if (!d_vSubimage->value.b) {
        glBindTexture(GL_TEXTURE_2D, target);
        // The storage is (re)defined only for a texture it was not defined
        // for yet; every frame then overwrites the picture's rectangle in
        // place instead of reallocating and copying the padding too. An
        // engine texture can be reloaded under the same name by its
        // registry, so its size is checked every time.
        bool defined = target == m_storageTexture;
        if (defined && !m_directTextureName.empty()) {
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            defined = width == m_texWidth && height == m_texHeight;
        }
        if (!defined) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_texWidth, m_texHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            m_storageTexture = target;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 100, 100, m_texWidth / 2, m_texHeight / 2, GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void RenderLayerVideo::finish() {
    m_decoder->stopThread();   // before the queue goes
    m_decoder->frames = nullptr;
    m_frames.reset();
    if (m_endCallback.empty())
        return;
    // Cleared before it runs, so that the callback may set the next one.
    const std::string callback = std::move(m_endCallback);
    m_endCallback.clear();
    script::execBuffer(callback.c_str(), callback.size(), "video end");
}

void RenderLayerVideo::update(float) {
    if (!m_glTexture || !m_frames)
        return;
    if (m_blockEvents)
        RenderLayerScript::suppressElementEventsThisFrame();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);

    // The decoder finishes when it has made its last frame; the video ends
    // once that frame has been shown (at once when the script stopped it).
    Theora::Decoder& decoder = *m_decoder;
    if (decoder.hasFlag(Theora::Decoder::Finished) && (m_stopped || !m_frames->pending())) {
        finish();
        if (!isLive(this) || m_decoder.get() != &decoder)
            return;   // the callback removed this layer or started another video
    } else {
        if (decoder.decodesOnThread())
            decoder.readSettings();
        else if (!decoder.hasFlag(Theora::Decoder::Finished))
            decoder.step();
        if (Theora::FrameSlot* slot = m_frames->takeReady()) {
            const float now = m_frames->now();
            const bool drop = d_videoFrameSkip->value.b && now - kLateSeconds > slot->time && !m_skipped;
            m_skipped = drop;
            decoder.setFlag(Theora::Decoder::SkipConversion, m_skipped);
            if (!drop)
                upload(slot->pixels.get());
            m_frames->release(slot);
        }
    }

    // setPauseFrames(n): the hold starts at the end of the next update and
    // ends n - 1 updates later; a negative n holds until told otherwise.
    if (m_pauseRequested) {
        m_pauseRequested = false;
        decoder.pauseClock(Theora::Decoder::PauseHold, true);
        decoder.setFlag(Theora::Decoder::Paused, true);
    }
    if (m_pauseFrames > 0)
        --m_pauseFrames;
    if (m_pauseFrames == 0) {
        decoder.pauseClock(Theora::Decoder::PauseHold, false);
        decoder.setFlag(Theora::Decoder::Paused, false);
        m_pauseFrames = -1;
    }
}

void RenderLayerVideo::render(float) {
    if (!m_glTexture || !m_visible || !m_frameUploaded || !m_directTextureName.empty())
        return;
    render::beginOverlay(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    render::applyViewport(false);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);

    render::ScreenQuad quad;
    render::initQuad(quad);
    const float a = m_alpha * 255.0f;
    render::Rgba colour{255, 255, 255, uint8_t(a < 0 ? 0 : a > 255 ? 255 : int(a))};
    const float x0 = float(m_x), y0 = float(m_y), x1 = float(m_x + m_width), y1 = float(m_y + m_height);
    render::setQuadRect(quad, colour, x0, y0, x1, y1);
    quad.textured = 1;   // with the texture bound above
    render::setQuadVertex(quad, 0, x1, y0, m_uMax, 0.0f);
    render::setQuadVertex(quad, 1, x0, y0, 0.0f, 0.0f);
    render::setQuadVertex(quad, 2, x1, y1, m_uMax, m_vMax);
    render::setQuadVertex(quad, 3, x0, y1, 0.0f, m_vMax);
    render::drawQuad(quad);
    render::endOverlay();
}

void dropVideoTextures() {
    for (RenderLayerVideo* layer : g_videoLayers)
        layer->dropTexture();
}

void restoreVideoTextures() {
    for (RenderLayerVideo* layer : g_videoLayers)
        if (layer->textureLost())
            layer->createVideoTexture();
}

void pauseVideoClocks(bool paused) {
    g_appPaused = paused;
    for (Theora::Decoder* decoder : g_decoders)
        decoder->pauseClock(Theora::Decoder::PauseApp, paused);
}
