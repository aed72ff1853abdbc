/*
 * Drives the game's pointer as an SWF layer. init finds the pointer clip, the caption field and
 * the caption background in the cursor movie. Mouse-motion events move them through setPos, update
 * keeps the caption on screen, and render then draws the caption text over the movie.
 * setConnCharacter lifts a character out of its own movie into the cursor movie and saves its old
 * place in m_carried; putBackCarried restores it from there. A file-wide pointer names the newest
 * cursor, which the constructor publishes to the input hub and the destructor withdraws only while
 * it is still current.
 */
#include "layers/MouseCursor.h"

#include <SDL.h>

#include <cmath>

#include "config/CVar.h"
#include "input/InputHub.h"
#include "layers/FieldText.h"
#include "layers/LayerManager.h"
#include "platform/Desktop.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "render/ImageRgba.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"

namespace cvars {
// Read only by the constructor, which passes this text to RenderLayerSWF as the layer name.
CVar* d_cursorSWFName =
    declareCVar("d_cursorSWFName", CVAR_STRING, "cursor", 64, "cursor layer name; its movie is <name>.swf");
CVar* d_cursorCharName =
    declareCVar("d_cursorCharName", CVAR_STRING, "default_cursor", 64, "clip of the cursor movie that draws the pointer");
// Scales the background's pixel width in setCursorText: with 0.95, a 200-pixel background counts
// as 190 pixels when the stretch is worked out.
CVar* d_cursorTextBgWidth = declareCVar("d_cursorTextBgWidth", CVAR_FLOAT, "0.95", 32,
                                        "fraction of the caption background's width that the caption fills");
}  // namespace cvars

namespace {

// Each constructor sets this, and only the destructor of the cursor it still names clears it, so
// an older cursor's death leaves a newer one current.
MouseCursor* g_current = nullptr;

// Guards every value written into a matrix: NaN or infinity becomes 0 instead of spreading into
// the transform.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// SWF matrices hold translation in twips, 20 per pixel, so a pixel position of (12.5, 30) is
// stored as (250, 600). Scale and rotation are kept.
void setTranslation(swf::character& ch, float xPixels, float yPixels) {
    swf::matrix m = ch.get_matrix();
    m.m[0][2] = finiteOrZero(xPixels * 20.0f);
    m.m[1][2] = finiteOrZero(yPixels * 20.0f);
    ch.set_matrix(m);
}

// Converts the concatenated world translation back to pixels, so characters under different
// parents can be compared.
Vec2 worldPosition(const swf::character& ch) {
    const swf::matrix m = ch.get_world_matrix();
    return {m.m[0][2] / 20.0f, m.m[1][2] / 20.0f};
}

// Scale 1 (or s), no rotation; the translation stays.
void resetScale(swf::character& ch, float s) {
    swf::matrix m = ch.get_matrix();
    m.set_scale_rotation(s, s, 0.0f);
    ch.set_matrix(m);
}

// A missing movie or an empty or null name gives null without a lookup, so an optional movie part
// simply stays unset.
swf::character* findByName(swf::sprite_instance* movie, const char* name) {
    if (!movie || !name || !*name)
        return nullptr;
    return movie->get_character_by_name(swf::base_string(name), true, nullptr);
}

// Null unless the character reports itself as a sprite, so display-list calls are only made on
// clips.
swf::sprite_instance* asSprite(swf::character* ch) {
    return ch && ch->is(swf::AS_SPRITE) ? static_cast<swf::sprite_instance*>(ch) : nullptr;
}

// Keeps a value at or below a limit; the shift remembers how far it was
// pushed, so that it slides back by at most that much once there is room.
bool pushInAtMaximum(float& v, float limit, int& shift) {
    if (v > limit) {
        // The shift is an int, so fractions are dropped: pushing 110.7 down to 100 stores 10.
        shift += int(v - limit);
        v = limit;
        return true;
    }
    // Room has opened, so the stored shift is given back. With limit 100: v=110 gives v=100 and
    // shift 10; later v=95 has 5 of room, so v=100 and shift 5; then v=90 has 10 of room, more
    // than 5, so v=95 and shift 0.
    if (v < limit && shift > 0) {
        if (float(shift) < limit - v) {
            v += float(shift);
            shift = 0;
        } else {
            shift -= int(limit - v);
            v = limit;
        }
        return true;
    }
    return false;
}

// Mirror of pushInAtMaximum for a lower limit, with the shift negative. With limit 0: v=-8 gives
// v=0 and shift -8; later v=5 gives v=0 and shift -3.
bool pushInAtMinimum(float& v, float limit, int& shift) {
    if (v < limit) {
        shift += int(v - limit);
        v = limit;
        return true;
    }
    if (v > limit && shift < 0) {
        if (float(-shift) < v - limit) {
            v += float(shift);
            shift = 0;
        } else {
            shift += int(v - limit);
            v = limit;
        }
        return true;
    }
    return false;
}

}  // namespace

