// The six fonts, text layout with DirectWrite and GDI, and measuring.
#pragma once
#include <windows.h>
#include <dwrite.h>

#include <string>

#include "bounds.h"
#include "drawlist.h"

namespace overlay {
struct FontSpec {
  const wchar_t* family;  // DirectWrite
  int weight;
  int stretch;
  const wchar_t* gdiFace;
  int gdiWeight;
};
constexpr int kFontCount = 6;
// An index above 5 is 0.
const FontSpec& fontSpec(int index);
constexpr float kMaxTextPx = 2048;
// H x size within 6 to 2048 (6 for NaN)
float textPx(float size, float H);
const wchar_t* localeName();

// The family DirectWrite uses for a font: its own, or (when this system
// lacks it) an installed one, said once in the log.
std::wstring installedFamily(IDWriteFactory* factory, const wchar_t* family);
IDWriteTextFormat* textFormat(IDWriteFactory* factory, float px, int font);

// Painter side (Direct2D): the factory its layouts use.
void setTextFactory(IDWriteFactory* factory);
IDWriteFactory* textFactory();
// The cached layout of a text command, its origin and its bounds relative to
// the window (origin added); null for an empty text or a failure.
IDWriteTextLayout* textLayout(const DrawCommand& c, float W, float H, float& originX, float& originY,
                              RectF* bounds);
void advanceLayoutCounter();
void trimLayouts();
size_t layoutCount();
size_t formatCount();

// Painter side (software): the GDI font for a pixel size and font, kept.
HFONT gdiFont(int px, int font);
HFONT makeGdiFont(int px, int font);
// Tests: GDI fonts kept by the painter and by measuring.
size_t gdiFontCount();

// The software flag: chosen once by the painter, read by measuring.
bool softwarePainter();
void setSoftwarePainter(bool on);
// Width in pixels of text in font 0 (getTextWidth); 0 for an empty text.
float measureText(const std::wstring& text, float size, float clientHeight, bool software);
}  // namespace overlay
