// swfbuild — the word splitter and number readers shared by the text
// description reader and the ABC text assembler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swfbuild {

struct Token {
    std::string text;
    bool quoted = false;
};
using Tokens = std::vector<Token>;

// Splits a line into words, "quoted strings" (with \" \\ \n escapes) and ';'.
// A '#' outside quotes starts a comment.
bool tokenize(std::string_view line, Tokens& out, std::string& error);
// A decimal number (finite), or an integer (decimal or 0x hex).
std::optional<double> number(const Token& t);
std::optional<int64_t> integer(const Token& t);

} // namespace swfbuild
