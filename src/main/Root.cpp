#include "main/Root.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>

#include "config/Config.h"
#include "core/Log.h"
#include "audio/MediaManager.h"
#include "input/InputHub.h"
#include "layers/LayerManager.h"
#include "layers/RenderLayerSWF.h"
#include "layers/RenderLayerScript.h"
#include "layers/RenderLayerVideo.h"
#include "layers/SwfTextDrawing.h"
#include "main/RootCVars.h"
#include "particles/Tables.h"
#include "particles/fxManager.h"
#include "platform/Desktop.h"
#include "platform/Host.h"
#include "profiler/LoadProfile.h"
#include "profiler/Profiler.h"
#include "profiler/Stats.h"
#include "profiler/overlay/ProfilerOverlay.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "script/GameScript.h"
#include "script/ScriptHost.h"
#include "script/StringTable.h"
#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/builtins/builtins.h"
#include "swf/display/edit_text_character.h"
#include "swf/render/render_handler.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"
#include "vfs/VFS.h"

int frameDelayMs = 1;
bool aspectTogglePending = false;
float sinTable[360];
float cosTable[360];

namespace {

// The single-instance test runs once per process.
bool instanceTested = false;
bool otherInstanceRunning = false;

void fillTrigTables() {
    for (int i = 0; i < 360; ++i) {
        sinTable[i] = std::sin(float(i) * 0.017453292f);
        cosTable[i] = std::cos(float(i) * 0.017453292f);
    }
}

// The player looks for an optional tessellation cache beside each movie;
// its absence is no news.
bool isCacheFileName(const char* name) {
    size_t length = strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".gsc") == 0;
}

// The SWF player opens every movie through the VFS: the stream reads the
// record's whole contents and carries the requested name.
swf::base_file* openSwfFile(const char* name) {
    VFS::File* file = VFS::find(name);
    if (!file) {
        if (!isCacheFileName(name))
            core::logMissingFile("movie", name);
        return nullptr;
    }
    const char* bytes = file->data(0, 0);
    if (!bytes && file->size() != 0)
        return nullptr;
    auto* stream = new swf::base_file(swf::base_file::memory_buffer, int(file->size()), bytes ? bytes : "");
    stream->set_name(name);
    return stream;
}

// Event sounds of movies play through the media manager with its defaults.
void playSwfSound(const char* name) {
    if (MediaManager* media = MediaManager::instance())
        media->playSound(name);
}

// SWF player messages go to the developer log, when one was asked for.
void logSwfMessage(bool isError, const char* text) { core::devLog(isError ? "player error" : "player", "%s", text); }

// Video layers follow the application's pause and the window re-creation.
void setVideoHooks(bool on) {
    MediaManager::setVideoClockHook(on ? pauseVideoClocks : nullptr);
    render::displayHooks().unloadVideoTextures = on ? dropVideoTextures : nullptr;
    render::displayHooks().reloadVideoTextures = on ? restoreVideoTextures : nullptr;
}

swf::engine_texture_bridge textureBridge;
swf::handler_mask_renderer maskRenderer;   // clip-depth masks as stencil levels

}  // namespace

Root::Root() : Kest::Singleton<Root>(this) {
    bindCallback(this, &Root::onFlagsChanged);
    input::AppHooks hooks;
    hooks.requestQuit = [] { Root::instance()->setFlag(QUIT, true); };
    hooks.setInactive = [](bool inactive) { Root::instance()->setFlag(PAUSED, inactive); };
    hooks.frameCount = [] { return Root::instance()->frameCount(); };
    hooks.frameTime = [] { return Root::instance()->dt(); };
    hooks.isPaused = [] { return Root::instance()->isPaused(); };
    input::setAppHooks(hooks);
}

Root::~Root() { input::setAppHooks(input::AppHooks{}); }

