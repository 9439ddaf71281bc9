// Drawing operations: snapping, opacity, rectangles, text, gradients,
// badges, the text field and the search icon, all handed to the hook at once.
#include "ui/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/hookapi.h"
#include "core/text.h"
#include "ui/drawsettings.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"

namespace ui {

namespace {
// Turns window fractions into hook calls, sharing the window size, one opacity and a drew flag.
// Rectangles, gradients, badges, the caret and the icon end in drawRect, which snaps edges to
// whole pixels; text ends in drawText and textures in drawPicture. Those three scale alpha by the
// opacity, skip what would be invisible and set the flag that takeDrewFlag reads and clears. Size
// and opacity are read at the moment of each call, so both must be set before drawing.
float g_W = 1920.0f, g_H = 1080.0f;
float g_opacity = 1.0f;
bool g_drew = false;

// A horizontal strip of icon pixels with one coverage, counted in pixels from the icon's top left
// corner.
struct Run {
  int column, row, length;
  float coverage;
};
// Keyed by icon size in pixels; colour and position are applied when drawing, so each size is
// worked out once.
std::map<int, std::vector<Run>> g_iconRuns;

// k counts from the top byte of 0xRRGGBBAA: 0 is red, 3 is alpha.
uint32_t byteOf(uint32_t c, int k) { return (c >> (24 - 8 * k)) & 0xFF; }
uint32_t maxByteDiff(uint32_t a, uint32_t b) {
  uint32_t d = 0;
  for (int k = 0; k < 4; ++k) d = std::max(d, (uint32_t)std::abs((int)byteOf(a, k) - (int)byteOf(b, k)));
  return d;
}

// An empty string gives 0 and a long one wraps, so parseColor checks the length first.
bool parseHex(const std::string& s, uint32_t& out) {
  uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + (uint32_t)d;
  }
  out = v;
  return true;
}

bool parseDecimal(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // A number too large saturates here and the caller's clamp then makes it 255; trailing
  // characters fail the test below.
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == 0 && end != s.c_str();
}

const std::vector<Run>& iconRuns(int s) {
  auto it = g_iconRuns.find(s);
  if (it != g_iconRuns.end()) return it->second;
  // A ring around (m, m) with outer radius o and thickness t, plus a handle along the diagonal
  // from u to e. For s = 16: m 6.56, o 5.76, t 2, inner 3.76, u about 10.13, e 15.
  const float m = 0.41f * s, o = 0.36f * s, t = std::max(0.125f * s, 1.6f), inner = o - t;
  const float u = m + 0.62f * o, e = (float)s - 1.0f, half = 0.62f * t;
  std::vector<Run> runs;
  for (int row = 0; row < s; ++row) {
    int start = -1;
    auto flush = [&](int end) {
      if (start >= 0) runs.push_back({start, row, end - start, 1.0f});
      start = -1;
    };
    for (int col = 0; col < s; ++col) {
      int inside = 0;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
          const float px = col + (k + 0.5f) / 4, py = row + (l + 0.5f) / 4;
          const float d = std::hypot(px - m, py - m);
          bool in = d >= inner && d <= o;
          if (!in && e > u) {
            // The nearest point of the handle's centre line; clamping it to the ends rounds them
            // off.
            const float j = std::clamp(((px - u) + (py - u)) / (2 * (e - u)), 0.0f, 1.0f) * (e - u) + u;
            in = std::hypot(px - j, py - j) <= half;
          }
          inside += in;
        }
      const float cov = inside / 16.0f;
      // Of 16 samples, 15 give 0.9375, so only fully covered pixels join a run; partly covered
      // ones become runs of their own.
      if (cov >= 0.95f) {
        if (start < 0) start = col;
      } else {
        flush(col);
        if (cov > 0.0f) runs.push_back({col, row, 1, cov});
      }
    }
    flush(s);
  }
  return g_iconRuns[s] = runs;
}
}  // namespace

void setDrawSize(float w, float h) {
  g_W = w;
  g_H = h;
}
float drawW() { return g_W; }
float drawH() { return g_H; }