MouseCursor* MouseCursor::instance() { return g_current; }

// The cursor publishes itself before init. If init finds the pointer clip it hides the system
// pointer, and setHardware(true) then shows it again, so a new cursor starts in hardware mode.
MouseCursor::MouseCursor() : RenderLayerSWF(cvars::d_cursorSWFName->text.c_str()) {
    g_current = this;
    input::setCurrentCursor(this);
    init();
    setHardware(true);
}

// The carried character goes back while the cursor movie still exists. forgetLayer then drops
// every stack entry, so the manager never reaches a freed cursor.
MouseCursor::~MouseCursor() {
    putBackCarried();
    if (LayerManager* manager = LayerManager::instance())
        manager->forgetLayer(this);   // every entry, also when added twice
    for (auto& [name, pointer] : m_hardwareCursors)
        freeColorPointer(pointer);
    m_hardwareCursors.clear();
    // Platform state is reset only when this cursor is current, so a stale cursor cannot undo a
    // newer one's pointer setup.
    if (g_current == this) {
        g_current = nullptr;
        input::setCurrentCursor(nullptr);
        platform::useColorPointer(nullptr);
        platform::setPointerShown(true);
    }
    if (swf::edit_text_character* field = captionField(); field && field->get_user_ptr() == this)
        field->set_user_ptr(nullptr);
}

swf::edit_text_character* MouseCursor::captionField() const {
    return static_cast<swf::edit_text_character*>(m_cursorText.get());
}

// Every part of the movie is optional. Without the pointer clip the cursor stays hardware-only.
// Without an edit-text cursor_text, m_textSprite stays null and every caption method does nothing.
bool MouseCursor::init() {
    if (!RenderLayerSWF::init())
        return false;
    swf::sprite_instance* movie = root()->get_root_movie();
    if (swf::character* pointer = findByName(movie, cvars::d_cursorCharName->text.c_str())) {
        setFlag(CHARACTER_SET, false);
        m_cursorMatrix = pointer->get_matrix();
        m_cursorParent = pointer->get_parent();
        platform::setPointerShown(false);
        m_hardware = false;
        m_cursorCharacter = pointer;
        resetScale(*pointer, 1.0f);
    }
    swf::character* text = findByName(movie, "cursor_text");
    // A missing or non-edit-text field also skips the text_bg lookup, so m_textBg stays null.
    if (!text || !text->is(swf::AS_EDIT_TEXT))
        return true;
    m_cursorText = text;
    auto* field = static_cast<swf::edit_text_character*>(text);
    m_textSprite = std::make_unique<render::TextSprite>(render::trueTypeRegistry());
    int width = 0, height = 0;
    fieldtext::setUpSprite(*m_textSprite, *field, width, height);
    fieldtext::refresh(*m_textSprite, *field);
    // Engine data on the field: the player's text hook leaves it to us.
    field->set_user_ptr(this);
    // The background starts hidden; setCursorText shows it only when asked to and when the text
    // has a width.
    if (swf::character* background = findByName(movie, "text_bg")) {
        m_textBg = background;
        background->set_visible(false);
    }
    return true;
}

// The pointer clip shows "blank" in hardware mode, so only the system pointer is seen, and
// "default" in software mode; without a clip only the system pointer and the flag change.
void MouseCursor::setHardware(bool on) {
    platform::setPointerShown(on);
    m_hardware = on;
    if (!m_cursorCharacter)
        return;
    m_cursorCharacter->goto_labeled_frame(swf::base_string(on ? "blank" : "default"));
    resetScales();
}