// Steps a subsystem of its own brings (SWF player, fonts, sound, input,
// particles, profiler) join this list where their place is.
bool Root::init() {
    static float initMs = 0;
    static int inits = 0;
    profiler::LoadProfileScope loadTimer(initMs, inits);
    loadTimer.finish("Root::init", "Inited application");
    m_startTick = platform::tickCountMs();
    platform::declareDpiAware();
    fillTrigTables();
    mountContent();
    StringTable::load("strings.st");
    // The interpreter first, so that the player gets the script globals.
    swf::install_action_interpreter();
    swf::install_builtin_classes();
    swf::set_extension_module_folder(
        std::filesystem::absolute("modules").lexically_normal().string().c_str());
    m_player = new swf::player;
    m_player->add_ref();
    readConfiguration();
    if (!singleInstanceCheck())
        return false;
    startSwfRendering();
    m_trueTypeRegistry = new render::TrueTypeRegistry;
    render::setTrueTypeRegistry(m_trueTypeRegistry);
    swf::register_drawtext_callback(drawSwfText);
    m_scriptHostStarted = script::init();
    // A re-created window gets the pointer's visibility and confinement back.
    render::displayHooks().reapplyCursor = platform::reapplyPointer;
    if (!render::initDisplay())
        return false;
    m_displayStarted = true;
    m_player->set_force_realtime_framerate(false);
    m_renderHandler->set_antialiasing(true);
    render::clearAndPresentTwice();
    new MediaManager;
    swf::register_sound_play_callback(playSwfSound);
    m_layerManager = new LayerManager;
    setVideoHooks(true);
    input::resetState();
    startParticles();
    render::loadAllFonts();
    m_fontsLoaded = true;
    if (!runStartScript())
        return false;
    setFlag(PAUSED, false);
    return true;
}

// A game that cannot start says why: the failure text is for the standard
// error stream, and start-up ends.
bool Root::runStartScript() {
    int32_t code = script::runStartScript("_init.lua");
    if (code == script::EXEC_NOT_FOUND) {
        std::error_code error;
        m_failure = "no _init.lua in the game's files (game directory " +
                    std::filesystem::current_path(error).string() + ")";
        return false;
    }
    if (code != script::EXEC_OK) {
        m_failure = "_init.lua failed: " + script::lastErrorMessage();
        if (!script::lastErrorTrace().empty())
            m_failure += "\n" + script::lastErrorTrace();
        return false;
    }
    m_updateFrame = script::getGlobalFunctionRef("update_frame");
    if (m_updateFrame == script::kNoRef) {
        m_failure = "_init.lua defines no function update_frame(dt), which the engine calls every frame";
        return false;
    }
    return true;
}

// "vfscfg" first, so that "vfs.cfg" can choose the variant tags before the
// package and the loose files compete for the table.
void Root::mountContent() {
    VFS::registerArchiveTypes();
    VFS::mount("filesystem", "vfscfg");
    readConfigFile("vfs.cfg");
    VFS::setVariantTags(cvars::vfsConfig->text.c_str());
    // A package that is there but cannot be read is worth a word: the game
    // then runs from its loose files, which may be old or missing.
    std::error_code error;
    if (!VFS::mount("sma2", "data.pak") && std::filesystem::exists("data.pak", error))
        fprintf(stderr, "playhead: the game package 'data.pak' cannot be read; going on with the loose files\n");
    VFS::mountTree(".");
}

// The particle system reads the root's degree tables and draws over the
// logical screen.
void Root::startParticles() {
    particle::setTrigTables(sinTable, cosTable);
    m_particleManager = new particle::fxManager(new particle::fxGLRenderContext);
    m_particleManager->setViewport(cvars::d_windowWidth->value.i, cvars::d_windowHeight->value.i);
}

void Root::readConfiguration() {
    readConfigFile("config.cfg");
    readConfigFile("config.own");
}

void Root::startSwfRendering() {
    swf::register_file_opener_callback(openSwfFile);
    swf::register_log_callback(logSwfMessage);
    m_renderHandler = swf::create_render_handler_ogl();
    swf::set_render_handler(m_renderHandler);
    swf::set_texture_bridge(&textureBridge);
    swf::set_mask_renderer(&maskRenderer);
    RenderLayerSWF::setPlayer(m_player);
    RenderLayerScript::setFrameCounter(&m_timer.frameCount);
}

bool Root::singleInstanceCheck() {
    if (!instanceTested && !cvars::d_mutexName->text.empty()) {
        instanceTested = true;
        otherInstanceRunning =
            platform::acquireInstanceLock(cvars::d_mutexName->text) == platform::InstanceLock::AlreadyHeld;
    }
    return !otherInstanceRunning;
}

void Root::run() {
    for (;;) {
        profiler::resetStatsLines();
        profiler::profilerBeginFrame();
        if (aspectTogglePending) {
            render::clearAndPresentTwice();
            render::toggleKeepAspect();
            aspectTogglePending = false;
        }
        if (platform::terminationRequested())
            setFlag(QUIT, true);
        if (flags & QUIT)
            break;
        render::clearFrame(false);
        if ((flags & PAUSED) && cvars::d_pauseQuad->value.b)
            render::drawPauseQuad();
        update();
        profiler::recordFrameBatches();
        profiler::drawProfilerOverlays();
        endFrame();
        platform::sleepMs(frameDelayMs);
        profiler::profilerEndFrame();
    }
    if (m_statsInterval)
        m_frameReport.print();
    swf::set_render_handler(nullptr);
    render::shutdownDisplay();
    m_displayStarted = false;
}

