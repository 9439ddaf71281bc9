// Command bounds and changed regions for partial repaints.
#include "bounds.h"

#include <algorithm>
#include <cmath>

namespace overlay {
// An empty operand is dropped, not merged, because a default RectF sits at the origin: uniting
// {0,0,0,0} with {50,50,60,60} by min and max would give {0,0,60,60}.
RectF unite(const RectF& a, const RectF& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps(const RectF& a, const RectF& b) {
  return a.l < b.r && a.r > b.l && a.t < b.b && a.b > b.t;
}

namespace {
// Taking the min and max of both corners keeps l <= r and t <= b when w or h is negative; grow
// then widens each side.
RectF box(float x0, float y0, float w, float h, float grow) {
  return {std::min(x0, x0 + w) - grow, std::min(y0, y0 + h) - grow, std::max(x0, x0 + w) + grow,
          std::max(y0, y0 + h) + grow};
}

// Points are x, y pairs in fractions of W and H; an odd trailing value is ignored. With needArea a
// flat shape gives an empty box, while without it a horizontal line keeps a box through grow.
RectF pointsBox(const std::vector<float>& p, float W, float H, float grow, bool needArea) {
  if (p.size() < 2) return {};
  float l = p[0] * W, r = l, t = p[1] * H, b = t;
  for (size_t i = 2; i + 1 < p.size(); i += 2) {
    l = std::min(l, p[i] * W);
    r = std::max(r, p[i] * W);
    t = std::min(t, p[i + 1] * H);
    b = std::max(b, p[i + 1] * H);
  }
  if (needArea && (!(r > l) || !(b > t))) return {};
  return {l - grow, t - grow, r + grow, b + grow};
}
}  // namespace

RectF commandBounds(const DrawCommand& c, float W, float H, BoundsSource& src) {
  const float x0 = W * c.x, y0 = H * c.y, w = W * c.w, h = H * c.h;
  switch (c.kind) {
    case Rect:
      if (w == 0 || h == 0) return {};
      return box(x0, y0, w, h, 1);
    case Text: {
      RectF r;
      if (c.text.empty() || !src.textBounds(c, W, H, r)) return {};
      return r;
    }
    case Image: {
      float bw = 0, bh = 0;
      if (!src.bitmapSize(c.param, bw, bh)) return {};
      float hh = h;
      // A height of zero or less is derived from the bitmap's aspect ratio: a 200 x 100 bitmap
      // drawn 50 wide becomes 25 high.
      if (c.h <= 0) hh = bw == 0 ? 0 : bh * w / bw;
      if (w == 0 || hh == 0) return {};
      return box(x0, y0, w, hh, 1);
    }
    case ImageAdd:
      return {x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1};
    case Poly:
      return pointsBox(c.points, W, H, 1, true);
    case Line:
      // The margin is half of H * c.w, taken as at least half a pixel, plus one: with H = 1000 and
      // c.w = 0.004 that is 4 / 2 + 1 = 3.
      return pointsBox(c.points, W, H, std::max(H * c.w, 0.5f) * 0.5f + 1, false);
    case MaskBegin:
    case MaskEnd:
      return {0, 0, W, H};
  }
  return {};
}

RectF changedRegion(const DrawList& last, const std::vector<RectF>& lastBounds, const DrawList& work,
                    std::vector<RectF>& workBounds, float W, float H, BoundsSource& src) {
  RectF region;
  workBounds.assign(work.size(), RectF{});
  // lastBounds may be shorter than last; a missing entry counts as empty.
  auto oldBounds = [&](size_t i) { return i < lastBounds.size() ? lastBounds[i] : RectF{}; };
  if (last.size() == work.size()) {
    for (size_t i = 0; i < work.size(); ++i) {
      if (commandsEqual(last[i], work[i])) {
        workBounds[i] = oldBounds(i);
      } else {
        workBounds[i] = commandBounds(work[i], W, H, src);
        // Both boxes are needed: the old one so that the previous pixels are repainted, the new
        // one for what is drawn now.
        region = unite(region, oldBounds(i));
        region = unite(region, workBounds[i]);
      }
    }
    return region;
  }
  // With differing lengths, the common head (j) and tail (i) are matched and just the middle
  // counts as changed. From A B C to A X B C, j = 1 and i = 2, so the region is X alone. Limiting
  // i to n - j keeps head and tail from claiming the same command.
  const size_t n = std::min(last.size(), work.size());
  size_t j = 0;
  while (j < n && commandsEqual(last[j], work[j])) ++j;
  size_t i = 0;
  while (i < n - j && commandsEqual(last[last.size() - 1 - i], work[work.size() - 1 - i])) ++i;
  for (size_t k = 0; k < j; ++k) workBounds[k] = oldBounds(k);
  for (size_t k = 0; k < i; ++k) workBounds[work.size() - 1 - k] = oldBounds(last.size() - 1 - k);
  for (size_t k = j; k < last.size() - i; ++k) region = unite(region, oldBounds(k));
  for (size_t k = j; k < work.size() - i; ++k) {
    workBounds[k] = commandBounds(work[k], W, H, src);
    region = unite(region, workBounds[k]);
  }
  return region;
}

RectF expandTiles(const RectF& r, float W, float H) {
  RectF e{std::floor(r.l / 32) * 32, std::floor(r.t / 32) * 32, std::ceil(r.r / 32) * 32,
          std::ceil(r.b / 32) * 32};
  // Clipping comes after rounding, since W and H need not be multiples of 32. A region wholly
  // outside ends up with r <= l or b <= t, which counts as empty.
  e.l = std::max(e.l, 0.0f);
  e.t = std::max(e.t, 0.0f);
  e.r = std::min(e.r, W);
  e.b = std::min(e.b, H);
  return e;
}
}  // namespace overlay