void MouseCursor::resetScales() {
    if (!m_cursorCharacter)
        return;
    resetScale(*m_cursorCharacter, 1.0f);
    // The caption parts get scale 1/m_scale, and only when a background exists.
    if (m_textBg) {
        resetScale(*m_textBg, 1.0f / m_scale);
        if (m_cursorText)
            resetScale(*m_cursorText, 1.0f / m_scale);
    }
}

// The carried item sits at the pointer plus the item delta: pointer (300, 200) with delta (-16, 8)
// puts it at (284, 208).
void MouseCursor::setPos(float x, float y) {
    m_pos = {finiteOrZero(x), finiteOrZero(y)};
    if (m_cursorCharacter)
        setTranslation(*m_cursorCharacter, x, y);
    if (m_attached)
        setTranslation(*m_attached, x + float(m_itemDx), y + float(m_itemDy));
}

// The cursor movie never hears the mouse itself.
void MouseCursor::onEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        // FROZEN is set by sendPosEvent with follow false; while it is set, the cursor ignores
        // motion and stays where it was.
        if (!hasFlag(FROZEN))
            setPos(float(event.motion.x), float(event.motion.y));
    } else if (event.type == SDL_WINDOWEVENT && !m_hardware) {
        // Outside the window the system's pointer is the only one there is.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            platform::setPointerShown(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            platform::setPointerShown(false);
    }
}

// Hardware mode toggles only the system pointer; software mode toggles only the pointer clip, and
// does nothing without one.
void MouseCursor::setCursorVisible(bool visible) {
    if (m_hardware)
        platform::setPointerShown(visible);
    else if (m_cursorCharacter)
        m_cursorCharacter->set_visible(visible);
}

// In hardware mode the system's pointer changes first: it needs no cursor
// movie, so a cursor without one still switches its hardware shapes.
bool MouseCursor::setCursorFrame(const char* name) {
    // The answer tells whether the clip's frame changed in software mode; hardware mode answers
    // true whenever a clip exists.
    if (!name)
        return false;
    if (m_hardware) {
        if (auto it = m_hardwareCursors.find(name); it != m_hardwareCursors.end())
            platform::useColorPointer(it->second);
    }
    if (!m_cursorCharacter)
        return false;
    swf::gc_ptr<swf::character> pointer = m_cursorCharacter;
    if (m_hardware) {
        // Hardware mode uses the name followed by "_", so "hand" goes to "hand_", and only when
        // that frame is not already showing.
        const swf::base_string label((std::string(name) + "_").c_str());
        if (pointer->getLabeledFrame(label) != pointer->get_current_frame())
            pointer->goto_labeled_frame(label);
        return true;
    }
    const int wanted = pointer->getLabeledFrame(swf::base_string(name));
    const int current = pointer->get_current_frame();
    // A cursor showing "penalty" keeps it while the mouse is locked, and the call answers false.
    if (current == pointer->getLabeledFrame(swf::base_string("penalty")) && input::mouseLocked())
        return false;
    if (wanted != current)
        pointer->goto_labeled_frame(swf::base_string(name));
    return wanted != current;
}

// A failed load or a failed pointer leaves the table unchanged. A name already present has its old
// colour pointer freed and replaced, so each name holds one pointer, and the destructor frees it.
void MouseCursor::addHardwareCursor(const char* name, const char* imageFile, int hotX, int hotY) {
    if (!name)
        return;
    render::RgbaImage image;
    if (!render::loadImageRgba(imageFile, image))
        return;
    platform::ColorPointer* pointer =
        platform::createColorPointer(image.pixels.data(), image.width, image.height, hotX, hotY);
    if (!pointer)
        return;
    auto [it, added] = m_hardwareCursors.emplace(name, pointer);
    if (!added) {
        platform::freeColorPointer(it->second);
        it->second = pointer;
    }
}

