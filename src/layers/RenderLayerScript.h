// RenderLayerScript: the layer game scripts build their scenes with. It is an
// SWF layer whose movie is taken apart into elements: every named character
// anywhere in the movie becomes an Element that scripts move, scale, tint,
// re-parent and give event handlers. A layer also runs its own script file
// "<scriptName>.lua" once and calls <scriptName>_INIT and, every frame,
// <scriptName>_UPDATE(dt).
//
//   layer = new_layer("inventory")      -- inactive, nothing loaded
//   layer_mgr():addLayer(layer, 10)
//   layer:init()                        -- inventory.swf, its elements
//   layer:initScript()                  -- inventory.lua, inventory_INIT()
//   layer:setActive(true)               -- advances and takes mouse input
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Kest.h"
#include "layers/RenderLayerSWF.h"
#include "script/ValueTypes.h"
#include "swf/base/ref_counted.h"

namespace render {
class TextSprite;
}
namespace swf {
class edit_text_character;
struct event_id;
}

// Element event ids (script constants).
enum ElementEvent : int {
    eiLeftClick = 0,
    eiRightClick = 1,
    eiRollOver = 2,
    eiRollOut = 3,
    eiPlayingEnd = 4,
    eiUpdate = 5,
    eiDrag = 6,
    eiPress = 7,
    eiRelease = 8,
    eiDragOut = 9,
    eiDragOver = 10,
    eiReleaseOutside = 11,
    eiEventsCount = 12,
};

class RenderLayerScript : public RenderLayerSWF {
public:
    class Element;

    explicit RenderLayerScript(const char* name);
    ~RenderLayerScript() override;

    // The application's frame counter (the root sets it at start-up):
    // element handlers run at most once per handler id and frame.
    static void setFrameCounter(const uint32_t* frames);
    // No element handler runs again in the current frame (a playing video
    // takes the pointer for itself).
    static void suppressElementEventsThisFrame();

    bool init() override;      // always true; elements only when the movie loaded
    void update(float dt) override;
    void render(float dt) override;
    void setVisible(bool visible) override;
    virtual void setActive(bool active);

    bool isActive() const { return m_active; }
    void initScript(bool skipInit);
    void setScriptName(const char* name) { m_scriptName = name ? name : ""; }
    const std::string& scriptName() const { return m_scriptName; }

    Element* getElement(const char* name) const;
    Element* getElementAt(int index) const;
    int getElementCount() const { return int(m_elements.size()); }
    // Calls the global function with every element, or only with those whose
    // character's parent is the parent element's character.
    void processElements(const char* function, const Element* parent);
    // Every character of the movie, named or not, in collection order.
    std::vector<swf::character*> allCharacters() const;

    void onEvent(const SDL_Event& event) override;

private:
    // Script code run from the layer (element handlers, the update
    // functions) may delete the very layer: code that runs it holds an Alive
    // and returns at once when the layer is gone.
    // (GCC takes the address kept in the layer for a dangling one; the
    // destructor takes it back before the Alive goes.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    class Alive {
    public:
        explicit Alive(RenderLayerScript& layer) : m_layer(layer), m_outer(layer.m_gone) { layer.m_gone = &m_gone; }
        ~Alive() {
            if (!m_gone)
                m_layer.m_gone = m_outer;
            else if (m_outer)
                *m_outer = true;
        }
        Alive(const Alive&) = delete;
        Alive& operator=(const Alive&) = delete;
        bool gone() const { return m_gone; }

    private:
        RenderLayerScript& m_layer;
        bool* m_outer;
        bool m_gone = false;
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    void buildElements();
    void sendEnterLeave(bool entering);

    bool m_active = false;
    std::string m_scriptName;
    std::vector<Element*> m_elements;   // owned
    std::vector<std::string> m_names;   // names at creation, in creation order
    bool* m_gone = nullptr;             // set by the destructor for a running Alive
};

class RenderLayerScript::Element : public Kest::FlagObjectCB<Element, unsigned> {
public:
    enum : unsigned { ACTIVE = 1, VISIBLE = 2 };

    Element(swf::character* character, RenderLayerScript* layer);
    ~Element() override;

    // The element behind a character's engine user pointer, or null when
    // the pointer is something else (or an element that is gone).
    static Element* fromUserPtr(void* user);

    virtual void update(float dt);

    swf::character* character() const { return m_character.get(); }
    RenderLayerScript* layer() const { return m_layer; }
    const std::string& name() const { return m_name; }
    void setName(const char* name);
    bool setEventHandler(int id, const char* code);
    const char* eventHandler(int id) const;
    void checkCharacter();

    // Geometry, in pixels of the movie (twips / 20).
    Vec2& getPos(bool global);
    void setPos(const Vec2& pos, bool global);
    Vec2 getSize() const;
    Vec2 getScaleSeparated(bool global) const;
    void setScaleSeparated(float sx, float sy);
    float getAngle() const;
    void setAngle(float angle);
    float getAlpha() const;
    void setAlpha(float alpha);
    void setColor(int r, int g, int b, int a);
    bool hasCursor() const;
    void setParent(swf::character* parent, int depth);
    bool isParentOf(const Element& other, bool recursive) const;
    int depth() const;

    // Stored for scripts; nothing reads them.
    bool applyTextScale = false;
    bool snapText = true;

    // Text of edit-text elements, drawn by a text sprite with the engine's
    // TrueType faces instead of the movie's own text drawing. Every call
    // does nothing for other elements.
    render::TextSprite* textSprite() const { return m_textSprite.get(); }
    void setText(const char* text, bool lineBreaks);
    void setUnicodeSymbols(const char* codes);
    void updateTextColor();
    void drawText();                    // from the player's text hook
    void showText(bool visible);        // releases or restores the sprite's texture

    // Runs the handler for a player mouse event (1-8) of this element's
    // character; at most one element per handler id and frame.
    void dispatch(int playerEvent);

private:
    void onFlagsChanged(unsigned mask, bool on);
    void detach();
    swf::edit_text_character* field() const;
    void createTextSprite();
    void refreshText();

    swf::gc_ptr<swf::character> m_character;
    RenderLayerScript* m_layer;
    std::string m_name;
    std::array<std::string, eiEventsCount> m_handlers;
    Vec2 m_localPos, m_worldPos;
    std::unique_ptr<render::TextSprite> m_textSprite;
    int m_textWidth = 0, m_textHeight = 0;   // the field's box in pixels, rounded up
};