float pxToX(float px) { return px / g_W; }
float pxToY(float px) { return px / g_H; }
float snapX(float x) { return std::round(g_W * x) / g_W; }
float snapY(float y) { return std::round(g_H * y) / g_H; }

uint32_t lerpColor(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const float ca = (float)byteOf(a, k), cb = (float)byteOf(b, k);
    // Adding 0.5 before the cut rounds to nearest: 0 to 255 at t = 0.5 gives 128.
    const uint32_t c = (uint32_t)(int)((cb - ca) * t + ca + 0.5f);
    out |= (c & 0xFF) << (24 - 8 * k);
  }
  return out;
}

bool parseColor(const std::string& raw, uint32_t& colour) {
  const std::string text = util::trim(raw);
  if (!text.empty() && text[0] == '#') {
    const std::string hex = text.substr(1);
    uint32_t v;
    if ((hex.size() == 6 || hex.size() == 8) && parseHex(hex, v)) {
      // Six digits get full alpha: #102030 becomes 0x102030FF.
      colour = hex.size() == 6 ? (v << 8) | 0xFF : v;
      return true;
    }
    return false;
  }
  const std::vector<std::string> parts = util::split(text, ',');
  if (parts.size() < 3) return false;
  uint32_t c[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    long long n;
    if (!parseDecimal(util::trim(parts[i]), n)) return false;
    // Out-of-range parts are clamped, not refused; a missing fourth part leaves alpha 255, and
    // parts past the fourth are ignored.
    c[i] = (uint32_t)std::clamp(n, 0LL, 255LL);
  }
  colour = (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
  return true;
}

void setDrawOpacity(float opacity) { g_opacity = opacity; }
float drawOpacity() { return g_opacity; }

uint32_t scaledAlpha(uint32_t colour) {
  const float a = (float)(colour & 0xFF) * g_opacity + 0.5f;
  return a >= 255.0f ? 255u : a <= 0.0f ? 0u : (uint32_t)a;
}

void noteDrew() { g_drew = true; }
bool takeDrewFlag() {
  const bool d = g_drew;
  g_drew = false;
  return d;
}

void drawRect(float x, float y, float w, float h, uint32_t colour) {
  const uint32_t a = scaledAlpha(colour);
  if (a == 0) return;
  g_drew = true;
  // Both edges are snapped rather than the width, so rectangles that share an edge still meet:
  // 10.4 to 15.7 pixels becomes 10 to 16.
  const float left = snapX(x), top = snapY(y);
  float right = snapX(x + w), bottom = snapY(y + h);
  // Anything thinner than a pixel is widened to one, so hairlines do not vanish.
  if (right <= left) right = left + 1.0f / g_W;
  if (bottom <= top) bottom = top + 1.0f / g_H;
  hookapi::drawRect(left, top, right - left, bottom - top, withAlpha(colour, a));
}

void drawText(const std::string& text, float x, float y, float size, uint32_t colour, int align) {
  const uint32_t a = scaledAlpha(colour);
  if (a == 0 || text.empty()) return;
  g_drew = true;
  // Callers pass the line's centre; the hook gets a y lifted by 0.74 of the size, less textNudge.
  hookapi::drawText(text.c_str(), x, y - (0.74f - textNudge) * size, size, withAlpha(colour, a), align);
}

void drawTextShadowed(const std::string& text, float x, float y, float size, uint32_t colour, int align) {
  drawText(text, x + pxToX(1), y + pxToY(1), size, themeValues().text_shadow, align);
  drawText(text, x, y, size, colour, align);
}

int gradientStrips(uint32_t a, uint32_t b, int pixels, int most) {
  // About one strip per three steps of the largest byte difference: a difference of 30 gives 10
  // strips, equal colours give one.
  const int byDiff = ((int)maxByteDiff(a, b) + 2) / 3;
  return std::max(1, std::min({pixels, most, byDiff}));
}

namespace {
// Strips over pixel lines from p0 to p1 (exclusive) along one axis.
template <typename Draw>
void strips(int p0, int p1, int most, uint32_t from, uint32_t to, Draw draw) {
  const int n = std::max(1, p1 - p0);
  const int count = gradientStrips(from, to, n, most);
  const bool seamless = scaledAlpha(from) == 255 && scaledAlpha(to) == 255;
  for (int i = 0; i < count; ++i) {
    const int a = p0 + i * n / count;
    int b = p0 + (i + 1) * n / count;
    // Opaque strips overlap by a pixel that the next one paints over. Translucent strips must not,
    // as the shared pixel would blend twice and show as a line.
    if (seamless && i + 1 < count) ++b;
    draw(a, b, lerpColor(from, to, (i + 0.5f) / count));
  }
}
}  // namespace

void drawGradient(float x, float y, float w, float h, uint32_t left, uint32_t right) {
  const int L = (int)std::round(g_W * x), R = (int)std::round(g_W * (x + w));
  strips(L, R, 40, left, right,
         [&](int a, int b, uint32_t c) { drawRect(a / g_W, y, (b - a) / g_W, h, c); });
}

void drawVerticalGradient(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
  const int T = (int)std::round(g_H * y), B = (int)std::round(g_H * (y + h));
  strips(T, B, 32, top, bottom, [&](int a, int b, uint32_t c) { drawRect(x, a / g_H, w, (b - a) / g_H, c); });
}

void drawBadge(const std::string& text, float right, float cy, uint32_t colour, uint32_t textColour) {
  const ThemeValues& t = themeValues();
  const float width = textWidth(text, t.text_small) + pxToX(10), height = pxToY(16);
  const float left = right - width, top = cy - height / 2;
  drawRect(left, top, width, height, withAlpha(colour, 0x30));
  drawRect(left, top, pxToX(2), height, colour);
  // The extra pixel centres the text in the space right of the 2 pixel bar; a textColour of 0
  // means the badge colour.
  drawText(text, left + width / 2 + pxToX(1), cy, t.text_small - 0.001f, textColour ? textColour : colour, 1);
}

void drawTextField(const std::string& text, size_t caret, bool selectAll, bool caretVisible, float x, float cy,
                   float width, float size, uint32_t colour, uint32_t selectionColour) {
  caret = std::min(caret, text.size());
  size_t q = 0;
  // Drops characters from the front until the caret fits with 6 pixels to spare; the inner loop
  // skips UTF-8 continuation bytes so no character is split.
  while (q < caret && textWidth(std::string_view(text).substr(q, caret - q), size) > width - pxToX(6)) {
    ++q;
    while (q < text.size() && ((unsigned char)text[q] & 0xC0) == 0x80) ++q;
  }
  const std::string shown = fitText(std::string_view(text).substr(q), width, size);
  if (selectAll && !text.empty())
    drawRect(x - pxToX(2), cy - 0.62f * size, std::min(width, textWidth(shown, size)) + pxToX(4), 1.24f * size,
             selectionColour);
  drawText(shown, x, cy, size, colour, 0);
  if (caretVisible && !selectAll) {
    const float cx = x + textWidth(std::string_view(text).substr(q, caret > q ? caret - q : 0), size);
    drawRect(cx, cy - 0.55f * size, pxToX(2), 1.1f * size, colour);
  }
}

void drawSearchIcon(float x, float cy, float sizePx, uint32_t colour) {
  const int s = std::max(8, (int)sizePx);
  // The corner is snapped once, so the one-pixel runs land on whole pixels.
  const float left = snapX(x), top = snapY(cy - s / 2.0f / g_H);
  for (const Run& r : iconRuns(s)) {
    const uint32_t a = (uint32_t)std::round(std::min(r.coverage, 1.0f) * (float)(colour & 0xFF));
    drawRect(left + r.column / g_W, top + r.row / g_H, r.length / g_W, 1.0f / g_H, withAlpha(colour, a));
  }
}

void drawPicture(int texture, float x, float y, float w, float h, float opacity) {
  if (texture < 0) return;
  // Pictures take a float opacity, so the draw opacity is multiplied in here instead of through
  // scaledAlpha.
  const float o = std::clamp(opacity * g_opacity, 0.0f, 1.0f);
  if ((int)(o * 255.0f + 0.5f) == 0) return;
  g_drew = true;
  hookapi::drawImage(texture, x, y, w, h, o);
}

}  // namespace ui
