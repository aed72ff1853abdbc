// RenderLayerScript::Element: one named character of a script layer's movie,
// with its event handlers and the geometry scripts read and set.
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "layers/RenderLayerScript.h"
#include "layers/ScriptLayerScript.h"
#include "render/fonts/TextSprite.h"
#include "script/ScriptHost.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/vm/event_id.h"

using Element = RenderLayerScript::Element;

namespace {

// One stamp per handler id for the whole program: in any one frame each
// handler id runs for at most one element, the first dispatched.
constexpr uint32_t kNeverRun = 0xFFFFFFFFu;
uint32_t g_handlerStamps[eiEventsCount] = {kNeverRun, kNeverRun, kNeverRun, kNeverRun, kNeverRun, kNeverRun,
                                           kNeverRun, kNeverRun, kNeverRun, kNeverRun, kNeverRun, kNeverRun};

// The application's frame counter; without one (tools) every dispatch
// counts as a frame of its own.
const uint32_t* g_frameCounter = nullptr;

uint32_t currentFrame() {
    static uint32_t standalone = 0;
    return g_frameCounter ? *g_frameCounter : ++standalone;
}

int handlerForPlayerEvent(int playerEvent) {
    switch (playerEvent) {
    case swf::event_id::PRESS: return eiLeftClick;
    case swf::event_id::RELEASE: return eiRelease;
    case swf::event_id::RELEASE_OUTSIDE: return eiReleaseOutside;
    case swf::event_id::ROLL_OVER: return eiRollOver;
    case swf::event_id::ROLL_OUT: return eiRollOut;
    case swf::event_id::DRAG_OVER: return eiDragOver;
    case swf::event_id::DRAG_OUT: return eiDragOut;
    case swf::event_id::PRESS_DRAG: return eiDrag;
    default: return -1;
    }
}

// Every live element, so that a character's user pointer is only ever
// taken for an element when it is one.
std::unordered_set<const void*>& liveElements() {
    static std::unordered_set<const void*> elements;
    return elements;
}

int elementEventHook(swf::character* ch, const swf::event_id& id) {
    if (Element* element = Element::fromUserPtr(ch ? ch->get_user_ptr() : nullptr))
        element->dispatch(id.id);
    return 0;
}

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Bound sizes below the smallest normal float (negative ones too) are 0.
float sizeOrZero(float v) { return v < FLT_MIN ? 0.0f : v; }

}  // namespace

void RenderLayerScript::setFrameCounter(const uint32_t* frames) { g_frameCounter = frames; }

void RenderLayerScript::suppressElementEventsThisFrame() {
    const uint32_t frame = currentFrame();
    for (uint32_t& stamp : g_handlerStamps)
        stamp = frame;
}

Element* Element::fromUserPtr(void* user) {
    return user && liveElements().count(user) ? static_cast<Element*>(user) : nullptr;
}

Element::Element(swf::character* character, RenderLayerScript* layer)
    : m_character(character), m_layer(layer), m_name(character ? character->get_name().c_str() : "") {
    liveElements().insert(this);
    bindCallback(this, &Element::onFlagsChanged);
    if (character)
        character->set_user_ptr(this);
    setFlag(VISIBLE, true);
    createTextSprite();
}

// The character may outlive its element (the player still holds it): it
// must never find the element again.
Element::~Element() {
    detach();
    liveElements().erase(this);
}

void Element::detach() {
    if (!m_character)
        return;
    if (m_character->get_user_ptr() == this) {
        m_character->set_user_ptr(nullptr);
        m_character->set_event_hook(nullptr);
    }
    m_character = nullptr;
}

void Element::onFlagsChanged(unsigned mask, bool on) {
    if (!m_character)
        return;
    if (mask & ACTIVE)
        m_character->set_event_hook(on ? elementEventHook : nullptr);
    if (mask & VISIBLE)
        m_character->set_visible(on);
}

void Element::dispatch(int playerEvent) {
    const int id = handlerForPlayerEvent(playerEvent);
    if (id < 0)
        return;
    const uint32_t frame = currentFrame();
    if (g_handlerStamps[id] == frame)
        return;
    g_handlerStamps[id] = frame;
    const std::string code = m_handlers[size_t(id)];   // the handler may replace itself
    if (!code.empty())
        script::execString(code.c_str());
}

void Element::update(float dt) {
    const std::string& function = m_handlers[eiUpdate];
    if (function.empty())
        return;
    script::getGlobal(function.c_str());
    script::pushReference<Element>(this);
    script::pushNumber(dt);
    script::protectedCall(2);
}

void Element::setName(const char* name) {
    m_name = name ? name : "";
    if (m_character)
        m_character->set_name(swf::base_string(m_name.c_str()));
}

bool Element::setEventHandler(int id, const char* code) {
    if (id < 0 || id >= eiEventsCount)
        return false;
    m_handlers[size_t(id)] = code ? code : "";
    return true;
}

const char* Element::eventHandler(int id) const {
    return id >= 0 && id < eiEventsCount ? m_handlers[size_t(id)].c_str() : "";
}

