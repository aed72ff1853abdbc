// Text at the edge of the Windows API: the engine keeps 8-bit strings
// (UTF-8, or Windows-1252 where a name is not valid UTF-8), the system's
// wide functions take UTF-16.
#pragma once

#include <string>

namespace platform {

std::wstring wideFromEngine(const std::string& text);
std::string  engineFromWide(const wchar_t* text);
// An engine path for the wide file functions: '/' becomes '\'.
std::wstring widePath(const std::string& enginePath);

}  // namespace platform
