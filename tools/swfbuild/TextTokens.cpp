/*
 * Turns description lines into tokens and reads tokens as numbers. tokenize appends to the
 * caller's vector. number and integer refuse quoted tokens, so a quoted "5" stays a string.
 */
#include "swfbuild/TextTokens.h"

#include <charconv>
#include <cmath>

namespace swfbuild {

// Tokens are appended to out, which is never cleared; on an unterminated string the tokens read
// before it stay in out.
bool tokenize(std::string_view line, Tokens& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') break;
        if (c == ';') { out.push_back({";", false}); ++i; continue; }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') { closed = true; break; }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Only \n and \t are translated; any other escaped character, such as \" or
                    // \\, is kept as itself, and a backslash as the last character is kept and
                    // then fails as unterminated.
                    t.text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                } else {
                    t.text.push_back(d);
                }
            }
            if (!closed) { error = "unterminated string"; return false; }
        } else {
            // A bare word ends at blanks or ';' but not at '#' or '"', so a#b is a single word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ';' && line[i] != '\r')
                t.text.push_back(line[i++]);
        }
        out.push_back(std::move(t));
    }
    return true;
}

std::optional<double> number(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // The whole token must parse, so "1.5x" fails, and "inf" parses but is refused as not finite.
    if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int64_t> integer(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    int64_t v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    int base = 10;
    // The size check makes a lone "0x" a decimal parse that stops at 'x' and fails; values beyond
    // int64_t fail through ec.
    if (t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X')) { b += 2; base = 16; }
    auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

} // namespace swfbuild
