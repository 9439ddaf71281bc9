// Text measured with the built-in glyph advance table, scaled once to the
// font the overlay really draws: widths, fitting with "..." and word wrapping.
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
// The width by the table alone, before the drawn font's scale.
float tableWidth(std::string_view text, float size);
// Every width is the table's times this: the drawn font's real width over
// the table's (1 until measured; 0 or less puts 1 back).
void setTextScale(float scale);
float textScale();
std::string fitText(std::string_view text, float maxWidth, float size);
constexpr unsigned kNoLineLimit = ~0u;
std::vector<std::string> wrapText(std::string_view text, float maxWidth, float size, unsigned maxLines);
// How many wrapText calls ran (the benchmark counts them).
uint64_t wrapCount();

}  // namespace ui
