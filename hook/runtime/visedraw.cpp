// VISE draw context: pixel coordinates onto the hook's draw exports.
#include <string>

#include "torvalen.h"
#include "vise.h"

namespace vise {
namespace {
// Turns a plugin's pixel coordinates into the fractions of the drawing area that the hook's draw
// functions take. makeDrawContext fills the table a HUD callback receives, and the functions in it
// read the area's size through the target pointer. A missing or non-positive size counts as 1, so
// the divisions stay defined.
float widthOf(const float* t) { return t && t[0] > 0 ? t[0] : 1.0f; }
float heightOf(const float* t) { return t && t[1] > 0 ? t[1] : 1.0f; }
std::string textOf(StrView v) { return v.data && v.length ? std::string(v.data, (size_t)v.length) : std::string(); }

void fillRect(const float* t, float x, float y, float w, float h, float r, float g, float b, float a) {
  const float W = widthOf(t), H = heightOf(t);
  drawRect(x / W, y / H, w / W, h / H, packColor(r, g, b, a));
}

void line(const float* t, float x1, float y1, float x2, float y2, float r, float g, float b, float a,
          float thickness) {
  const float W = widthOf(t), H = heightOf(t);
  // Unlike the coordinates, the thickness is passed on undivided.
  drawLine(x1 / W, y1 / H, x2 / W, y2 / H, thickness, packColor(r, g, b, a));
}

void outlineRect(const float* t, float x, float y, float w, float h, float r, float g, float b, float a, float,
                 float thickness) {
  line(t, x, y, x + w, y, r, g, b, a, thickness);
  line(t, x + w, y, x + w, y + h, r, g, b, a, thickness);
  line(t, x + w, y + h, x, y + h, r, g, b, a, thickness);
  line(t, x, y + h, x, y, r, g, b, a, thickness);
}

void text(const float* t, float x, float y, StrView s, float sizePx, float, float r, float g, float b, float a,
          int32_t align) {
  // The negated range also refuses NaN.
  if (!(sizePx > 0 && sizePx <= 10000)) return;
  const float W = widthOf(t), H = heightOf(t);
  drawText(textOf(s).c_str(), x / W, y / H, sizePx / H, packColor(r, g, b, a), align);
}

void textScaled(const float* t, float x, float y, StrView s, float scale, float r, float g, float b, float a,
                int32_t align) {
  // Scale 1 is 16 pixels, so 1.5 gives 24.
  text(t, x, y, s, scale * 16, 0, r, g, b, a, align);
}

void measure(const float* t, StrView s, float sizePx, float, float* width, float* height) {
  float w = 0, h = 0;
  if (sizePx > 0 && sizePx < 10000) {
    const float W = widthOf(t), H = heightOf(t);
    // The text width comes back as a fraction of the area and is turned into pixels again.
    w = getTextWidth(textOf(s).c_str(), sizePx / H) * W;
    h = sizePx;
  }
  if (width) *width = w;
  if (height) *height = h;
}

void measureScaled(const float* t, StrView s, float scale, float* width, float* height) {
  measure(t, s, scale * 16, 0, width, height);
}

uint32_t channel(float v) {
  if (!(v > 0)) v = 0;  // NaN as 0
  if (v > 1) v = 1;
  // Rounds to nearest: 0.5 gives 128.
  return (uint32_t)(v * 255.0f + 0.5f);
}
}  // namespace

uint32_t packColor(float r, float g, float b, float a) {
  // Red 1, green 0.5, blue 0, alpha 1 pack to 0xFF8000FF.
  return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | channel(a);
}

void makeDrawContext(DrawContext& out, float width, float height) {
  out = DrawContext{};
  out.size = sizeof(DrawContext);
  out.width = width;
  out.height = height;
  // Points into out itself, where height follows width, so a copied context would still refer to
  // the original.
  out.target = &out.width;
  // Plugins call these by position, so the order must stay.
  out.fns[0] = (void*)&fillRect;
  out.fns[1] = (void*)&outlineRect;
  out.fns[2] = (void*)&line;
  out.fns[3] = (void*)&textScaled;
  out.fns[4] = (void*)&measureScaled;
  out.fns[5] = (void*)&text;
  out.fns[6] = (void*)&measure;
}
}  // namespace vise
