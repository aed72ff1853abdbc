// RenderLayerVideo: plays one Ogg Theora video from the file system, either
// as a screen quad of its own or into a named engine texture that movies
// show (ImportAssets2 "video_texture" / "direct_texture"). The layer owns the
// decoder and its frame queue, steps the decoder once per update, uploads
// the picture that is due and runs the script's end callback once when the
// video finishes.
//
//   intro = new_layer_video("intro")
//   layer_mgr():addLayer(intro, 50)
//   intro:setEndCallback("on_intro_done()")
//   intro:playVideo("intro.ogv", false, false, true)
//
// The decoders' clocks stop while the application is inactive
// (pauseVideoClocks, from the media manager) and while setPauseFrames holds
// the picture.
#pragma once

#include <memory>
#include <string>

#include "layers/RenderLayer.h"

namespace Theora {
class Decoder;
class FrameQueue;
}  // namespace Theora

class RenderLayerVideo : public RenderLayer {
public:
    explicit RenderLayerVideo(const char* name);
    ~RenderLayerVideo() override;

    void render(float dt) override;
    void update(float dt) override;
    bool isVisible() override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }

    // Does nothing when the file system has no such file.
    void playVideo(const char* fileName, bool alpha, bool loop, bool blockEvents);
    void stopVideo();
    void setVideoPos(int x, int y);
    void setPauseFrames(int n);
    void setAlpha(float alpha) { m_alpha = alpha; }
    float alpha() const { return m_alpha; }
    void setEndCallback(const char* text) { m_endCallback = text ? text : ""; }
    const std::string& endCallback() const { return m_endCallback; }
    void setDirectTextureID(const char* name) { m_directTextureName = name ? name : ""; }
    bool isDirectTextureIDSet() const { return !m_directTextureName.empty(); }
    float time() const;
    const char* fileName() const;
    // Why the current video cannot play ("" when it can, or without one).
    const char* errorText() const;

    // Window re-creation: textures go with the old context and come back.
    void dropTexture();
    void createVideoTexture();

    Theora::Decoder* decoder() const { return m_decoder.get(); }
    bool playing() const { return m_frames != nullptr; }
    unsigned glTexture() const { return m_glTexture; }
    int texWidth() const { return m_texWidth; }
    int texHeight() const { return m_texHeight; }
    float uMax() const { return m_uMax; }
    float vMax() const { return m_vMax; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool frameUploaded() const { return m_frameUploaded; }
    bool textureLost() const { return m_textureLost; }

private:
    void finish();
    void upload(const uint32_t* pixels);
    unsigned targetTexture() const;   // where frames go now; 0 for nowhere

    int m_texWidth = 0;
    int m_texHeight = 0;
    float m_uMax = 0.0f;
    float m_vMax = 0.0f;
    bool m_visible = true;
    bool m_blockEvents = false;
    bool m_textureLost = false;
    int m_x = 0, m_y = 0;
    int m_width = 0, m_height = 0;
    unsigned m_glTexture = 0;
    unsigned m_storageTexture = 0;   // the texture whose storage the frames were sized into
    std::unique_ptr<Theora::FrameQueue> m_frames;
    std::unique_ptr<Theora::Decoder> m_decoder;
    float m_alpha = 1.0f;
    std::string m_directTextureName;
    bool m_skipped = false;
    bool m_stopped = false;   // stopVideo: end without showing what is queued
    bool m_frameUploaded = false;
    std::string m_endCallback;
    int m_pauseFrames = -1;
    bool m_pauseRequested = false;
    bool m_holding = false;   // setPauseFrames holds the clock now
};

// Engine-side operations over every video layer.
void dropVideoTextures();             // before the GL context goes
void restoreVideoTextures();          // after the new context and engine textures exist
void pauseVideoClocks(bool paused);   // the application became inactive or active again
