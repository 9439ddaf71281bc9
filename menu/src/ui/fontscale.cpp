// One measure of the drawn font's width.
#include "ui/fontscale.h"

#include <cmath>

#include "core/hookapi.h"
#include "core/log.h"
#include "ui/draw.h"
#include "ui/textmetrics.h"

namespace ui {

const char* const kFontReference = "The quick brown fox jumps over the lazy dog, 0123456789";

namespace {
// The menu's row text, in whole pixels (GDI draws whole pixel sizes).
constexpr float kRowSize = 0.018f;
constexpr double kEvery = 10.0;

float g_measuredW = 0.0f, g_measuredH = 0.0f;
double g_next = 0.0;
}  // namespace

void measureDrawnFont(double now) {
  const float w = drawW(), h = drawH();
  if (w == g_measuredW && h == g_measuredH && now < g_next) return;
  const float size = std::fmax(6.0f, std::round(kRowSize * h)) / h;
  const float drawn = hookapi::getTextWidth(kFontReference, size);
  if (!(drawn > 0.0f)) return;  // no answer yet: asked again at the next check
  g_measuredW = w;
  g_measuredH = h;
  g_next = now + kEvery;
  const float table = tableWidth(kFontReference, size);
  const float k = drawn / table;
  if (!(k >= 0.5f && k <= 2.0f)) return;  // not a font's width: the table stays as it is
  if (std::fabs(k - textScale()) < 0.002f) return;
  setTextScale(k);
  util::log("text: the overlay's font is %.3f times as wide as the glyph table: widths follow it (%.0fx%.0f)", k, w,
            h);
}

void resetDrawnFont() {
  g_measuredW = g_measuredH = 0.0f;
  g_next = 0.0;
  setTextScale(1.0f);
}

}  // namespace ui
