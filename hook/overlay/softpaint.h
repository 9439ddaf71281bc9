// The software painter: plain loops over a premultiplied BGRA picture that
// covers the box of what is drawn (free of Windows; text comes through the
// source below).
#pragma once
#include <cstdint>
#include <vector>

#include "drawlist.h"

namespace overlay {
struct IntRect {
  int l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return r <= l || b <= t; }
};
IntRect unite(const IntRect& a, const IntRect& b);

// The picture being painted: box size and its origin in window pixels.
struct SoftCanvas {
  uint32_t* px = nullptr;
  int bw = 0, bh = 0;
  int left = 0, top = 0;
  int W = 0, H = 0;
};

struct SoftPicture {
  const uint32_t* px = nullptr;  // premultiplied, 0xAARRGGBB words
  int w = 0, h = 0;
};

struct SoftSource {
  // Pixels of a texture, or false when it cannot be had.
  virtual bool texture(int id, SoftPicture& out) = 0;
  // The text's box in window pixels (empty for nothing to draw).
  virtual IntRect textBox(const DrawCommand& c, int W, int H) = 0;
  // Renders the text white on black at (2, 2) of a scratch picture at least
  // the box's size; returns its pixels and row stride in words, or null.
  virtual const uint32_t* textCoverage(const DrawCommand& c, const IntRect& box, int H, int& stride) = 0;
};

// Union of every command's integer bounds, clipped to W x H.
IntRect softBox(const DrawList& list, int W, int H, SoftSource& src);
// Paints the list over a cleared canvas.
void paintSoftware(const DrawList& list, SoftCanvas& canvas, SoftSource& src);

// Two 8-bit channels (bits 0 and 16) times k / 255, each rounded as
// (c * k + 127) / 255: t / 255 == (t + 1 + (t >> 8)) >> 8 for t below 65536.
inline uint32_t scalePair(uint32_t v, uint32_t k) {
  const uint32_t t = v * k + 0x007F007Fu;
  return ((t + 0x00010001u + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}
// Each channel of a pixel times k / 255, rounded as above.
inline uint32_t scalePixel(uint32_t v, uint32_t k) {
  return scalePair(v & 0x00FF00FFu, k) | (scalePair((v >> 8) & 0x00FF00FFu, k) << 8);
}
// Blends the premultiplied pixel p over d: per channel p.c + (d.c * (255 - A) + 127) / 255.
inline uint32_t blendOver(uint32_t d, uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return d;
  if (a == 255) return p;  // (d.c * 0 + 127) / 255 is 0
  const uint32_t k = 255 - a;
  const uint32_t rb = (scalePair(d & 0x00FF00FFu, k) + (p & 0x00FF00FFu)) & 0x00FF00FFu;
  const uint32_t ag = (scalePair((d >> 8) & 0x00FF00FFu, k) + ((p >> 8) & 0x00FF00FFu)) & 0x00FF00FFu;
  return rb | (ag << 8);
}
// Blends p over n pixels of a row (the same result as blendOver on each).
void blendSpan(uint32_t* row, int n, uint32_t p);
// 0xRRGGBBAA to a premultiplied 0xAARRGGBB word.
uint32_t premultiply(uint32_t rgba);
// The color of rgba at coverage l (0..255), premultiplied.
uint32_t premultiplyAt(uint32_t rgba, uint32_t l);

// The additive blend of a texture into a picture whose pixel (0, 0) is window
// pixel (ox, oy); clip is in window pixels. Shared by both painters.
void addBlend(uint32_t* px, int stride, int ox, int oy, const IntRect& clip, const DrawCommand& c, int W,
              int H, const SoftPicture& tex);
// Even-odd scanline fill of a polygon given in window pixels.
void fillPolygon(SoftCanvas& cv, const std::vector<float>& pts, uint32_t premul);
}  // namespace overlay
