// What the input hub and the script layers need of the mouse cursor: whether
// the system draws the pointer, and where the pointer stands in the logical
// screen. The newest cursor registers itself; none means a plain system
// pointer, counted as a software one.
#pragma once

namespace input {

class CursorView {
public:
    virtual bool isHardware() const = 0;
    virtual float pointerX() const = 0;
    virtual float pointerY() const = 0;

protected:
    ~CursorView() = default;
};

void setCurrentCursor(CursorView* cursor);
CursorView* currentCursor();

}  // namespace input
