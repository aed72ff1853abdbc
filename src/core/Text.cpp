/*
 * Converts between UTF-8, UTF-16 and the host's 8-bit code page one code point or unit at a time.
 * UTF-8 input is decoded per sequence and re-encoded as one unit or a surrogate pair. UTF-16 input
 * has its pairs joined and lone surrogates replaced before UTF-8 encoding. Malformed input yields
 * U+FFFD instead of an error, and the 8-bit conversions pass each byte or unit through the host.
 */
#include "core/Text.h"

#include <cstdio>

#include "platform/Host.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed sequences
// (bad lead, missing continuation, overlong, surrogate, > U+10FFFF) give
// U+FFFD and consume one byte.
char32_t decodeUtf8(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    // Leads from 0xF5 up land in the two-byte branch of the line above and are rejected here,
    // since they begin no valid sequence.
    if (lead >= 0xF5)
        extra = -1;
    // All continuation bytes must lie inside the string; a truncated sequence at the end gives one
    // replacement per byte.
    if (extra < 0 || i + size_t(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead's payload bits: for "é" (C3 A9), 0xC3 & 0x1F = 0x03, and the loop gives (0x03
    // << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + size_t(k));
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point each sequence length may encode; anything below it is an overlong
    // form.
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += size_t(extra) + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = decodeUtf8(text, i);
        // Above the 16-bit range a code point becomes a surrogate pair: U+1F600 gives 0xD83D and
        // then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string wideToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins the pair back, the inverse of the split in utf8ToWide: 0xD83D, 0xDE00 gives
            // U+1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = kReplacement;   // lone surrogate
        }
        appendUtf8(out, unit);
    }
    return out;
}

std::u16string ansiToWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out += platform::ansiToUnicode(c);
    return out;
}

std::string wideToAnsi(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        unsigned char byte = '?';   // the host converter's default character
        platform::unicodeToAnsi(unit, byte);
        out += char(byte);
    }
    return out;
}

const char* localTimeText() {
    // Sixteen bytes hold "hh:mm:ss" and its terminator, with room to spare for wider numbers.
    static char buffer[16];
    int h = 0, m = 0, s = 0;
    platform::localClock(h, m, s);
    snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, m, s);
    return buffer;
}
