// Software painter: geometry, pictures, masks and the additive blend.
#include "softpaint.h"

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace overlay {
IntRect unite(const IntRect& a, const IntRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

uint32_t premultiply(uint32_t rgba) { return premultiplyAt(rgba, 255); }

uint32_t premultiplyAt(uint32_t rgba, uint32_t l) {
  const uint32_t a = ((rgba & 0xFF) * l + 127) / 255;
  const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
  return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}

void blendSpan(uint32_t* row, int n, uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0 || n <= 0) return;
  if (a == 255) {  // an opaque colour replaces what is there
    std::fill(row, row + n, p);
    return;
  }
  int x = 0;
#ifdef __SSE2__
  // Two pixels in each 16-bit half: t = d * (255 - a) + 127 is below 65536,
  // and t / 255 == (t * 0x8081) >> 23 for every such t. The mask keeps each
  // channel to its byte as the scalar blend does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16((short)(255 - a));
  const __m128i half = _mm_set1_epi16(127), low = _mm_set1_epi16(0xFF), magic = _mm_set1_epi16((short)0x8081);
  const __m128i pw = _mm_unpacklo_epi8(_mm_set1_epi32((int)p), zero);
  auto blend2 = [&](__m128i d8) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d8, k), half);
    return _mm_and_si128(_mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(t, magic), 7), pw), low);
  };
  auto blend4 = [&](__m128i d) {
    return _mm_packus_epi16(blend2(_mm_unpacklo_epi8(d, zero)), blend2(_mm_unpackhi_epi8(d, zero)));
  };
  for (; x + 8 <= n; x += 8) {
    const __m128i d0 = _mm_loadu_si128((const __m128i*)(row + x));
    const __m128i d1 = _mm_loadu_si128((const __m128i*)(row + x + 4));
    _mm_storeu_si128((__m128i*)(row + x), blend4(d0));
    _mm_storeu_si128((__m128i*)(row + x + 4), blend4(d1));
  }
  if (x + 4 <= n) {
    _mm_storeu_si128((__m128i*)(row + x), blend4(_mm_loadu_si128((const __m128i*)(row + x))));
    x += 4;
  }
#endif
  for (; x < n; ++x) row[x] = blendOver(row[x], p);
}

namespace {
// The four corners of a line's rectangle, in window pixels; empty for a
// segment of length 0.
std::vector<float> lineShape(const DrawCommand& c, int W, int H) {
  if (c.points.size() != 4) return {};
  const float x1 = W * c.points[0], y1 = H * c.points[1], x2 = W * c.points[2], y2 = H * c.points[3];
  const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) return {};
  const float half = std::max(H * c.w, 1.0f) / 2, nx = -dy / len * half, ny = dx / len * half;
  return {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny};
}

std::vector<float> polyShape(const DrawCommand& c, int W, int H) {
  std::vector<float> p;
  if (c.points.size() < 6) return p;
  p.reserve(c.points.size());
  for (size_t i = 0; i + 1 < c.points.size(); i += 2) {
    p.push_back(W * c.points[i]);
    p.push_back(H * c.points[i + 1]);
  }
  return p;
}

IntRect shapeBox(const std::vector<float>& p) {
  if (p.size() < 6) return {};
  float l = p[0], r = p[0], t = p[1], b = p[1];
  for (size_t i = 2; i + 1 < p.size(); i += 2) {
    l = std::min(l, p[i]);
    r = std::max(r, p[i]);
    t = std::min(t, p[i + 1]);
    b = std::max(b, p[i + 1]);
  }
  return {(int)std::floor(l), (int)std::floor(t), (int)std::ceil(r) + 1, (int)std::ceil(b) + 1};
}

float imageHeight(const DrawCommand& c, int H, float w, const SoftPicture& t) {
  if (c.h > 0) return H * c.h;
  return t.w == 0 ? 0 : (float)t.h * w / (float)t.w;
}

