// MouseCursor: the game's pointer. An SWF layer playing the cursor movie
// ("<d_cursorSWFName>.swf") that follows the pointer, can carry a character
// taken from any other movie (the item the player holds), shows a caption
// next to the pointer with an optional stretched background, and switches
// between drawing the pointer itself (software) and letting the system draw
// it (hardware, with colour pointers made from image files).
//
// In the cursor movie, the clip named by d_cursorCharName draws the pointer;
// its frames are labelled "default", "blank" and one per shape (a shape's
// hardware-mode frame carries the label followed by "_"). An edit-text
// field "cursor_text" and a clip "text_bg" make the caption; they usually
// sit inside the pointer clip so that they follow it. Each part is optional.
//
//   cursor = _create_mouse_cursor()     -- starts as a hardware cursor
//   layer_mgr():addLayer(cursor, 1000)
//   cursor:setHardware(false)
//   cursor:setCursorText("ids_door", true)
//
// The newest cursor is the current one that the input hub and the script
// layers consult. The object lives inside its script value; the layer
// manager never deletes it, and a cursor that is collected leaves the
// manager by itself.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/Kest.h"
#include "input/CursorView.h"
#include "layers/RenderLayerSWF.h"
#include "script/ValueTypes.h"
#include "swf/base/ref_counted.h"
#include "swf/display/character.h"
#include "swf/format/types.h"

namespace platform {
struct ColorPointer;
}
namespace render {
class TextSprite;
}
namespace swf {
class edit_text_character;
}

class MouseCursor : public RenderLayerSWF, public Kest::FlagObject<unsigned>, public input::CursorView {
public:
    enum : unsigned {
        CHARACTER_SET = 0x10000,   // cleared when the pointer clip is found; nothing tests it
        FROZEN = 0x40000,          // pointer motion does not move the cursor
    };

    MouseCursor();
    ~MouseCursor() override;

    // The newest cursor still alive, or null.
    static MouseCursor* instance();

    bool init() override;
    void update(float dt) override;
    void render(float dt) override;
    void onEvent(const SDL_Event& event) override;
    bool managerMayDelete() const override { return false; }

    void setHardware(bool on);
    bool isHardware() const override { return m_hardware; }
    float pointerX() const override { return m_pos.x; }
    float pointerY() const override { return m_pos.y; }
    Vec2 pos() const { return m_pos; }
    void setPos(float x, float y);

    void setCursorVisible(bool visible);
    bool setCursorFrame(const char* name);
    void addHardwareCursor(const char* name, const char* imageFile, int hotX, int hotY);
    bool hasHardwareCursor(const char* name) const { return name && m_hardwareCursors.count(name) != 0; }

    void setConnCharacter(swf::character* character);
    swf::character* connCharacter() const { return m_attached.get(); }
    std::string connectedName() const;
    void setItemDelta(int dx, int dy);
    void setCursorText(const char* text, bool withBackground);
    void sendPosEvent(int x, int y, bool follow);

    swf::character* cursorCharacter() const { return m_cursorCharacter.get(); }
    swf::character* textBackground() const { return m_textBg.get(); }
    swf::edit_text_character* captionField() const;
    render::TextSprite* captionSprite() const { return m_textSprite.get(); }
    int textShiftX() const { return m_textShiftX; }

private:
    struct CarriedState {
        swf::matrix matrix;
        swf::weak_ptr<swf::character> parent;
        int depth = 0;
        int frame = 0;
        swf::event_hook_fn eventHook = nullptr;
    };

    void resetScales();
    void putBackCarried();
    void keepCaptionOnScreen();
    void drawCaption();

    swf::gc_ptr<swf::character> m_cursorCharacter;
    swf::gc_ptr<swf::character> m_attached;
    swf::gc_ptr<swf::character> m_textBg;
    swf::gc_ptr<swf::character> m_cursorText;
    std::unique_ptr<render::TextSprite> m_textSprite;
    std::map<std::string, platform::ColorPointer*> m_hardwareCursors;   // owned
    CarriedState m_carried;
    swf::matrix m_cursorMatrix;
    swf::weak_ptr<swf::character> m_cursorParent;
    Vec2 m_pos;
    bool m_hardware = false;
    float m_scale = 1.0f;
    int m_textShiftX = 0, m_textShiftY = 0;
    int m_itemDx = 0, m_itemDy = 0;
};
