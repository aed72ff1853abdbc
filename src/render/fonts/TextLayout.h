// Laying out and rasterising the runs of a text sprite with FreeType.
//
// Tokens: a word is consecutive characters other than space and "~", a
// space token consecutive spaces, each "~" a line break. Lines take tokens
// while their width stays below the box width; the word that would reach it
// starts the next line, except on an empty line (a long word gets a line of
// its own). Spaces at either end of a line are neither counted nor drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "render/fonts/TextSprite.h"

namespace render {

class PixMap;
class TrueTypeRegistry;

constexpr size_t kMaxLayoutTokens = 1024;   // characters past these are not drawn
constexpr size_t kMaxLayoutLines = 127;

struct LayoutToken {
    enum Kind : uint8_t { WORD, SPACE, BREAK };
    Kind kind = WORD;
    uint32_t first = 0, count = 0;   // runs
    int32_t width = 0;
    int32_t ascent = 0, descent = 0;   // largest ascent, lowest descent (pixels)
};

struct LayoutLine {
    uint32_t firstToken = 0, tokenCount = 0;   // spaces at the ends left out
    int32_t width = 0;
    int32_t ascent = 0, descent = 0;
};

struct TextLayout {
    std::vector<LayoutToken> tokens;
    std::vector<LayoutLine> lines;
};

void layoutRuns(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, int32_t boxWidth,
                TextLayout& layout);

// Draws the lines into target (cleared by the caller): first baseline at
// lineHeight, lines lineHeight apart, aligned in boxWidth.
void renderLayout(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, const TextLayout& layout,
                  int32_t boxWidth, int32_t alignment, int32_t lineHeight, PixMap& target);

}  // namespace render