IntRect commandBox(const DrawCommand& c, int W, int H, SoftSource& src) {
  const float x0 = W * c.x, y0 = H * c.y;
  switch (c.kind) {
    case Rect:
    case ImageAdd:
      return {(int)std::floor(x0), (int)std::floor(y0), (int)std::ceil(W * (c.x + c.w)) + 1,
              (int)std::ceil(H * (c.y + c.h)) + 1};
    case Text:
      if (c.text.empty()) return {};
      return src.textBox(c, W, H);
    case Image: {
      SoftPicture t;
      if (!src.texture(c.param, t)) return {};
      const float w = W * c.w, h = imageHeight(c, H, w, t);
      return {(int)std::floor(x0), (int)std::floor(y0), (int)std::ceil(x0 + w) + 1, (int)std::ceil(y0 + h) + 1};
    }
    case Poly:
      return shapeBox(polyShape(c, W, H));
    case Line:
      return shapeBox(lineShape(c, W, H));
    default:
      return {};
  }
}

void paintRect(SoftCanvas& cv, const DrawCommand& c) {
  const uint32_t p = premultiply(c.rgba);
  if ((p >> 24) == 0) return;
  const int r0 = std::max((int)(cv.H * c.y + 0.5f) - cv.top, 0);
  const int r1 = std::min((int)(cv.H * (c.y + c.h) + 0.5f) - cv.top, cv.bh);
  const int c0 = std::max((int)(cv.W * c.x + 0.5f) - cv.left, 0);
  const int c1 = std::min((int)(cv.W * (c.x + c.w) + 0.5f) - cv.left, cv.bw);
  for (int y = r0; y < r1; ++y) blendSpan(cv.px + (size_t)y * cv.bw + c0, c1 - c0, p);
}

void paintText(SoftCanvas& cv, const DrawCommand& c, SoftSource& src) {
  if (c.text.empty() || (c.rgba & 0xFF) == 0) return;
  const IntRect box = src.textBox(c, cv.W, cv.H);
  if (box.empty()) return;
  int bw = 0;
  const uint32_t* cov = src.textCoverage(c, box, cv.H, bw);
  if (!cov) return;
  const uint32_t A = c.rgba & 0xFF;
  const int x0 = std::max(box.l, cv.left), x1 = std::min(box.r, cv.left + cv.bw);
#ifdef __SSE2__
  // Four pixels a step in 16-bit lanes, with the scalar code's roundings:
  // l = (g * A + 127) / 255, the colour at l, then blended over with alpha l
  // (l = 0 leaves the pixel as it is, l = 255 replaces it).
  const __m128i zero = _mm_setzero_si128(), rgbMask = _mm_set1_epi32(0x00FFFFFF), byte = _mm_set1_epi32(0xFF);
  const __m128i half = _mm_set1_epi16(127), low = _mm_set1_epi16(0xFF), magic = _mm_set1_epi16((short)0x8081);
  const __m128i alpha = _mm_set1_epi32((int)A);
  const uint32_t opaque = ((c.rgba & 0xFF00u) >> 8) | ((c.rgba >> 8) & 0xFF00u) | ((c.rgba >> 8) & 0xFF0000u) | 0xFF000000u;
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32((int)opaque), zero);
  auto div255 = [&](__m128i t) { return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(t, half), magic), 7); };
  auto blend2 = [&](__m128i d16, __m128i l16) {
    const __m128i p16 = div255(_mm_mullo_epi16(colour, l16));
    const __m128i rest = div255(_mm_mullo_epi16(d16, _mm_sub_epi16(low, l16)));
    return _mm_and_si128(_mm_add_epi16(p16, rest), low);
  };
