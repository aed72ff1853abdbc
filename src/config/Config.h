// Configuration files: sequences of "name value" statements that set CVars.
//
//   d_windowWidth 1280
//   d_mutexName "my game"          // values with dots, slashes or spaces are quoted
//   d_specialTextColor 1 0.5 0     // three or four numbers for vector CVars
//
// Unknown names skip their line; a statement that does not start with a
// name ends the file. Nothing is shown to a player: unknown names and values
// that do not fit their variable go to the developer log (playhead --log).
#pragma once

class idLexer;

// Reads a configuration file found in the VFS by name. false when the VFS
// has no such file.
bool readConfigFile(const char* name);
// The statement loop over a loaded lexer; also used for console lines.
// `where` names the source in developer-log lines (null: the console).
void parseConfig(idLexer& lexer, const char* where = nullptr);