// Presents the frame; with a frame limit, the last frame may be saved first.
void Root::endFrame() {
    bool lastFrame = m_frameLimit && ++m_framesRun >= m_frameLimit;
    if (lastFrame && !m_screenshotPath.empty() && !render::saveScreenshotPng(m_screenshotPath.c_str()))
        fprintf(stderr, "playhead: could not write the screenshot '%s'\n", m_screenshotPath.c_str());
    static profiler::ProfilerNode* node = nullptr;
    {
        profiler::ProfileScope scope(profiler::engineNode(node, "present"));
        render::present();
    }
    if (m_statsInterval)
        reportStats();
    if (lastFrame)
        setFlag(QUIT, true);
}

void Root::reportStats() {
    ++m_framesPresented;
    m_frameReport.framePresented(m_framesPresented);
    if (m_framesPresented == 1)
        printf("stats: first frame presented %u ms after start-up began\n",
               platform::tickCountMs() - m_startTick);
    if (m_framesPresented % m_statsInterval == 0) {
        printf("stats: frame %u resident %llu KiB\n", m_framesPresented,
               (unsigned long long)(platform::residentMemoryBytes() / 1024));
        // The driver keeps the first error since the last query.
        if (GLenum error = glGetError(); error != GL_NO_ERROR)
            printf("stats: GL error 0x%04x\n", unsigned(error));
        if (long alErrors = alErrorCount(); alErrors != m_alErrorsReported) {
            printf("stats: OpenAL errors %ld\n", alErrors - m_alErrorsReported);
            m_alErrorsReported = alErrors;
        }
    }
    fflush(stdout);
}

bool Root::update() {
    if (!(flags & PAUSED))
        m_timer.update();
    float t = m_timer.dt;
    if (t == 0.0f)
        return false;
    if (cvars::d_Pause->value.b)
        t = 0.0f;
    static profiler::ProfilerNode* node = nullptr;
    profiler::ProfileScope scope(profiler::engineNode(node, "update_frame"));
    if (m_updateFrame != script::kNoRef)
        script::callNumber(m_updateFrame, double(t * cvars::d_updateSpeed->value.f));
    return true;
}

void Root::onFlagsChanged(unsigned mask, bool on) {
    if (!(mask & PAUSED))
        return;
    m_timer.pause(on);
    frameDelayMs = on ? 100 : 1;
    if (MediaManager* media = MediaManager::instance())
        media->pauseAll(on);
}

// Every step is skipped when its subsystem never started, so this is safe
// after a failed start-up.
void Root::onShutdown() {
    // A game without the hook simply has nothing to do at shutdown.
    if (m_scriptHostStarted && script::isGlobalFunction("on_shutdown"))
        script::execString("on_shutdown()");
    script::releaseRef(m_updateFrame);
    m_updateFrame = script::kNoRef;
    if (m_scriptHostStarted)
        script::shutdown();
    m_scriptHostStarted = false;
    delete m_trueTypeRegistry;
    m_trueTypeRegistry = nullptr;
    if (m_fontsLoaded)
        render::deleteAllFonts();
    m_fontsLoaded = false;
    swf::register_drawtext_callback(nullptr);
    swf::set_texture_bridge(nullptr);
    swf::set_mask_renderer(nullptr);
    swf::set_render_handler(nullptr);
    RenderLayerSWF::setPlayer(nullptr);
    RenderLayerScript::setFrameCounter(nullptr);
    delete m_renderHandler;
    m_renderHandler = nullptr;
    if (m_player)
        m_player->drop_ref();
    m_player = nullptr;
    delete m_particleManager;   // layers still holding systems hear of each one
    m_particleManager = nullptr;
    delete m_layerManager;
    m_layerManager = nullptr;
    swf::register_sound_play_callback(nullptr);
    setVideoHooks(false);
    delete MediaManager::instance();
    // A start-up that failed after the display came up leaves it open.
    if (m_displayStarted)
        render::shutdownDisplay();
    m_displayStarted = false;
    input::clearListeners();
    VFS::shutdown();
    core::closeLog();
}
