// The drawing exports: argument checks, then one command for the frame list.
// What a plugin hands in is copied (behind a guard) before the list is touched.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "drawlist.h"
#include "fonts.h"
#include "gamewindow.h"
#include "plugmem.h"
#include "torvalen.h"
#include "widetext.h"

using namespace overlay;

namespace {
// Turns each plugin call into one DrawCommand and appends it through pushCommand or pushBox;
// nothing is painted here. Calls that could show nothing, such as those with zero alpha, are
// dropped before they take a place in the list. Coordinates stay fractions of the window, and the
// painter scales them later. getTextWidth alone queues nothing: it measures at once against the
// game window's client area.
bool inRange(float v) { return std::isfinite(v) && std::fabs(v) <= 1000000.0f; }

// The size travels in h, the alignment in param and the font in param2, where textLayout reads
// them.
void queueText(const char* utf8, float x, float y, float size, unsigned int rgba, int align, int font) {
  DrawCommand c;
  c.kind = Text;
  c.x = x;
  c.y = y;
  c.h = size;
  c.rgba = rgba;
  c.param = align;
  c.param2 = font;
  {
    const std::string text = plugmem::textIn(utf8);
    c.text = toWide(text.c_str());
  }
  pushCommand(std::move(c));
}
}  // namespace

TORVALEN_API void drawRect(float x, float y, float w, float h, unsigned int rgba) {
  if ((rgba & 0xFF) == 0) return;
  pushBox(Rect, x, y, w, h, rgba);
}

TORVALEN_API void drawText(const char* utf8, float x, float y, float size, unsigned int rgba, int align) {
  if (!utf8 || (rgba & 0xFF) == 0 || !inRange(x) || !inRange(y) || !inRange(size)) return;
  queueText(utf8, x, y, size, rgba, align, 0);
}

TORVALEN_API void drawTextFont(const char* utf8, float x, float y, float size, unsigned int rgba, int align,
                               unsigned int font) {
  if (!utf8 || (rgba & 0xFF) == 0 || !inRange(x) || !inRange(y) || !inRange(size)) return;
  // font is unsigned, so a caller's -1 arrives as a huge number and also becomes font 0.
  queueText(utf8, x, y, size, rgba, align, font > 5 ? 0 : (int)font);
}

TORVALEN_API void drawImage(int texture, float x, float y, float w, float h, float alpha) {
  // The clamp below would let a NaN through, and its cast to int is undefined.
  if (texture < 0 || std::isnan(alpha)) return;
  alpha = alpha > 1 ? 1 : alpha < 0 ? 0 : alpha;
  // Rounds to the nearest step: 0.5 gives 128, while 0.001 gives 0 and is dropped.
  const int opacity = (int)(alpha * 255 + 0.5f);
  if (opacity == 0) return;
  pushBox(Image, x, y, w, h, (uint32_t)opacity, texture);
}

TORVALEN_API void drawImageAdd(int texture, float x, float y, float w, float h, unsigned int rgba) {
  // A value below 256 has red, green and blue all zero, and adding black changes nothing.
  if (texture < 0 || (rgba & 0xFF) == 0 || rgba < 256 || !inRange(x) || !inRange(y) || !inRange(w) ||
      !inRange(h) || w <= 0 || h <= 0)
    return;
  pushBox(ImageAdd, x, y, w, h, rgba, texture);
}

TORVALEN_API void drawLine(float x1, float y1, float x2, float y2, float width, unsigned int rgba) {
  if ((rgba & 0xFF) == 0 || !inRange(x1) || !inRange(y1) || !inRange(x2) || !inRange(y2) || !inRange(width))
    return;
  DrawCommand c;
  c.kind = Line;
  // The painter multiplies this width by the window height, not by its width.
  c.w = width;
  c.rgba = rgba;
  c.points = {x1, y1, x2, y2};
  pushCommand(std::move(c));
}

TORVALEN_API void drawPoly(const float* xy, int count, unsigned int rgba) {
  if (!xy || count < 3 || count > 64 || (rgba & 0xFF) == 0) return;
  // Room for the 64 points allowed above, two floats each.
  float points[128];
  plugmem::in(points, xy, sizeof(float) * 2 * (size_t)count);
  // Checks the copy, not the plugin's array, which could change between check and use.
  for (int i = 0; i < 2 * count; ++i)
    if (!inRange(points[i])) return;
  DrawCommand c;
  c.kind = Poly;
  c.rgba = rgba;
  c.points.assign(points, points + 2 * count);
  pushCommand(std::move(c));
}

TORVALEN_API void beginMask(const unsigned char* alpha, int width, int height) {
  DrawCommand c;
  c.kind = MaskBegin;
  // A bad size or null pointer still queues a MaskBegin, with an empty mask, so the plugin's
  // endMask keeps its partner.
  if (alpha && width >= 1 && width <= 512 && height >= 1 && height <= 512) {
    c.param = width;
    c.param2 = height;
    c.mask.resize((size_t)width * height);
    if (!plugmem::copy(c.mask.data(), alpha, c.mask.size())) {
      // Swapping with an empty vector frees the storage before raise, which clear would not do.
      decltype(c.mask)().swap(c.mask);
      plugmem::raise();
    }
  }
  pushCommand(std::move(c));
}

TORVALEN_API void endMask(void) {
  DrawCommand c;
  c.kind = MaskEnd;
  pushCommand(std::move(c));
}

TORVALEN_API float getTextWidth(const char* utf8, float size) {
  if (!utf8) return 0;
  std::wstring text;
  {
    const std::string given = plugmem::textIn(utf8);
    text = toWide(given.c_str());
  }
  HWND g = gameWindow();
  RECT r;
  if (!g || !GetClientRect(g, &r) || r.right <= 0 || r.bottom <= 0) return 0;
  const float px = measureText(text, size, (float)r.bottom, softwarePainter());
  // A fraction of the client width, like the x coordinates: 192 pixels in a 1920 wide window give
  // 0.1.
  return px / (float)r.right;
}