// The carried character goes back where it came from: its parent, depth,
// matrix and event hook; a parent that is gone meanwhile takes nothing back.
void MouseCursor::putBackCarried() {
    swf::gc_ptr<swf::character> item = m_attached;
    if (!item)
        return;
    // m_attached is cleared first, so the item is no longer treated as carried while it moves
    // back.
    m_attached = nullptr;
    if (swf::sprite_instance* holder = asSprite(item->get_parent()))
        holder->remove_display_object(item.get());
    item->set_matrix(m_carried.matrix);
    // The saved parent is weak: if it has been destroyed, the item ends up with no parent and in
    // no display list.
    swf::gc_ptr<swf::character> parent = m_carried.parent.get();
    item->set_parent(parent.get());
    if (swf::sprite_instance* clip = asSprite(parent.get()))
        clip->add_display_object(item.get(), m_carried.depth, true, item->get_cxform(), item->get_matrix(),
                                 item->get_ratio(), item->get_clip_depth());
    item->set_event_hook(m_carried.eventHook);
    item->set_depth(m_carried.depth);
    item->goto_frame(0);
    item->goto_frame(1);
    // Cleared so nothing from this item carries over to the next one.
    m_carried = CarriedState{};
}

// Any carried item is put back first, so at most one is carried at a time. A null character, a
// missing movie or the pointer clip itself ends after that put-back.
void MouseCursor::setConnCharacter(swf::character* character) {
    swf::gc_ptr<swf::character> item = character;   // held across the put-back
    putBackCarried();
    if (!item || !root() || item == m_cursorCharacter)
        return;
    swf::sprite_instance* movie = root()->get_root_movie();
    m_carried.matrix = item->get_matrix();
    m_carried.parent = item->get_parent();
    m_carried.depth = item->get_depth();
    m_carried.frame = item->get_current_frame();
    m_carried.eventHook = item->get_event_hook();
    // A carried character raises no element events.
    item->set_event_hook(nullptr);
    if (swf::sprite_instance* parent = asSprite(item->get_parent()))
        parent->remove_display_object(item.get());
    item->set_parent(movie);
    // Just below the pointer graphic.
    const int depth = (m_cursorCharacter ? m_cursorCharacter->get_depth() : 0) - 10;
    movie->add_display_object(item.get(), depth, true, item->get_cxform(), item->get_matrix(), item->get_ratio(),
                              item->get_clip_depth());
    item->goto_frame(1);
    m_attached = item;
    // Places the item at once from the last pointer position, without waiting for motion.
    setPos(m_pos.x, m_pos.y);
}

std::string MouseCursor::connectedName() const { return m_attached ? m_attached->get_name().c_str() : ""; }

// Takes effect at the next setPos.
void MouseCursor::setItemDelta(int dx, int dy) {
    m_itemDx = dx;
    m_itemDy = dy;
}

// A null text hides the caption and its background. Otherwise the sprite is rebuilt and measured,
// and, when asked, the background is stretched horizontally to fit the text.
void MouseCursor::setCursorText(const char* text, bool withBackground) {
    swf::edit_text_character* field = captionField();
    if (!field || !m_textSprite)
        return;
    if (m_textBg)
        m_textBg->set_visible(false);
    if (!text) {
        field->set_visible(false);
        return;
    }
    field->set_visible(true);
    field->set_text(swf::base_string(text));
    fieldtext::refresh(*m_textSprite, *field);
    m_textSprite->render(false);   // measures the text
    const float textWidth = float(m_textSprite->textWidth());
    if (!withBackground || !m_textBg || textWidth <= 0.0f)
        return;
    // A background 4000 twips (200 pixels) wide with factor 0.95 counts as 190 pixels, so a
    // 95-pixel text at x-scale 1 gives x-scale 0.5.
    const float backgroundWidth = m_textBg->get_width() / 20.0f * cvars::d_cursorTextBgWidth->value.f;
    const float s = m_textBg->get_matrix().get_x_scale();
    swf::matrix m = m_textBg->get_matrix();
    m.set_scale_rotation(finiteOrZero(textWidth * s / backgroundWidth), 1.0f, 0.0f);
    m_textBg->set_matrix(m);
    // The background starts where the caption starts.
    const Vec2 from = worldPosition(*m_textBg), to = worldPosition(*field);
    const swf::matrix own = m_textBg->get_matrix();
    // The background's local translation moves by the world offset from the background to the
    // field.
    setTranslation(*m_textBg, own.m[0][2] / 20.0f + to.x - from.x, own.m[1][2] / 20.0f + to.y - from.y);
    m_textBg->set_visible(true);
}

