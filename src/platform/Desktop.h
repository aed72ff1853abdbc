// Desktop services: the user's folders, the desktop's opener for links and
// documents, the clipboard, and the pointer (shown or hidden, confined,
// drawn from a colour image). Game scripts reach them through the engine's
// general script functions; the mouse cursor uses the pointer part.
//
// The pointer and the clipboard need the windowing library's video part
// running; before that (or after it stopped) they do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// --- folders and the opener ------------------------------------------------
enum class UserFolder { AppData, Documents };
// The folder as the XDG user directories name it: AppData is
// $XDG_DATA_HOME (~/.local/share), Documents is XDG_DOCUMENTS_DIR from
// user-dirs.dirs (the home folder when it is not set, as xdg-user-dir
// answers). False when neither the variables nor a home folder are known.
bool userFolder(UserFolder folder, std::string& path);

// Starts the desktop's opener ("xdg-open", found on PATH) with target as
// its one argument, detached: no shell is involved, so nothing in the
// target is ever read as a command, and the opener is not waited for.
// False when no process could be started (the opener's own outcome is not
// known).
bool openWithDesktop(const std::string& target);

// --- clipboard ----------------------------------------------------------------
// Replaces the clipboard's text (UTF-8).
bool setClipboardText(const char* text);
std::string clipboardText();

// --- the pointer -----------------------------------------------------------------
// Two switches decide whether the system draws the pointer: the cursor's own
// (the software cursor hides it) and a display counter that scripts raise
// and lower by one; the pointer shows while the counter is not negative and
// the cursor's switch is on.
void setPointerShown(bool shown);
bool pointerShown();
void changePointerCounter(int delta);
int  pointerCounter();
bool pointerVisible();                 // what the system is asked to do now
// Confines the pointer to a rectangle in screen pixels (right and bottom
// excluded), or releases it.
void confinePointer(int left, int top, int right, int bottom);
void releasePointer();
bool pointerConfined(int& left, int& top, int& right, int& bottom);
// The pointer's position inside the window, (0, 0) without a window.
void pointerPosition(int& x, int& y);

// A colour pointer from 32-bit RGBA pixels (red in the first byte), with its
// hot spot. Null when the system cannot make one.
struct ColorPointer;
ColorPointer* createColorPointer(const uint8_t* rgba, int width, int height, int hotX, int hotY);
void          useColorPointer(ColorPointer* pointer);   // null: the system's arrow
void          freeColorPointer(ColorPointer* pointer);
ColorPointer* colorPointerInUse();                      // null: the arrow
// The side in pixels of the desktop's pointer images: XCURSOR_SIZE when it
// holds a size, else what the X display's cursor settings derive, else
// kDefaultPointerSide.
constexpr int kDefaultPointerSide = 32;
int           pointerImageSide();
// Applies the switches again after the window was re-created.
void          reapplyPointer();

}  // namespace platform