// The character let go no longer points at the element, so that it can
// never reach it (or whatever later lives at its address) again.
void Element::checkCharacter() {
    swf::sprite_instance* movie = m_layer && m_layer->root() ? m_layer->root()->get_root_movie() : nullptr;
    detach();
    m_character = movie ? movie->get_character_by_name(swf::base_string(m_name.c_str()), true, nullptr) : nullptr;
}

// --- geometry ------------------------------------------------------------------

Vec2& Element::getPos(bool global) {
    Vec2& out = global ? m_worldPos : m_localPos;
    if (m_character) {
        const swf::matrix m = global ? m_character->get_world_matrix() : m_character->get_matrix();
        out.x = m.m[0][2] / 20.0f;
        out.y = m.m[1][2] / 20.0f;
    }
    return out;
}

// A global position undoes only the parents' translation, not their scale
// or rotation.
void Element::setPos(const Vec2& pos, bool global) {
    if (!m_character)
        return;
    swf::matrix m = m_character->get_matrix();
    float dx = 0, dy = 0;
    if (global) {
        const swf::matrix world = m_character->get_world_matrix();
        dx = (world.m[0][2] - m.m[0][2]) / 20.0f;
        dy = (world.m[1][2] - m.m[1][2]) / 20.0f;
    }
    m.m[0][2] = finiteOrZero((pos.x - dx) * 20.0f);
    m.m[1][2] = finiteOrZero((pos.y - dy) * 20.0f);
    m_character->set_matrix(m);
}

Vec2 Element::getSize() const {
    Vec2 size;
    if (m_character) {
        const swf::rect b = m_character->get_bound();
        size.x = sizeOrZero(b.width() / 20.0f);
        size.y = sizeOrZero(b.height() / 20.0f);
    }
    return size;
}

Vec2 Element::getScaleSeparated(bool global) const {
    Vec2 scale;
    if (m_character) {
        const swf::matrix m = global ? m_character->get_world_matrix() : m_character->get_matrix();
        scale.x = m.get_x_scale();
        scale.y = m.get_y_scale();
    }
    return scale;
}

void Element::setScaleSeparated(float sx, float sy) {
    if (!m_character)
        return;
    swf::matrix m = m_character->get_matrix();
    m.set_scale_rotation(sx, sy, m.get_rotation());
    m_character->set_matrix(m);
    if (m_textSprite)
        m_textSprite->setSize(int(float(m_textWidth) * sx), int(float(m_textHeight) * sy));
}

float Element::getAngle() const { return m_character ? m_character->get_matrix().get_rotation() : 0.0f; }

void Element::setAngle(float angle) {
    if (!m_character)
        return;
    swf::matrix m = m_character->get_matrix();
    const float scale = m.get_x_scale();
    m.set_scale_rotation(scale, scale, angle);
    m_character->set_matrix(m);
}

float Element::getAlpha() const { return m_character ? m_character->get_cxform().m[3][0] : 0.0f; }

void Element::setAlpha(float alpha) {
    if (!m_character)
        return;
    swf::color_transform cx = m_character->get_cxform();
    cx.m[3][0] = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    m_character->set_cxform(cx);
}

void Element::setColor(int r, int g, int b, int a) {
    if (!m_character)
        return;
    swf::color_transform cx = m_character->get_cxform();
    const int channels[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        cx.m[i][0] = float(channels[i]) / 255.0f;
    m_character->set_cxform(cx);
}

bool Element::hasCursor() const { return m_character && m_character->is_mouse_inside_bound(); }

int Element::depth() const { return m_character ? m_character->get_depth() : 0; }

bool Element::isParentOf(const Element& other, bool recursive) const {
    swf::character* step = other.character();
    while (step) {
        step = step->get_parent();
        if (!step)
            return false;
        if (step == m_character.get())
            return true;
        if (!recursive)
            return false;
    }
    return false;
}

namespace {

int nextFreeDepth(swf::sprite_instance& clip) {
    const swf::display_list& list = clip.get_display_list();
    int highest = -1;
    for (int i = 0; i < list.size(); ++i)
        highest = std::max(highest, list.get(i)->get_depth());
    return highest + 1;
}

}  // namespace

// The character keeps its place on screen: its world position before and
// after the move is compared and the difference taken off its own.
void Element::setParent(swf::character* parent, int depth) {
    if (!m_character || !parent || !parent->is(swf::AS_SPRITE))
        return;
    auto* newParent = static_cast<swf::sprite_instance*>(parent);
    swf::gc_ptr<swf::character> ch = m_character;
    const Vec2 before = getPos(true);
    const int frame = ch->get_current_frame();
    if (swf::character* old = ch->get_parent(); old && old->is(swf::AS_SPRITE))
        static_cast<swf::sprite_instance*>(old)->remove_display_object(ch.get());
    if (depth < 0)
        depth = nextFreeDepth(*newParent);
    ch->set_parent(newParent);
    newParent->add_display_object(ch.get(), depth, true, ch->get_cxform(), ch->get_matrix(), ch->get_ratio(),
                                  ch->get_clip_depth());
    if (frame != 0) {
        ch->goto_frame(0);
        ch->goto_frame(frame);
    }
    const Vec2 after = getPos(true);
    Vec2 local = getPos(false);
    local.x += before.x - after.x;
    local.y += before.y - after.y;
    setPos(local, false);
}
