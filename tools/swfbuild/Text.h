// swfbuild — builds a movie from a small text description, one command per
// line (the format is described in README.md next to this file).
#pragma once

#include "swfbuild/Movie.h"

#include <string>
#include <string_view>

namespace swfbuild {

// Fills `movie` from the description. On failure returns false and sets
// `error` to "line N: message"; the movie then holds what was read before.
// Relative paths of files the description names (pictures) are taken from
// baseDir (empty: the current folder).
bool buildFromText(std::string_view text, Movie& movie, std::string& error, const std::string& baseDir = {});

// Assembles one line of action statements separated by ';' (for example
// `push "x" 1 ; setvariable ; stop`) into `out`. False with `error` when a
// statement is unknown or malformed.
bool assembleText(std::string_view statements, Actions& out, std::string& error);

} // namespace swfbuild
