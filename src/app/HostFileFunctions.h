// The host-file algorithms behind the engine's script functions: copying a
// content file out to the host, the save-directory check file, and the
// comparison of texts written as "u<code>" groups. Paths are engine paths.
#pragma once

#include <string>

namespace app {

// Copies the content file `file` into dir (made with all its parents) as
// dir\name: name is the string table's text for nameKey followed by the
// file's extension, or file itself without a key. The copy is written
// beside the target and moved over it, so a failed write never destroys an
// older target. False when nothing was copied.
bool copyContentFile(const char* file, const char* dir, const char* nameKey);

// Writes dir\check: one line "<name> <size>" for every file of dir but the
// check file itself, in listing order. False when it cannot be written.
bool saveCheckInfo(const char* dir);
// Whether every file named in dir\check still has the recorded size (a
// file that is gone counts as size 0). False when the check file is
// missing, empty or malformed.
bool checkPath(const char* dir);

// Number of entries the host lists in dir ("." and ".." included), 0 when
// the directory cannot be read.
int directoryEntryCount(const char* dir);

// "u65u66" against "u97u98": the texts' code units compared after
// lower-casing.
bool wideStringsEqual(const char* a, const char* b);
std::u16string decodeUnitGroups(const char* text);
char16_t lowerUnit(char16_t unit);

}  // namespace app
