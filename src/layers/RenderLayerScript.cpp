/*
 * Turns every named character of the movie into an Element, runs the layer's script and drives
 * both each frame. init loads the movie through the base layer and then builds the elements.
 * initScript compiles the script file and calls its _INIT function. update advances the movie,
 * then each element, then calls the global _UPDATE function with dt. Script code can delete the
 * layer at any of these steps, so each method that runs it holds an Alive and stops as soon as the
 * layer is gone. Changes to visibility or activity send roll and drag, over or out, events to the
 * character under the pointer.
 */
#include "layers/RenderLayerScript.h"

#include <SDL.h>

#include <algorithm>

#include "input/CursorView.h"
#include "layers/ScriptLayerCVars.h"
#include "layers/ScriptLayerScript.h"
#include "script/ScriptHost.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/vm/event_id.h"

namespace {

// Calls the global function `name` with the arguments pushed by push (which
// returns their count); skipped silently when there is no such function.
template <class Push> void callGlobalIfFunction(const std::string& name, Push push) {
    // The function stays on the script stack, so its reference can be released before the call.
    int ref = script::getGlobalFunctionRef(name.c_str());
    if (ref == script::kNoRef)
        return;
    script::pushRef(ref);
    script::releaseRef(ref);
    // push runs after the function is on the stack, so the arguments follow it; its return value
    // is their count.
    script::protectedCall(push());
}

}  // namespace

RenderLayerScript::RenderLayerScript(const char* name) : RenderLayerSWF(name) {}

RenderLayerScript::~RenderLayerScript() {
    // Any Alive still on the stack now reports the layer as gone.
    if (m_gone)
        *m_gone = true;
    for (Element* element : m_elements)
        delete element;
    m_elements.clear();
}

bool RenderLayerScript::init() {
    // The result is ignored: a movie that fails to load leaves allCharacters empty, so there are
    // no elements.
    RenderLayerSWF::init();
    buildElements();
    if (cvars::d_initScriptLegacy->value.b)
        initScript(false);
    return true;
}

std::vector<swf::character*> RenderLayerScript::allCharacters() const {
    std::vector<swf::character*> out;
    if (!root() || !root()->get_root_movie())
        return out;
    swf::array<swf::gc_ptr<swf::character>> list;
    root()->get_root_movie()->get_character_by_name(swf::base_string(""), true, &list);
    for (auto& ch : list)
        out.push_back(ch.get());
    return out;
}

// Elements are sorted by name and made unique with "_" suffixes: three
// characters named a become a, a_ and a__.
void RenderLayerScript::buildElements() {
    for (swf::character* ch : allCharacters()) {
        // Characters without a name get no element.
        if (ch->get_name().size() == 0)
            continue;
        m_elements.push_back(new Element(ch, this));
        // Recorded before the sort and the suffixing, so these names keep their creation order and
        // spelling.
        m_names.push_back(m_elements.back()->name());
    }
    // std::sort is not stable, so among equal names it is unspecified which element keeps the bare
    // name.
    std::sort(m_elements.begin(), m_elements.end(),
              [](const Element* a, const Element* b) { return a->name() < b->name(); });
    std::string runName, suffix;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* element = m_elements[i];
        if (i == 0 || element->name() != runName) {
            runName = element->name();
            suffix.clear();
            continue;
        }
        suffix += "_";
        element->setName((runName + suffix).c_str());
    }
}

void RenderLayerScript::update(float dt) {
    // Inactive layers do not advance, and the cvar stops every script layer.
    if (!m_active || cvars::dNoUpdate->value.b)
        return;
    Alive alive(*this);
    RenderLayerSWF::update(dt);
    // An element's update may delete the layer, so the check runs before each element.
    for (size_t i = 0; !alive.gone() && i < m_elements.size(); ++i)
        m_elements[i]->update(dt);
    if (alive.gone())
        return;
    // _UPDATE gets a single argument, the frame time.
    callGlobalIfFunction(m_scriptName + "_UPDATE", [dt] {
        script::pushNumber(dt);
        return 1;
    });
}