#endif
  for (int y = std::max(box.t, cv.top); y < std::min(box.b, cv.top + cv.bh); ++y) {
    const uint32_t* srow = cov + (size_t)(y - box.t) * bw - box.l;
    uint32_t* drow = cv.px + (size_t)(y - cv.top) * cv.bw - cv.left;
    int x = x0;
#ifdef __SSE2__
    for (; x + 4 <= x1; x += 4) {
      const __m128i s = _mm_loadu_si128((const __m128i*)(srow + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), zero)) == 0xFFFF) continue;
      // g = the largest of the three colour bytes, then l, in each 32-bit lane
      __m128i g = _mm_max_epu8(_mm_max_epu8(s, _mm_srli_epi32(s, 8)), _mm_srli_epi32(s, 16));
      g = _mm_and_si128(g, byte);
      __m128i l = div255(_mm_mullo_epi16(g, alpha));  // the upper halves give 127 / 255 = 0
      l = _mm_or_si128(l, _mm_slli_epi32(l, 8));
      l = _mm_or_si128(l, _mm_slli_epi32(l, 16));
      const __m128i d = _mm_loadu_si128((const __m128i*)(drow + x));
      const __m128i lo = blend2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(l, zero));
      const __m128i hi = blend2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(l, zero));
      _mm_storeu_si128((__m128i*)(drow + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < x1; ++x) {
      const uint32_t s = srow[x];
      if ((s & 0xFFFFFF) == 0) continue;
      const uint32_t g = std::max({s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF});
      const uint32_t l = (g * A + 127) / 255;
      if (l > 0) drow[x] = blendOver(drow[x], premultiplyAt(c.rgba | 0xFF, l));
    }
  }
}

void paintImage(SoftCanvas& cv, const DrawCommand& c, SoftSource& src) {
  SoftPicture t;
  if (!src.texture(c.param, t) || t.w < 1 || t.h < 1) return;
  const float x0 = cv.W * c.x, y0 = cv.H * c.y, w = cv.W * c.w, h = imageHeight(c, cv.H, w, t);
  const int dx = (int)(x0 + 0.5f), dy = (int)(y0 + 0.5f), sw = (int)(w + 0.5f), sh = (int)(h + 0.5f);
  if (sw < 1 || sh < 1) return;
  const uint32_t o = c.rgba & 0xFF;
  if (o == 0) return;
  const int i0 = std::max(0, cv.top - dy), i1 = std::min(sh, cv.top + cv.bh - dy);
  const int k0 = std::max(0, cv.left - dx), k1 = std::min(sw, cv.left + cv.bw - dx);
  if (k0 >= k1) return;
  // Source column of each destination column, made once.
  std::vector<int> cols((size_t)(k1 - k0));
  for (int k = k0; k < k1; ++k) cols[k - k0] = (int)std::min<int64_t>((int64_t)k * t.w / sw, t.w - 1);
  for (int i = i0; i < i1; ++i) {
    const int sr = (int)std::min<int64_t>((int64_t)i * t.h / sh, t.h - 1);
    const uint32_t* srow = t.px + (size_t)sr * t.w;
    uint32_t* drow = cv.px + (size_t)(dy + i - cv.top) * cv.bw + (dx - cv.left);
    int k = k0;
#ifdef __SSE2__
    // Four pixels a step: the texels scaled one by one, then blended over
    // with their own alphas. A texel of alpha 0 counts as 0 (the scalar code
    // skips it), so that d.c * 255 / 255 leaves the pixel as it is.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127), low = _mm_set1_epi16(0xFF);
    const __m128i magic = _mm_set1_epi16((short)0x8081), full = _mm_set1_epi32(0xFF);
    auto div255 = [&](__m128i t) { return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(t, half), magic), 7); };
    for (; k + 4 <= k1; k += 4) {
      uint32_t q[4];
      for (int j = 0; j < 4; ++j) {
        const uint32_t s = srow[cols[k + j - k0]];
        q[j] = o == 255 ? s : scalePixel(s, o);
      }
      __m128i p = _mm_loadu_si128((const __m128i*)q);
      const __m128i a = _mm_srli_epi32(p, 24);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xFFFF) {  // opaque texels replace what is there
        _mm_storeu_si128((__m128i*)(drow + k), p);
        continue;
      }
      p = _mm_andnot_si128(_mm_cmpeq_epi32(a, zero), p);
      __m128i inv = _mm_sub_epi32(full, a);
      inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 8));
      inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
      const __m128i d = _mm_loadu_si128((const __m128i*)(drow + k));
      auto blend2 = [&](__m128i p16, __m128i d16, __m128i k16) {
        return _mm_and_si128(_mm_add_epi16(p16, div255(_mm_mullo_epi16(d16, k16))), low);
      };
      const __m128i lo = blend2(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inv, zero));
      const __m128i hi = blend2(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inv, zero));
      _mm_storeu_si128((__m128i*)(drow + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < k1; ++k) {
      const uint32_t s = srow[cols[k - k0]];
      // (t.c * 255 + 127) / 255 is t.c: full opacity leaves the texel as it is.
      const uint32_t p = o == 255 ? s : scalePixel(s, o);
      if ((p >> 24) == 0) continue;
      drow[k] = blendOver(drow[k], p);
    }
  }
}

