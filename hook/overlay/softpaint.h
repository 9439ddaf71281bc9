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

// Blends the premultiplied pixel p over d.
inline uint32_t blendOver(uint32_t d, uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return d;
  const uint32_t k = 255 - a;
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t dc = (d >> s) & 0xFF, pc = (p >> s) & 0xFF;
    out |= ((pc + (dc * k + 127) / 255) & 0xFF) << s;
  }
  return out;
}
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