// Only follow matters: false freezes the cursor against pointer motion, true releases it.
void MouseCursor::sendPosEvent(int, int, bool follow) { setFlag(FROZEN, !follow); }

void MouseCursor::update(float dt) {
    // The movie advances first, so the caption is placed against this frame's positions.
    RenderLayerSWF::update(dt);
    if (m_cursorText && m_textSprite)
        keepCaptionOnScreen();
}

// The caption stays inside the screen, or inside the letter-box of the
// aspect-keeping full-screen mode.
void MouseCursor::keepCaptionOnScreen() {
    swf::character& field = *m_cursorText;
    const float w = float(render::logicalWidth()), h = float(render::logicalHeight());
    float left = 0.0f, right = w, bottom = h;
    const render::DisplayState& d = render::displayState();
    if (render::isFullscreen() && render::keepAspect() && d.desktopWidth > 0 && d.desktopHeight > 0) {
        // With logical width 1024, desktop width 1280 and cropX -160: g = int(1024/1280*160) =
        // 128, so the caption stays between x=128 and x=896.
        const float g = float(int(w / float(d.desktopWidth) * float(-d.fit.cropX)));
        left = g;
        right = w - g;
        bottom = h - float(int(h / float(d.desktopHeight) * float(-d.fit.cropY)));
    }
    const Vec2 start = worldPosition(field);
    Vec2 p = start;
    bool moved = false;
    if (m_attached) {
        // A carried item centres the caption on it: its x translation plus half its width
        // (width/40 turns twips into half pixels).
        const float wanted = m_attached->get_matrix().m[0][2] / 20.0f + m_attached->get_width() / 40.0f;
        if (p.x != wanted) {
            p.x = wanted;
            moved = true;
        }
    }
    // The right edge is checked first; the left limit is tried only when nothing was pushed in at
    // the right. Both edges share one shift.
    if (!pushInAtMaximum(p.x, right - float(m_textSprite->textWidth()), m_textShiftX))
        moved |= pushInAtMinimum(p.x, left, m_textShiftX);
    else
        moved = true;
    // Vertically only the bottom is checked, against half the sprite height.
    moved |= pushInAtMaximum(p.y, bottom - float(m_textSprite->height()) / 2.0f, m_textShiftY);
    if (!moved)
        return;
    // Field and background move by the same offset, so the background stays under the caption.
    const float dx = p.x - start.x, dy = p.y - start.y;
    const swf::matrix own = field.get_matrix();
    setTranslation(field, own.m[0][2] / 20.0f + dx, own.m[1][2] / 20.0f + dy);
    if (m_textBg) {
        const swf::matrix bg = m_textBg->get_matrix();
        setTranslation(*m_textBg, bg.m[0][2] / 20.0f + dx, bg.m[1][2] / 20.0f + dy);
    }
}

void MouseCursor::render(float dt) {
    RenderLayerSWF::render(dt);
    // The caption is drawn after the movie, and only when the layer and the field are visible.
    if (isVisible() && m_cursorText && m_textSprite && m_cursorText->get_visible())
        drawCaption();
}

// Over the movie, in the field's world transform (pixels).
void MouseCursor::drawCaption() {
    // The sprite is re-rendered, and the field's 2x3 world matrix becomes a column-major OpenGL
    // 4x4. Scale and rotation fill the first two columns and the translation, turned from twips
    // into pixels, fills the last.
    m_textSprite->render(false);
    const swf::matrix m = m_cursorText->get_world_matrix();
    const GLfloat mat[16] = {finiteOrZero(m.m[0][0]), finiteOrZero(m.m[1][0]), 0, 0,
                             finiteOrZero(m.m[0][1]), finiteOrZero(m.m[1][1]), 0, 0,
                             0, 0, 1, 0,
                             finiteOrZero(m.m[0][2] / 20.0f), finiteOrZero(m.m[1][2] / 20.0f), 0, 1};
    render::beginOverlay();
    glMultMatrixf(mat);
    m_textSprite->draw();
    render::endOverlay();
}