struct Layer {
  const DrawCommand* mask = nullptr;
  std::vector<uint32_t> saved;
};

uint32_t maskAt(const DrawCommand& m, float u, float v) {
  const int mw = m.param, mh = m.param2;
  u = std::clamp(u, 0.0f, (float)(mw - 1));
  v = std::clamp(v, 0.0f, (float)(mh - 1));
  const int x0 = (int)u, y0 = (int)v, x1 = std::min(x0 + 1, mw - 1), y1 = std::min(y0 + 1, mh - 1);
  const float fx = u - x0, fy = v - y0;
  const uint8_t* p = m.mask.data();
  const float top = p[y0 * mw + x0] * (1 - fx) + p[y0 * mw + x1] * fx;
  const float bot = p[y1 * mw + x0] * (1 - fx) + p[y1 * mw + x1] * fx;
  return (uint32_t)std::lround(top * (1 - fy) + bot * fy);
}

void popLayer(SoftCanvas& cv, std::vector<Layer>& stack, int& masked) {
  if (stack.empty()) return;
  Layer l = std::move(stack.back());
  stack.pop_back();
  if (!l.mask) return;
  --masked;
  const DrawCommand& m = *l.mask;
  for (int y = 0; y < cv.bh; ++y) {
    const float v = (y + cv.top + 0.5f) * m.param2 / cv.H - 0.5f;
    for (int x = 0; x < cv.bw; ++x) {
      const size_t i = (size_t)y * cv.bw + x;
      const uint32_t f = cv.px[i];
      const uint32_t m8 = maskAt(m, (x + cv.left + 0.5f) * m.param / cv.W - 0.5f, v);
      if ((f >> 24) * m8 + 127 < 255) continue;
      uint32_t p = 0;
      for (int s = 0; s < 32; s += 8) p |= ((((f >> s) & 0xFF) * m8 + 127) / 255) << s;
      l.saved[i] = blendOver(l.saved[i], p);
    }
  }
  std::copy(l.saved.begin(), l.saved.end(), cv.px);
}
}  // namespace

