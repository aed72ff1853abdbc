/*
 * Converts between the engine's 8-bit strings and the UTF-16 text the Windows wide functions take.
 * wideFromEngine tries strict UTF-8 and, if the bytes are not valid UTF-8, maps each byte on its
 * own through ansiToUnicode; engineFromWide always produces UTF-8; widePath runs wideFromEngine
 * and then turns each '/' into '\'.
 */
#include "platform/WideText_windows.h"

#include <windows.h>

#include "platform/Host.h"

namespace platform {

std::wstring wideFromEngine(const std::string& text) {
    if (text.empty())
        return {};
    // MB_ERR_INVALID_CHARS makes the count 0 on any invalid sequence, which sends the text down
    // the byte-by-byte path below.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length > 0) {
        std::wstring wide(size_t(length), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), length);
        return wide;
    }
    // Not UTF-8: an older name in the engine's 8-bit code page.
    std::wstring wide;
    wide.reserve(text.size());
    for (unsigned char byte : text)
        wide += wchar_t(ansiToUnicode(byte));
    return wide;
}

std::string engineFromWide(const wchar_t* text) {
    if (!text || !*text)
        return {};
    // With length -1 the count includes the terminator, so 1 means an empty result.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(size_t(length) - 1);   // without the terminator
    return out;
}

std::wstring widePath(const std::string& enginePath) {
    std::wstring wide = wideFromEngine(enginePath);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

}  // namespace platform