void RenderLayerScript::render(float dt) {
    if (cvars::dNoRender->value.b)
        return;
    RenderLayerSWF::render(dt);
}

void RenderLayerScript::onEvent(const SDL_Event& event) {
    // Inactive layers get no input.
    if (m_active)
        RenderLayerSWF::onEvent(event);
}

// The element under the pointer hears that it is entered or left, as if the
// pointer had moved onto or off it.
void RenderLayerScript::sendEnterLeave(bool entering) {
    swf::character* topmost = getTopmostEntity();
    if (!topmost)
        return;
    // Holds the character while its hooks run, since a handler may remove it from the movie.
    swf::gc_ptr<swf::character> hold(topmost);
    topmost->call_event_hook(swf::event_id(entering ? swf::event_id::ROLL_OVER : swf::event_id::ROLL_OUT));
    topmost->call_event_hook(swf::event_id(entering ? swf::event_id::DRAG_OVER : swf::event_id::DRAG_OUT));
}

void RenderLayerScript::setVisible(bool visible) {
    if (!root())
        return;
    swf::sprite_instance* movie = root()->get_root_movie();
    Alive alive(*this);
    // Sent only on a real change, so showing a layer that is already shown sends nothing.
    if (movie && movie->get_visible() != visible)
        sendEnterLeave(visible);
    if (alive.gone())
        return;
    for (Element* element : m_elements)
        element->showText(visible);
    // The base call runs last and unloads or reloads the textures.
    RenderLayerSWF::setVisible(visible);
}

void RenderLayerScript::setActive(bool active) {
    if (!root())
        return;
    Alive alive(*this);
    if (active != m_active) {
        // The movie learns where the pointer is now, so that the element
        // under the cursor is the one that hears it.
        if (const input::CursorView* cursor = input::currentCursor())
            root()->notify_mouse_state(int(cursor->pointerX()), int(cursor->pointerY()), 0, 0);
        // With no cursor, the topmost character from the movie's last mouse pass is used.
        sendEnterLeave(active);
    }
    // A layer deleted by a handler is left untouched.
    if (!alive.gone())
        m_active = active;
}

void RenderLayerScript::initScript(bool skipInit) {
    // When no script name was set, the layer's name is used.
    if (m_scriptName.empty())
        m_scriptName = name();
    const std::string file = m_scriptName + ".lua";
    // A script that fails to compile gets no _INIT call. skipInit compiles the file without
    // calling it.
    if (script::compileScriptFile(file.c_str()) != script::EXEC_OK || skipInit)
        return;
    callGlobalIfFunction(m_scriptName + "_INIT", [] { return 0; });
}

// Compares the current names, which include the "_" suffixes, and returns the first match.
RenderLayerScript::Element* RenderLayerScript::getElement(const char* name) const {
    if (!name)
        return nullptr;
    for (Element* element : m_elements)
        if (element->name() == name)
            return element;
    return nullptr;
}

RenderLayerScript::Element* RenderLayerScript::getElementAt(int index) const {
    // Out of range, including a negative index, gives null: index 3 of 3 elements is null.
    return index >= 0 && index < int(m_elements.size()) ? m_elements[size_t(index)] : nullptr;
}

void RenderLayerScript::processElements(const char* function, const Element* parent) {
    if (!function)
        return;
    Alive alive(*this);
    for (size_t i = 0; !alive.gone() && i < m_elements.size(); ++i) {
        Element* element = m_elements[i];
        swf::character* ch = element->character();
        // With a parent, only direct children of its character are visited. An element without a
        // character is skipped then.
        if (parent && (!ch || !parent->character() || ch->get_parent() != parent->character()))
            continue;
        callGlobalIfFunction(function, [element] {
            script::pushReference<RenderLayerScript::Element>(element);
            return 1;
        });
    }
}