void fillPolygon(SoftCanvas& cv, const std::vector<float>& p, uint32_t premul) {
  const size_t n = p.size() / 2;
  if (n < 3 || (premul >> 24) == 0) return;
  // Rows whose centre can lie between the smallest and largest y: no other
  // row has a crossing edge.
  float ymin = p[1], ymax = p[1];
  bool finite = true;
  for (size_t j = 0; j < n; ++j) {
    const float y = p[2 * j + 1];
    finite = finite && std::isfinite(y);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  int first = 0, last = cv.bh;
  if (finite) {
    first = (int)std::clamp(std::floor(ymin - cv.top - 0.5f) - 1, 0.0f, (float)cv.bh);
    last = (int)std::clamp(std::ceil(ymax - cv.top) + 1, 0.0f, (float)cv.bh);
  }
  std::vector<float> xs;
  for (int row = first; row < last; ++row) {
    const float yc = row + cv.top + 0.5f;
    xs.clear();
    for (size_t j = 0; j < n; ++j) {
      const size_t k = (j + 1) % n;
      const float xa = p[2 * j], ya = p[2 * j + 1], xb = p[2 * k], yb = p[2 * k + 1];
      if ((ya <= yc) != (yb <= yc)) xs.push_back(xa + (yc - ya) * (xb - xa) / (yb - ya));
    }
    std::sort(xs.begin(), xs.end());
    uint32_t* line = cv.px + (size_t)row * cv.bw;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int a = std::max((int)std::ceil(xs[i] - 0.5f) - cv.left, 0);
      const int b = std::min((int)std::ceil(xs[i + 1] - 0.5f) - cv.left, cv.bw);
      blendSpan(line + a, b - a, premul);
    }
  }
}

void addBlend(uint32_t* px, int stride, int ox, int oy, const IntRect& clip, const DrawCommand& c, int W,
              int H, const SoftPicture& t) {
  const float x0 = W * c.x, y0 = H * c.y, x1 = W * (c.x + c.w), y1 = H * (c.y + c.h);
  if (!(x0 < x1) || !(y0 < y1) || !t.px || t.w < 1 || t.h < 1) return;
  const float s = (c.rgba & 0xFF) / 128.0f;
  const float fr = (c.rgba >> 24) / 255.0f * s, fg = ((c.rgba >> 16) & 0xFF) / 255.0f * s,
              fb = ((c.rgba >> 8) & 0xFF) / 255.0f * s;
  const int cx0 = std::max((int)std::ceil(x0 - 0.5f), clip.l), cx1 = std::min((int)std::ceil(x1 - 0.5f), clip.r);
  const int cy0 = std::max((int)std::ceil(y0 - 0.5f), clip.t), cy1 = std::min((int)std::ceil(y1 - 0.5f), clip.b);
  if (cx0 >= cx1) return;
#ifdef __SSE2__
  const __m128 factors = _mm_setr_ps(fb, fg, fr, 0.0f);
#endif
  // The horizontal sample of each column, the same for every row.
  struct Col {
    int u0, u1;
    float fx;
  };
  std::vector<Col> cols((size_t)(cx1 - cx0));
  for (int pxl = cx0; pxl < cx1; ++pxl) {
    const float u = std::clamp((pxl + 0.5f - x0) / (x1 - x0) * t.w - 0.5f, 0.0f, (float)(t.w - 1));
    const int u0 = (int)u;
    cols[pxl - cx0] = {u0, std::min(u0 + 1, t.w - 1), u - u0};
  }
  for (int py = cy0; py < cy1; ++py) {
    const float v = std::clamp((py + 0.5f - y0) / (y1 - y0) * t.h - 0.5f, 0.0f, (float)(t.h - 1));
    const int v0 = (int)v, v1 = std::min(v0 + 1, t.h - 1);
    const float fy = v - v0;
    uint32_t* row = px + (size_t)(py - oy) * stride;
    for (int pxl = cx0; pxl < cx1; ++pxl) {
      const Col& col = cols[pxl - cx0];
      const int u0 = col.u0, u1 = col.u1;
      const float fx = col.fx;
      const uint32_t a = t.px[(size_t)v0 * t.w + u0], b = t.px[(size_t)v0 * t.w + u1];
      const uint32_t cc = t.px[(size_t)v1 * t.w + u0], d = t.px[(size_t)v1 * t.w + u1];
      uint32_t& dst = row[pxl - ox];
#ifdef __SSE2__
      // The three channels in float lanes, with the scalar code's operations in
      // the same order (so the same roundings); the alpha lane's factor is 0.
      const __m128i zero = _mm_setzero_si128();
      auto lanes = [&](uint32_t w) {
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)w), zero), zero);
      };
      auto flanes = [&](uint32_t w) { return _mm_cvtepi32_ps(lanes(w)); };
      const __m128 wx = _mm_set1_ps(fx), vx = _mm_set1_ps(1 - fx);
      const __m128 top = _mm_add_ps(_mm_mul_ps(flanes(a), vx), _mm_mul_ps(flanes(b), wx));
      const __m128 bot = _mm_add_ps(_mm_mul_ps(flanes(cc), vx), _mm_mul_ps(flanes(d), wx));
      const __m128 sample = _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1 - fy)), _mm_mul_ps(bot, _mm_set1_ps(fy)));
      const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(sample, factors), _mm_set1_ps(0.5f)));
      const __m128i sum = _mm_add_epi32(lanes(dst), q);  // at least 0: packing saturates at 255
      const uint32_t v = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero));
      const uint32_t alpha = std::max({dst >> 24, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF});
      dst = (v & 0x00FFFFFFu) | (alpha << 24);
