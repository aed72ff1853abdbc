// The built-in script classes of the SWF player: what ActionScript 1/2 code
// finds on the global object, the methods every object, string, number,
// boolean, array and movie clip sees, Key, MovieClipLoader, TextField,
// TextFormat, the interval timers and the version texts.
//
//   install_builtin_classes();   // once, before players are made: every
//                                // new player gets the global members
//
// Anything not installed here reads as undefined through the ordinary
// member lookup.
#pragma once

namespace swf {

class player;

// Makes every player created from now on get the built-ins, and makes the
// interpreter's arrays (InitArray, arguments) instances of Array. Calling
// it again does nothing.
void install_builtin_classes();

// Fills the process-wide method tables (first call only) and puts the
// global members on p's global object (for a player made before
// install_builtin_classes). Calling it again for the same player changes
// nothing.
void install_builtins(player* p);

// The texts scripts see as the player's version.
extern const char* const k_version_text;        // getVersion, $version
extern const char* const k_capabilities_version; // Capabilities.version

}  // namespace swf
