// Console variables of the debug console.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* v_ConsoleFont;            // bitmap font of the three fields
extern CVar* v_ConsoleHistory;         // history file: read through the VFS, appended on the host
extern CVar* v_ConsoleHistoryUnique;   // a line already anywhere in the history is not added
extern CVar* v_ConsoleHotkey;          // a typed character with this code is not inserted
}  // namespace cvars
