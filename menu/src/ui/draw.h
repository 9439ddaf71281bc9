// The menu's drawing operations over the hook's overlay: units in fractions
// of the game window, pixel snapping, the draw opacity, the drew flag,
// gradients, badges, the text field and the search icon.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// The game window's client size in pixels (1920 x 1080 until the tick
// measures it).
void setDrawSize(float w, float h);
float drawW();
float drawH();

float pxToX(float px);
float pxToY(float px);
float snapX(float x);
float snapY(float y);

uint32_t lerpColor(uint32_t a, uint32_t b, float t);
// The theme colour reader: stores into colour and returns true on a text it
// accepts, else leaves colour as it was.
bool parseColor(const std::string& text, uint32_t& colour);
inline uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFF00u) | (alpha & 0xFF); }

// One opacity that scales every alpha drawn (1 normally).
void setDrawOpacity(float opacity);
float drawOpacity();
// alpha x opacity, rounded and capped at 255.
uint32_t scaledAlpha(uint32_t colour);
// Records that something visible went to the hook this frame.
void noteDrew();
bool takeDrewFlag();

void drawRect(float x, float y, float w, float h, uint32_t colour);
void drawText(const std::string& text, float x, float y, float size, uint32_t colour, int align);
void drawTextShadowed(const std::string& text, float x, float y, float size, uint32_t colour, int align);
int gradientStrips(uint32_t a, uint32_t b, int pixels, int most);
void drawGradient(float x, float y, float w, float h, uint32_t left, uint32_t right);
void drawVerticalGradient(float x, float y, float w, float h, uint32_t top, uint32_t bottom);
void drawBadge(const std::string& text, float right, float cy, uint32_t colour, uint32_t textColour);
void drawTextField(const std::string& text, size_t caret, bool selectAll, bool caretVisible, float x, float cy,
                   float width, float size, uint32_t colour, uint32_t selectionColour);
void drawSearchIcon(float x, float cy, float sizePx, uint32_t colour);
// A texture over the rectangle at opacity x the draw opacity; nothing for a
// negative texture or an opacity that rounds to 0.
void drawPicture(int texture, float x, float y, float w, float h, float opacity);

// A texture of a file of the data folder, -1 when missing or refused.
int loadPicture(const std::string& relativePath);

}  // namespace ui
