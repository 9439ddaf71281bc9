// Text measured with the built-in glyph advance table: widths, fitting with
// "..." and word wrapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One code point at text[i] as the measuring code reads UTF-8; returns its
// byte length (1 for any byte that starts no complete sequence).
size_t readCodePoint(std::string_view text, size_t i, uint32_t& cp);
float glyphAdvance(uint32_t codePoint);
float textWidth(std::string_view text, float size);
std::string fitText(std::string_view text, float maxWidth, float size);
constexpr unsigned kNoLineLimit = ~0u;
std::vector<std::string> wrapText(std::string_view text, float maxWidth, float size, unsigned maxLines);
// How many wrapText calls ran (the benchmark counts them).
uint64_t wrapCount();

}  // namespace ui
