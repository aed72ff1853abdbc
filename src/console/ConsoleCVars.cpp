/*
 * Declares the debug console's four settings during static initialisation. The console reads each
 * record at use, so a change to the font, history file, uniqueness or hotkey applies at its next
 * read.
 */
#include "console/ConsoleCVars.h"

namespace cvars {
CVar* v_ConsoleFont = declareCVar("v_ConsoleFont", CVAR_STRING, "debug_font", 32, "bitmap font of the debug console");
CVar* v_ConsoleHistory = declareCVar("v_ConsoleHistory", CVAR_STRING, "console.log", 32, "console history file");
CVar* v_ConsoleHistoryUnique =
    declareCVar("v_ConsoleHistoryUnique", CVAR_BOOL, "false", 32, "keep each console line once in the history");
CVar* v_ConsoleHotkey =
    declareCVar("v_ConsoleHotkey", CVAR_INT, "96", 32, "character code the console does not insert");
}  // namespace cvars
