// Text encoding conversions and the local clock text.
#pragma once

#include <string>

std::u16string utf8ToWide(const std::string& text);
std::string    wideToUtf8(const std::u16string& text);
// The 8-bit code page is Windows-1252.
std::u16string ansiToWide(const std::string& text);
std::string    wideToAnsi(const std::u16string& text);

// "hh:mm:ss" of the local wall clock, in a static buffer the next call reuses.
const char* localTimeText();
