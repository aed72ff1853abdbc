// Whether a UTF-16 code unit is a letter or a digit (`is_sym_allowed`),
// from a built-in table of ranges.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

bool   isSymbolAllowed(uint32_t code);   // 0xFFFF and above never are
size_t symbolRangeCount();

}  // namespace render
