// Per-command pixel bounds and the changed region between two lists
// (Direct2D painter; free of Windows).
#pragma once
#include <vector>

#include "drawlist.h"

namespace overlay {
struct RectF {
  float l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return !(r > l) || !(b > t); }
};
RectF unite(const RectF& a, const RectF& b);
bool overlaps(const RectF& a, const RectF& b);

// What the bounds need from the painter: text layout bounds (already offset
// by the layout origin) and a texture's bitmap size.
struct BoundsSource {
  virtual bool textBounds(const DrawCommand& c, float W, float H, RectF& out) = 0;
  virtual bool bitmapSize(int texture, float& w, float& h) = 0;
};

RectF commandBounds(const DrawCommand& c, float W, float H, BoundsSource& src);
// Fills workBounds and returns the union of everything that changed.
RectF changedRegion(const DrawList& last, const std::vector<RectF>& lastBounds, const DrawList& work,
                    std::vector<RectF>& workBounds, float W, float H, BoundsSource& src);
// The region grown outward to multiples of 32 pixels, clipped to W x H.
RectF expandTiles(const RectF& r, float W, float H);
}  // namespace overlay