#else
      uint32_t out = dst & 0xFF000000u;
      uint32_t alpha = dst >> 24;
      const float f[3] = {fb, fg, fr};
      for (int ch = 0; ch < 3; ++ch) {
        const int sh = ch * 8;
        auto g = [&](uint32_t w) { return (float)((w >> sh) & 0xFF); };
        const float sample = (g(a) * (1 - fx) + g(b) * fx) * (1 - fy) + (g(cc) * (1 - fx) + g(d) * fx) * fy;
        const uint32_t nv = (uint32_t)std::min(255, (int)((dst >> sh) & 0xFF) + (int)(sample * f[ch] + 0.5f));
        out |= nv << sh;
        alpha = std::max(alpha, nv);
      }
      dst = (out & 0x00FFFFFFu) | (alpha << 24);
#endif
    }
  }
}

IntRect softBox(const DrawList& list, int W, int H, SoftSource& src) {
  IntRect box;
  for (const DrawCommand& c : list) box = unite(box, commandBox(c, W, H, src));
  box.l = std::max(box.l, 0);
  box.t = std::max(box.t, 0);
  box.r = std::min(box.r, W);
  box.b = std::min(box.b, H);
  return box.empty() ? IntRect{} : box;
}

void paintSoftware(const DrawList& list, SoftCanvas& cv, SoftSource& src) {
  std::vector<Layer> stack;
  int masked = 0;
  const size_t n = (size_t)cv.bw * cv.bh;
  for (const DrawCommand& c : list) {
    switch (c.kind) {
      case Rect:
        paintRect(cv, c);
        break;
      case Text:
        paintText(cv, c, src);
        break;
      case Image:
        paintImage(cv, c, src);
        break;
      case Poly:
        fillPolygon(cv, polyShape(c, cv.W, cv.H), premultiply(c.rgba));
        break;
      case Line:
        fillPolygon(cv, lineShape(c, cv.W, cv.H), premultiply(c.rgba));
        break;
      case MaskBegin: {
        Layer l;
        if (!c.mask.empty() && c.param > 0 && c.param2 > 0 && c.mask.size() >= (size_t)c.param * c.param2) {
          l.mask = &c;
          ++masked;
          l.saved.assign(cv.px, cv.px + n);
          std::fill(cv.px, cv.px + n, 0u);
        }
        stack.push_back(std::move(l));
        break;
      }
      case MaskEnd:
        popLayer(cv, stack, masked);
        break;
      case ImageAdd: {
        if (masked > 0) break;
        SoftPicture t;
        if (!src.texture(c.param, t)) break;
        addBlend(cv.px, cv.bw, cv.left, cv.top, {cv.left, cv.top, cv.left + cv.bw, cv.top + cv.bh}, c, cv.W,
                 cv.H, t);
        break;
      }
    }
  }
  while (!stack.empty()) popLayer(cv, stack, masked);
}
}  // namespace overlay
