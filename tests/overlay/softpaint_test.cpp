// Software painter and command bounds, on plain pixel arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "bounds.h"
#include "softpaint.h"

using namespace overlay;

namespace {
// Checks software painting, blending and command bounds without a window or a graphics device.
// Small builders make draw commands in fractions of the window, and paint() runs them through
// paintSoftware onto a cleared W x H array whose pixels the tests read back. FakeSource stands in
// for textures and text, and serves the painter and the bounds code from the same data. The first
// tests check hand-worked pixels and boxes; the later blend tests compare whole pictures with a
// formula written out in the test itself.
constexpr int W = 100, H = 100;

// One object implements both interfaces, so the painter and the bounds code see the same picture
// sizes and the same text box. add() fills px and size together, because texture() finds an id in
// px and then reads its size without a check.
struct FakeSource : SoftSource, BoundsSource {
  std::map<int, std::vector<uint32_t>> px;
  std::map<int, std::pair<int, int>> size;
  IntRect text{20, 20, 30, 26};
  void add(int id, int w, int h, std::vector<uint32_t> p) {
    px[id] = std::move(p);
    size[id] = {w, h};
  }
  // The picture points into the vector held in px, so it stays valid until the same id is added
  // again. Adding other ids does not disturb it, since std::map does not move its elements.
  bool texture(int id, SoftPicture& out) override {
    auto it = px.find(id);
    if (it == px.end()) return false;
    out = {it->second.data(), size[id].first, size[id].second};
    return true;
  }
  IntRect textBox(const DrawCommand&, int, int) override { return text; }
  std::vector<uint32_t> cov;
  // Full coverage in all three colour channels, with the stride counted in pixels and equal to the
  // box width. The result lives in cov, so the next call overwrites it.
  const uint32_t* textCoverage(const DrawCommand&, const IntRect& b, int, int& stride) override {
    stride = b.r - b.l;
    cov.assign((size_t)stride * (b.b - b.t), 0x00FFFFFF);
    return cov.data();
  }
  bool textBounds(const DrawCommand&, float, float, RectF& out) override {
    out = {(float)text.l, (float)text.t, (float)text.r, (float)text.b};
    return true;
  }
  // Looks only at size, so a texture added with an empty pixel list still has bounds.
  // Bounds.PerKind relies on that.
  bool bitmapSize(int id, float& w, float& h) override {
    if (!size.count(id)) return false;
    w = (float)size[id].first;
    h = (float)size[id].second;
    return true;
  }
};

// Paints onto a whole-window canvas (box = the window), so pixels are
// addressed in window coordinates.
struct Canvas {
  std::vector<uint32_t> px = std::vector<uint32_t>(W * H, 0);
  uint32_t at(int x, int y) const { return px[y * W + x]; }
};

Canvas paint(const DrawList& list, FakeSource& src) {
  Canvas c;
  // After the pixels come the picture's width and height, then the window position of its top left
  // corner, then the window size. Here the picture is the window, so the offset is 0, 0.
  SoftCanvas cv{c.px.data(), W, H, 0, 0, W, H};
  paintSoftware(list, cv, src);
  return c;
}

// Positions and sizes are fractions of the window: x 0.1 is pixel 10 at W = 100. Colours are
// written red first and alpha last, while painted pixels carry alpha in the top byte, so
// 0xFF0000FF comes out as 0xFFFF0000.
DrawCommand rect(float x, float y, float w, float h, uint32_t rgba) {
  DrawCommand c;
  c.kind = Rect;
  c.x = x, c.y = y, c.w = w, c.h = h, c.rgba = rgba;
  return c;
}
DrawCommand poly(std::vector<float> pts, uint32_t rgba) {
  DrawCommand c;
  c.kind = Poly;
  c.points = std::move(pts);
  c.rgba = rgba;
  return c;
}
// Both end points go into points as x, y pairs, which leaves c.w free to carry the line width.
DrawCommand line(float x1, float y1, float x2, float y2, float width, uint32_t rgba) {
  DrawCommand c;
  c.kind = Line;
  c.points = {x1, y1, x2, y2};
  c.w = width;
  c.rgba = rgba;
  return c;
}
// The last byte or the whole of rgba is read according to kind: a plain Image takes an opacity
// from 0 to 255, ImageAdd takes a colour tint with its strength in the low byte.
DrawCommand image(int id, float x, float y, float w, float h, uint32_t opacity, uint32_t kind = Image) {
  DrawCommand c;
  c.kind = kind;
  c.param = id;
  c.x = x, c.y = y, c.w = w, c.h = h, c.rgba = opacity;
  return c;
}
// param and param2 are the mask's own width and height in cells, one byte per cell. The mask is
// stretched over the window, so a 2 x 1 mask splits it into a left and a right half.
DrawCommand maskBegin(int w, int h, std::vector<uint8_t> m) {
  DrawCommand c;
  c.kind = MaskBegin;
  c.param = w;
  c.param2 = h;
  c.mask = std::move(m);
  return c;
}
DrawCommand maskEnd() {
  DrawCommand c;
  c.kind = MaskEnd;
  return c;
}
}  // namespace

TEST(SoftPaint, BlendAndPremultiply) {
  EXPECT_EQ(premultiply(0xFF000080), 0x80800000u);
  EXPECT_EQ(premultiply(0x00FF00FF), 0xFF00FF00u);
  // Half-transparent red over opaque blue: alpha is 128 + (255 * 127 + 127) / 255 = 255, red stays
  // 0x80, and blue keeps 127 = 0x7F.
  EXPECT_EQ(blendOver(0xFF0000FFu, 0x80800000u), 0xFF80007Fu);
  EXPECT_EQ(blendOver(0x12345678u, 0x00000000u), 0x12345678u);
}

// The rect runs from 10 to 30 in both directions with the far edge left out, so 29 is the last
// painted pixel and 30 stays clear.
TEST(SoftPaint, RectCoversRoundedPixelsOnly) {
  FakeSource src;
  Canvas c = paint({rect(0.1f, 0.1f, 0.2f, 0.2f, 0xFF0000FF)}, src);
  EXPECT_EQ(c.at(10, 10), 0xFFFF0000u);
  EXPECT_EQ(c.at(29, 29), 0xFFFF0000u);
  EXPECT_EQ(c.at(30, 29), 0u);
  EXPECT_EQ(c.at(9, 10), 0u);
  Canvas half = paint({rect(0.1f, 0.1f, 0.2f, 0.2f, 0xFF000080)}, src);
  EXPECT_EQ(half.at(15, 15), 0x80800000u);
}

// The painter and softBox treat a negative width as nothing to draw. commandBounds does not:
// Bounds.PerKind expects it to turn such a rect round and report a real area.
TEST(SoftPaint, NegativeWidthRectPaintsNothing) {
  FakeSource src;
  DrawList l{rect(0.5f, 0.1f, -0.2f, 0.2f, 0xFF0000FF)};
  Canvas c = paint(l, src);
  for (uint32_t p : c.px) ASSERT_EQ(p, 0u);
  EXPECT_TRUE(softBox(l, W, H, src).empty());
}

TEST(SoftPaint, PolygonEvenOdd) {
  FakeSource src;
  // Triangle (10,10) (90,10) (10,90).
  Canvas c = paint({poly({0.1f, 0.1f, 0.9f, 0.1f, 0.1f, 0.9f}, 0x00FF00FF)}, src);
  // The long side lies on x + y = 100, so (20,20) is inside, (80,80) is beyond it, and (5,50) is
  // left of the upright side.
  EXPECT_EQ(c.at(20, 20), 0xFF00FF00u);
  EXPECT_EQ(c.at(80, 80), 0u);
  EXPECT_EQ(c.at(5, 50), 0u);
  // A pentagram: its centre is crossed twice, so it stays empty (even-odd).
  std::vector<float> star;
  // Steps of 144 degrees visit every second corner of a pentagon (-90, 54, 198 and so on), which
  // makes the edges cross. The first corner is the top tip at pixel (50,10), so (50,15) lies in a
  // spike that is covered once.
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144 * k) * 3.14159265358979 / 180;
    star.push_back((float)(0.5 + 0.4 * std::cos(a)));
    star.push_back((float)(0.5 + 0.4 * std::sin(a)));
  }
  Canvas st = paint({poly(star, 0x00FF00FF)}, src);
  EXPECT_EQ(st.at(50, 15), 0xFF00FF00u);
  EXPECT_EQ(st.at(50, 50), 0u);
}

TEST(SoftPaint, LineOfWidthZeroFillsOnePixel) {
  FakeSource src;
  Canvas c = paint({line(0.1f, 0.5f, 0.9f, 0.5f, 0, 0xFFFFFFFF)}, src);
  int rows = 0;
  // Counts the painted rows in one column halfway along the horizontal line, which gives its
  // thickness in pixels: 1 for width 0, and 10 for width 0.1 of a 100-pixel window.
  for (int y = 0; y < H; ++y) rows += c.at(50, y) != 0;
  EXPECT_EQ(rows, 1);
  Canvas thick = paint({line(0.1f, 0.5f, 0.9f, 0.5f, 0.1f, 0xFFFFFFFF)}, src);
  rows = 0;
  for (int y = 0; y < H; ++y) rows += thick.at(50, y) != 0;
  EXPECT_EQ(rows, 10);
  // Both ends are the same point, so the line has no direction to be widened across; it must paint
  // nothing even though its width is 10 pixels.
  Canvas none = paint({line(0.5f, 0.5f, 0.5f, 0.5f, 0.1f, 0xFFFFFFFF)}, src);
  for (uint32_t p : none.px) ASSERT_EQ(p, 0u);
}

TEST(SoftPaint, ImageNearestNeighbourWithOpacity) {
  FakeSource src;
  src.add(1, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80404040});
  // The 2 x 2 texture is stretched over 4 x 4 pixels from (10,10), so each texel fills a 2 x 2
  // block: columns 10 and 11 show the first texel, 12 and 13 the next.
  Canvas c = paint({image(1, 0.1f, 0.1f, 0.04f, 0.04f, 255)}, src);
  EXPECT_EQ(c.at(10, 10), 0xFFFF0000u);
  EXPECT_EQ(c.at(11, 11), 0xFFFF0000u);
  EXPECT_EQ(c.at(12, 10), 0xFF00FF00u);
  EXPECT_EQ(c.at(10, 12), 0xFF0000FFu);
  EXPECT_EQ(c.at(13, 13), 0x80404040u);
  EXPECT_EQ(c.at(14, 14), 0u);
  Canvas half = paint({image(1, 0.1f, 0.1f, 0.04f, 0.04f, 128)}, src);
  // Opacity scales all four channels, because texels are already premultiplied: (255 * 128 + 127)
  // / 255 = 128, so both alpha and red become 0x80.
  EXPECT_EQ(half.at(10, 10), 0x80800000u);
  // Missing texture: nothing.
  Canvas none = paint({image(7, 0.1f, 0.1f, 0.04f, 0.04f, 255)}, src);
  for (uint32_t p : none.px) ASSERT_EQ(p, 0u);
}

TEST(SoftPaint, ImageKeepsAspectWhenHeightIsZero) {
  FakeSource src;
  src.add(1, 200, 100, std::vector<uint32_t>(200 * 100, 0xFFFFFFFF));
  // 400 pixels wide on a 1000 x 1000 window: 200 high.
  DrawList l{image(1, 0, 0, 0.4f, 0, 255)};
  std::vector<uint32_t> px(1000 * 1000, 0);
  SoftCanvas cv{px.data(), 1000, 1000, 0, 0, 1000, 1000};
  paintSoftware(l, cv, src);
  EXPECT_NE(px[199 * 1000 + 10], 0u);
  EXPECT_EQ(px[200 * 1000 + 10], 0u);
  // The painted rows end at 199, yet the box ends at 201: the exact edge 200 plus one spare pixel.
  // commandBounds adds the same pixel, and both must use the height taken from the texture rather
  // than the 0 in the command.
  const IntRect box = softBox(l, 1000, 1000, src);
  EXPECT_EQ(box.b, 201);
  RectF b = commandBounds(l[0], 1000, 1000, src);
  EXPECT_FLOAT_EQ(b.b, 201);
}

TEST(SoftPaint, AdditiveBlendTintAndSaturation) {
  FakeSource src;
  src.add(1, 1, 1, {0xFF604020});
  Canvas once = paint({image(1, 0, 0, 0.1f, 0.1f, 0xFFFFFF80, ImageAdd)}, src);
  // A tint alpha of 0x80 means a factor of 128 / 128 = 1, so the texel is added unchanged. The
  // pixel's alpha is raised to its largest colour channel, here 0x60, and not to the texel's 0xFF.
  EXPECT_EQ(once.at(5, 5), 0x60604020u);
  Canvas twice = paint({image(1, 0, 0, 0.1f, 0.1f, 0xFFFFFFFF, ImageAdd)}, src);
  // Alpha 0xFF gives the factor 255 / 128, just under 2: 0x60 = 96 becomes 191.25, rounded to
  // 0xBF, and 0x40 = 64 becomes 127.5, rounded up to 0x80.
  EXPECT_EQ(twice.at(5, 5), 0xBFBF8040u);
  src.add(2, 1, 1, {0xFFC0C0C0});
  Canvas sat = paint({image(2, 0, 0, 0.1f, 0.1f, 0xFFFFFFFF, ImageAdd)}, src);
  // 0xC0 = 192 times the same factor is about 382, which has to stop at 255 instead of wrapping or
  // spilling into the next channel.
  EXPECT_EQ(sat.at(5, 5), 0xFFFFFFFFu);
  // Red tint only adds to red.
  Canvas red = paint({image(2, 0, 0, 0.1f, 0.1f, 0xFF000080, ImageAdd)}, src);
  EXPECT_EQ(red.at(5, 5), 0xC0C00000u);
}

TEST(SoftPaint, MasksCutTheirSection) {
  FakeSource src;
  // Covers the whole window in opaque white, so whatever is absent from the result was removed by
  // a mask. The pixels read are well away from the seams at 50, so these checks do not depend on
  // how a mask's edge is drawn.
  const DrawCommand full = rect(0, 0, 1, 1, 0xFFFFFFFF);
  // Left half opaque, right half clear.
  Canvas m = paint({maskBegin(2, 1, {255, 0}), full, maskEnd()}, src);
  EXPECT_EQ(m.at(10, 50), 0xFFFFFFFFu);
  EXPECT_EQ(m.at(90, 50), 0u);
  // An empty mask draws unmasked; an unclosed section is closed at the end.
  Canvas e = paint({maskBegin(0, 0, {}), full, maskEnd()}, src);
  EXPECT_EQ(e.at(90, 50), 0xFFFFFFFFu);
  Canvas open = paint({maskBegin(2, 1, {255, 0}), full}, src);
  EXPECT_EQ(open.at(90, 50), 0u);
  EXPECT_EQ(open.at(10, 50), 0xFFFFFFFFu);
  // Nested: inner keeps the top half, outer the left half.
  Canvas n = paint({maskBegin(2, 1, {255, 0}), maskBegin(1, 2, {255, 0}), full, maskEnd(), maskEnd()}, src);
  EXPECT_EQ(n.at(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(n.at(10, 90), 0u);
  EXPECT_EQ(n.at(90, 10), 0u);
  // What lay beneath a section is kept.
  Canvas under = paint({rect(0, 0, 1, 1, 0x0000FFFF), maskBegin(2, 1, {255, 0}), full, maskEnd()}, src);
  EXPECT_EQ(under.at(90, 50), 0xFF0000FFu);
  EXPECT_EQ(under.at(10, 50), 0xFFFFFFFFu);
}

// An additive image within a section leaves no trace, even under a fully opaque mask. The second
// picture puts the same command after the section's end, to show that closing it brings additive
// drawing back.
TEST(SoftPaint, ImageAddInsideMaskIsSkipped) {
  FakeSource src;
  src.add(1, 1, 1, {0xFF808080});
  const DrawCommand add = image(1, 0, 0, 0.1f, 0.1f, 0xFFFFFF80, ImageAdd);
  Canvas in = paint({maskBegin(1, 1, {255}), add, maskEnd()}, src);
  EXPECT_EQ(in.at(5, 5), 0u);
  Canvas after = paint({maskBegin(1, 1, {255}), maskEnd(), add}, src);
  EXPECT_EQ(after.at(5, 5), 0x80808080u);
}

TEST(SoftPaint, TextUsesCoverageAndAlpha) {
  FakeSource src;
  DrawCommand t;
  t.kind = Text;
  t.text = L"x";
  t.rgba = 0xFF000080;
  Canvas c = paint({t}, src);
  // Coverage is full, so the text alpha is (255 * 128 + 127) / 255 = 128 and red is premultiplied
  // to 0x80. The fake text box ends before x 30 and y 26, so (29,25) is its last pixel.
  EXPECT_EQ(c.at(20, 20), 0x80800000u);
  EXPECT_EQ(c.at(29, 25), 0x80800000u);
  EXPECT_EQ(c.at(30, 25), 0u);
}

TEST(SoftPaint, BoxIsTheClippedUnion) {
  FakeSource src;
  DrawList l{rect(0.1f, 0.2f, 0.1f, 0.1f, 0xFFFFFFFF), rect(0.5f, 0.5f, 0.9f, 0.2f, 0xFFFFFFFF),
             maskBegin(1, 1, {255}), maskEnd()};
  // The second rect would reach x 140 and is cut at the window's 100. The bottom is 70 plus one
  // spare pixel, while left and top stay exactly 10 and 20. The empty mask section must not widen
  // the box, although commandBounds reports a mask end as the whole window.
  const IntRect b = softBox(l, W, H, src);
  EXPECT_EQ(b.l, 10);
  EXPECT_EQ(b.t, 20);
  EXPECT_EQ(b.r, W);
  EXPECT_EQ(b.b, 71);
  // Painting into a box-sized picture matches the window picture.
  std::vector<uint32_t> boxPx((b.r - b.l) * (b.b - b.t), 0);
  SoftCanvas cv{boxPx.data(), b.r - b.l, b.b - b.t, b.l, b.t, W, H};
  paintSoftware(l, cv, src);
  Canvas whole = paint(l, src);
  for (int y = b.t; y < b.b; ++y)
    for (int x = b.l; x < b.r; ++x) ASSERT_EQ(boxPx[(y - b.t) * (b.r - b.l) + (x - b.l)], whole.at(x, y));
}

// Lists painted into a box-sized picture whose left edge is not 0 (the box
// the painter makes), with guard words after it: every kind lands where the
// whole-window picture has it, and nothing is written past the picture.
TEST(SoftPaint, OffsetBoxPaintsWhereTheWindowDoes) {
  // Width and height differ, so scaling a coordinate by the wrong one moves the result and fails
  // the comparison.
  constexpr int WW = 200, WH = 100;
  FakeSource src;
  std::vector<uint32_t> tex(8 * 6);
  // The largest value, 47 * 0x050A0F, still fits in 24 bits, so alpha stays 0xFF and every texel
  // has its own colour. A shift by a single texel therefore shows.
  for (size_t i = 0; i < tex.size(); ++i) tex[i] = 0xFF000000u | (uint32_t)(i * 0x050A0F);
  src.add(1, 8, 6, tex);
  src.text = {120, 30, 140, 40};
  DrawCommand text;
  text.kind = Text;
  text.text = L"x";
  text.rgba = 0x20C0FFFF;
  struct Case {
    const char* name;
    DrawList list;
  } cases[] = {
      // a rect from x 57 and a picture at x 100
      {"picture at 100, box from 57",
       {rect(57.0f / WW, 0.2f, 0.05f, 0.1f, 0x0000FFFF), image(1, 100.0f / WW, 0.3f, 0.04f, 0.06f, 255)}},
      // one small picture alone on the right: the box is the picture
      {"picture alone on the right", {image(1, 0.95f, 0.9f, 0.05f, 0.1f, 255)}},
      {"picture cut by the window's right edge", {image(1, 0.97f, 0.5f, 0.1f, 0.2f, 200)}},
      {"every kind", {rect(0.3f, 0.1f, 0.2f, 0.3f, 0xFF000080), image(1, 0.6f, 0.2f, 0.1f, 0.3f, 128),
                      poly({0.4f, 0.5f, 0.9f, 0.6f, 0.5f, 0.9f}, 0x00FF0080), line(0.35f, 0.2f, 0.8f, 0.7f, 0.03f, 0xFFFF00C0),
                      text, image(1, 0.7f, 0.6f, 0.1f, 0.2f, 0xFFFFFF80, ImageAdd),
                      maskBegin(2, 1, {0, 255}), image(1, 0.45f, 0.45f, 0.3f, 0.3f, 255), maskEnd()}},
  };
  for (const Case& k : cases) {
    const IntRect b = softBox(k.list, WW, WH, src);
    ASSERT_FALSE(b.empty()) << k.name;
    // A box starting at 0 would hide a forgotten left offset, so each case has to begin further
    // right.
    ASSERT_GT(b.l, 0) << k.name;
    const int bw = b.r - b.l, bh = b.b - b.t;
    constexpr uint32_t guard = 0xDEADBEEF;
    // The picture itself is cleared to 0 and the 4096 words after it keep the guard value, so a
    // write that runs past the end lands in memory the test owns and can inspect.
    std::vector<uint32_t> boxPx((size_t)bw * bh + 4096, guard);
    std::fill(boxPx.begin(), boxPx.begin() + (size_t)bw * bh, 0u);
    SoftCanvas cv{boxPx.data(), bw, bh, b.l, b.t, WW, WH};
    paintSoftware(k.list, cv, src);
    std::vector<uint32_t> whole((size_t)WW * WH, 0);
    SoftCanvas wc{whole.data(), WW, WH, 0, 0, WW, WH};
    paintSoftware(k.list, wc, src);
    for (size_t i = (size_t)bw * bh; i < boxPx.size(); ++i) ASSERT_EQ(boxPx[i], guard) << k.name << ": word " << i;
    for (int y = b.t; y < b.b; ++y)
      for (int x = b.l; x < b.r; ++x)
        ASSERT_EQ(boxPx[(size_t)(y - b.t) * bw + (x - b.l)], whole[(size_t)y * WW + x]) << k.name << " at " << x << "," << y;
  }
  // The picture's first texel is at window pixel 100.
  const DrawList l = cases[0].list;
  const IntRect b = softBox(l, WW, WH, src);
  ASSERT_EQ(b.l, 57);
  std::vector<uint32_t> boxPx((size_t)(b.r - b.l) * (b.b - b.t), 0);
  SoftCanvas cv{boxPx.data(), b.r - b.l, b.b - b.t, b.l, b.t, WW, WH};
  paintSoftware(l, cv, src);
  // In the first case the rect covers x 57 to 66 and the picture starts at (100,30), one pixel per
  // texel. Pixel 99 lies in the gap and must be 0, while tex[0] is opaque black, 0xFF000000, so
  // the two cannot be confused.
  EXPECT_EQ(boxPx[(size_t)(30 - b.t) * (b.r - b.l) + (100 - b.l)], tex[0]);
  EXPECT_EQ(boxPx[(size_t)(30 - b.t) * (b.r - b.l) + (99 - b.l)], 0u);
}

TEST(Bounds, PerKind) {
  FakeSource src;
  // No pixels are given because bounds need only the size, 200 x 100. Id 9 is left out on purpose
  // to get the empty result of an unknown picture.
  src.add(1, 200, 100, {});
  struct Case {
    DrawCommand c;
    RectF want;
    bool empty;
  } cases[] = {
      {rect(0.1f, 0.1f, 0.2f, 0.3f, 1), {9, 9, 31, 41}, false},
      {rect(0.3f, 0.1f, -0.2f, 0.3f, 1), {9, 9, 31, 41}, false},
      {rect(0.1f, 0.1f, 0, 0.3f, 1), {}, true},
      {image(1, 0, 0, 0.4f, 0, 255), {-1, -1, 41, 21}, false},
      {image(9, 0, 0, 0.4f, 0, 255), {}, true},
      {image(1, 0.1f, 0.1f, 0.1f, 0.1f, 0xFFFFFF80, ImageAdd), {9, 9, 21, 21}, false},
      {poly({0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.2f}, 1), {9, 9, 21, 21}, false},
      {poly({0.1f, 0.1f, 0.2f, 0.1f, 0.3f, 0.1f}, 1), {}, true},
      {line(0.1f, 0.5f, 0.9f, 0.5f, 0, 1), {10 - 1.25f, 50 - 1.25f, 90 + 1.25f, 50 + 1.25f}, false},
      {line(0.1f, 0.5f, 0.9f, 0.5f, 0.1f, 1), {4, 44, 96, 56}, false},
      {maskEnd(), {0, 0, 100, 100}, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const RectF r = commandBounds(cases[i].c, W, H, src);
    EXPECT_EQ(r.empty(), cases[i].empty) << i;
    // An empty result has no edges worth comparing, and want is left at its default in those rows.
    if (cases[i].empty) continue;
    EXPECT_NEAR(r.l, cases[i].want.l, 1e-3) << i;
    EXPECT_NEAR(r.t, cases[i].want.t, 1e-3) << i;
    EXPECT_NEAR(r.r, cases[i].want.r, 1e-3) << i;
    EXPECT_NEAR(r.b, cases[i].want.b, 1e-3) << i;
  }
}

TEST(Bounds, ChangedRegion) {
  FakeSource src;
  DrawList a{rect(0.1f, 0.1f, 0.1f, 0.1f, 1), rect(0.4f, 0.4f, 0.1f, 0.1f, 1), rect(0.7f, 0.7f, 0.1f, 0.1f, 1)};
  // ab holds the old list's bounds and has to match a entry by entry. changedRegion fills bb with
  // the new list's bounds, as the checks on bb below show.
  std::vector<RectF> ab, bb;
  for (auto& c : a) ab.push_back(commandBounds(c, W, H, src));

  DrawList same = a;
  EXPECT_TRUE(changedRegion(a, ab, same, bb, W, H, src).empty());

  DrawList mid = a;
  mid[1].x = 0.5f;
  // The region joins where the rect was, 39 to 51, with where it is now, 49 to 61. Leaving out the
  // old place would leave its pixels on screen.
  RectF r = changedRegion(a, ab, mid, bb, W, H, src);
  EXPECT_FLOAT_EQ(r.l, 39);
  EXPECT_FLOAT_EQ(r.r, 61);
  EXPECT_FLOAT_EQ(r.t, 39);
  EXPECT_FLOAT_EQ(r.b, 51);
  EXPECT_FLOAT_EQ(bb[1].l, 49);

  DrawList more = a;
  more.push_back(rect(0.0f, 0.9f, 0.05f, 0.05f, 1));
  // Only the added rect counts, and its margin may reach outside the window: the left edge is -1,
  // not clipped to 0.
  r = changedRegion(a, ab, more, bb, W, H, src);
  EXPECT_FLOAT_EQ(r.l, -1);
  EXPECT_FLOAT_EQ(r.t, 89);
  EXPECT_FLOAT_EQ(r.r, 6);
  EXPECT_FLOAT_EQ(r.b, 96);
  EXPECT_FLOAT_EQ(bb[2].l, ab[2].l);

  // With the middle rect gone, the last one moves from index 2 to 1 but is otherwise equal. It
  // must be recognised as unchanged, or the region would stretch to its bottom at 81 instead of
  // ending at 51.
  DrawList fewer{a[0], a[2]};
  r = changedRegion(a, ab, fewer, bb, W, H, src);
  EXPECT_FLOAT_EQ(r.l, 39);
  EXPECT_FLOAT_EQ(r.b, 51);

  // Edges move outwards to multiples of 32 and are then cut to the 90 x 90 window: 33 goes down to
  // 32, and 70 goes up to 96 and back to 90.
  const RectF t = expandTiles({33, 1, 70, 95}, 90, 90);
  EXPECT_FLOAT_EQ(t.l, 32);
  EXPECT_FLOAT_EQ(t.t, 0);
  EXPECT_FLOAT_EQ(t.r, 90);
  EXPECT_FLOAT_EQ(t.b, 90);
}

// The blend as the painter defines it, one channel at a time.
uint32_t referenceOver(uint32_t d, uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return d;
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t dc = (d >> s) & 0xFF, pc = (p >> s) & 0xFF;
    // Adding 127 before dividing rounds to nearest. A colour above its alpha can push the sum past
    // 255; the mask makes it wrap within its own channel, so that nothing carries into the next.
    out |= ((pc + (dc * (255 - a) + 127) / 255) & 0xFF) << s;
  }
  return out;
}

// The fast blends (two channels a word, four pixels a step) against the
// channel-by-channel formula, for every alpha, source and destination value
// (channels of a word differ so that a carry between lanes shows).
TEST(SoftPaint, FastBlendsAreExact) {
  // Seven pixels make one step of four and a tail of three, so both ways through the span are
  // compared.
  std::vector<uint32_t> row(7), want(7);
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t p = (a << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
      for (uint32_t d = 0; d < 256; d += 1) {
        const uint32_t dst = (d << 24) | ((d * 7 & 0xFF) << 16) | ((255 - d) << 8) | (d ^ 0xA5);
        ASSERT_EQ(blendOver(dst, p), referenceOver(dst, p)) << a << " " << c << " " << d;
      }
      for (size_t i = 0; i < row.size(); ++i) row[i] = want[i] = 0x01020304u * (uint32_t)(c + 37 * i);
      blendSpan(row.data(), (int)row.size(), p);
      for (uint32_t& w : want) w = referenceOver(w, p);
      ASSERT_EQ(row, want) << a << " " << c;
    }
  for (uint32_t k = 0; k < 256; ++k)
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t px = (v << 24) | ((255 - v) << 16) | (v << 8) | (v ^ 0x3C);
      uint32_t want = 0;
      // Needs no mask, as (255 * 255 + 127) / 255 is still 255 and cannot leave its channel.
      for (int s = 0; s < 32; s += 8) want |= ((((px >> s) & 0xFF) * k + 127) / 255) << s;
      ASSERT_EQ(scalePixel(px, k), want) << k << " " << v;
    }
}

// Spans of every length up to a few wide steps, starting at each offset of a
// vector: every pixel inside blends as the formula says and none outside is
// touched.
TEST(SoftPaint, SpanBlendCoversExactlyItsPixels) {
  const uint32_t guard = 0xDEADBEEFu;
  // None of these has alpha 0, for which the formula leaves pixels alone and a skipped pixel would
  // go unnoticed.
  for (uint32_t p : {0x80402010u, 0x01010101u, 0xFE7F00FEu, 0x3F3F003Fu})
    for (int start = 0; start < 4; ++start)
      for (int n = 0; n <= 37; ++n) {
        // The furthest span ends at 3 + 37 = 40, which leaves at least eight guard words behind
        // it. Comparing the whole row checks these and the ones before start together with the
        // blend.
        std::vector<uint32_t> row(48, guard), want(48, guard);
        for (int i = 0; i < n; ++i) row[start + i] = want[start + i] = 0x9E3779B9u * (uint32_t)(i + 1);
        for (int i = 0; i < n; ++i) want[start + i] = referenceOver(want[start + i], p);
        blendSpan(row.data() + start, n, p);
        ASSERT_EQ(row, want) << std::hex << p << std::dec << " start " << start << " length " << n;
      }
}

// Text over a coloured background, with coverage of every value in each of
// the three channels and runs of empty pixels, against the definition: the
// alpha l = (g * A + 127) / 255 from the largest channel g, the colour
// premultiplied by l, blended over.
TEST(SoftPaint, TextBlendMatchesItsDefinition) {
  // Replaces only the coverage; the text box is still the inherited one. The pattern stays in cov
  // after painting, and the loop below reads it again to work out the expected picture.
  struct VaryingText : FakeSource {
    const uint32_t* textCoverage(const DrawCommand&, const IntRect& b, int, int& stride) override {
      stride = b.r - b.l;
      cov.resize((size_t)stride * (b.b - b.t));
      for (size_t i = 0; i < cov.size(); ++i) {
        const uint32_t g = (uint32_t)(i * 7 % 256);
        // Five pixels in every fifteen are blank. Elsewhere one channel holds g and the next holds
        // half of it, with the pair rotating by pixel, so taking a fixed channel instead of the
        // largest gives a wrong alpha.
        cov[i] = (i / 5) % 3 == 0 ? 0 : g << (8 * (i % 3)) | (g / 2 << (8 * ((i + 1) % 3)));
      }
      return cov.data();
    }
  } src;
  src.text = {3, 5, 64, 14};  // 61 wide: whole steps and a tail
  for (uint32_t rgba : {0xFF000080u, 0x20C0F0FFu, 0x7F7F7F01u, 0xFFFFFFFEu}) {
    DrawCommand t;
    t.kind = Text;
    t.text = L"x";
    t.rgba = rgba;
    Canvas got;
    // Background alpha cycles through 0, 0x40, 0x80 and 0xC0 with colour channels of at most 0x3F,
    // so pixels that are clear, or partly so, are blended onto as well.
    for (int i = 0; i < W * H; ++i) got.px[i] = 0x40000000u * (uint32_t)(i % 4) | (uint32_t)(i * 2654435761u >> 8 & 0x3F3F3F);
    Canvas want = got;
    SoftCanvas cv{got.px.data(), W, H, 0, 0, W, H};
    paintSoftware({t}, cv, src);
    const int stride = src.text.r - src.text.l;
    for (int y = src.text.t; y < src.text.b; ++y)
      for (int x = src.text.l; x < src.text.r; ++x) {
        const uint32_t s = src.cov[(size_t)(y - src.text.t) * stride + (x - src.text.l)];
        const uint32_t g = std::max({s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF});
        const uint32_t l = (g * (rgba & 0xFF) + 127) / 255;
        // With text alpha 1, coverage below 128 rounds to 0 and the background must stay exactly
        // as it was, while 128 and above gives l = 1.
        if (l == 0) continue;
        uint32_t p = l << 24;
        for (int ch = 0; ch < 3; ++ch) p |= (((rgba >> (8 * ch + 8)) & 0xFF) * l + 127) / 255 << (8 * ch);
        want.px[y * W + x] = referenceOver(want.px[y * W + x], p);
      }
    ASSERT_EQ(got.px, want.px) << std::hex << rgba;
  }
}

// An image over a coloured background, stretched so that columns repeat,
// with texels of every alpha (some of alpha 0 with colour left in them), at
// several opacities, against the definition: each texel scaled by the
// opacity, then blended over; nothing where the scaled alpha is 0.
TEST(SoftPaint, ImageBlendMatchesItsDefinition) {
  const int tw = 23, th = 3;
  std::vector<uint32_t> tex(tw * th);
  for (int i = 0; i < tw * th; ++i) {
    // c never exceeds a, so visible texels are properly premultiplied. Every fifth texel has alpha
    // 0 but keeps 0x33 in blue, which would tint the background if the painter looked at colour
    // alone.
    const uint32_t a = i % 5 == 0 ? 0 : (uint32_t)(i * 37 % 256), c = a * (uint32_t)(i % 4) / 3;
    tex[i] = a << 24 | c << 16 | (a - c) << 8 | (i % 5 == 0 ? 0x33u : c / 2);
  }
  FakeSource src;
  src.add(1, tw, th, tex);
  for (uint32_t o : {255u, 128u, 1u}) {
    const DrawCommand c = image(1, 0.07f, 0.11f, 0.53f, 0.09f, o);
    Canvas got;
    for (int i = 0; i < W * H; ++i) got.px[i] = 0x40000000u * (uint32_t)(i % 4) | (uint32_t)(i * 2654435761u >> 8 & 0x3F3F3F);
    Canvas want = got;
    SoftCanvas cv{got.px.data(), W, H, 0, 0, W, H};
    paintSoftware({c}, cv, src);
    // Rounds position and size separately, giving a 53 x 9 image at (7,11). It lies wholly inside
    // the window, so the loops need no clipping.
    const int dx = (int)(W * c.x + 0.5f), dy = (int)(H * c.y + 0.5f), sw = (int)(W * c.w + 0.5f), sh = (int)(H * c.h + 0.5f);
    for (int i = 0; i < sh; ++i)
      for (int k = 0; k < sw; ++k) {
        // Integer division picks the texel: columns 0 to 2 give 0, and column 3 gives 3 * 23 / 53
        // = 1. At opacity 1 any texel with alpha below 128 then scales to 0 and is skipped.
        const uint32_t t = tex[std::min(i * th / sh, th - 1) * tw + std::min(k * tw / sw, tw - 1)];
        uint32_t p = 0;
        for (int s = 0; s < 32; s += 8) p |= ((((t >> s) & 0xFF) * o + 127) / 255) << s;
        if (p >> 24) want.px[(dy + i) * W + dx + k] = referenceOver(want.px[(dy + i) * W + dx + k], p);
      }
    ASSERT_EQ(got.px, want.px) << o;
  }
}

// The additive blend against its definition written out per channel, on an
// odd-sized texture stretched and shrunk, with tints that saturate and not.
TEST(SoftPaint, AdditiveBlendMatchesItsDefinition) {
  const int tw = 5, th = 3;
  std::vector<uint32_t> tex(tw * th);
  for (int i = 0; i < tw * th; ++i) tex[i] = 0xFF000000u | ((uint32_t)(i * 53 % 256) << 16) | ((uint32_t)(i * 97 % 256) << 8) | (uint32_t)(i * 31 % 256);
  const SoftPicture t{tex.data(), tw, th};
  // The third case squeezes five texels into three pixels. The last starts left of and above the
  // window, so clipping must not change which part of the texture each visible pixel shows.
  struct Case {
    float x, y, w, h;
    uint32_t rgba;
  } cases[] = {{0.1f, 0.2f, 0.37f, 0.41f, 0xFFFFFF80}, {0.05f, 0.6f, 0.9f, 0.3f, 0x80C0FFFF},
               {0.33f, 0.01f, 0.03f, 0.05f, 0x40FF2060}, {-0.2f, -0.1f, 0.6f, 0.5f, 0xFFFFFFFF}};
  for (const Case& k : cases) {
    DrawCommand c;
    c.kind = ImageAdd;
    c.x = k.x, c.y = k.y, c.w = k.w, c.h = k.h, c.rgba = k.rgba;
    std::vector<uint32_t> got(W * H), want(W * H);
    for (int i = 0; i < W * H; ++i) got[i] = want[i] = 0x40000000u * (uint32_t)(i % 3) | (uint32_t)(i * 2654435761u >> 8 & 0x7F7F7F);
    addBlend(got.data(), W, 0, 0, {0, 0, W, H}, c, W, H, t);
    const float x0 = W * c.x, y0 = H * c.y, x1 = W * (c.x + c.w), y1 = H * (c.y + c.h);
    const float s = (c.rgba & 0xFF) / 128.0f;
    // Ordered blue, green, red to match the channel order of a pixel from its low byte upwards, so
    // f[ch] goes with the shift 8 * ch.
    const float f[3] = {((c.rgba >> 8) & 0xFF) / 255.0f * s, ((c.rgba >> 16) & 0xFF) / 255.0f * s, (c.rgba >> 24) / 255.0f * s};
    // Takes the pixels whose centre lies inside the image, with the far edge left out: x from 33
    // to 36 gives pixels 33, 34 and 35. The outer max and min keep the loop inside the window.
    for (int py = std::max(0, (int)std::ceil(y0 - 0.5f)); py < std::min(H, (int)std::ceil(y1 - 0.5f)); ++py)
      for (int px = std::max(0, (int)std::ceil(x0 - 0.5f)); px < std::min(W, (int)std::ceil(x1 - 0.5f)); ++px) {
        // Maps the pixel's centre into the texture, less half a texel because texel centres lie at
        // .5. For x 5 to 95 over five texels, pixel 50 gives 2.03, mostly texel 2 with a little of
        // 3; pixel 5 gives -0.47 and is held at the edge.
        const float u = std::clamp((px + 0.5f - x0) / (x1 - x0) * tw - 0.5f, 0.0f, (float)(tw - 1));
        const float v = std::clamp((py + 0.5f - y0) / (y1 - y0) * th - 0.5f, 0.0f, (float)(th - 1));
        const int u0 = (int)u, v0 = (int)v, u1 = std::min(u0 + 1, tw - 1), v1 = std::min(v0 + 1, th - 1);
        const float fx = u - u0, fy = v - v0;
        uint32_t& d = want[py * W + px];
        uint32_t out = 0, alpha = d >> 24;
        for (int ch = 0; ch < 3; ++ch) {
          auto g = [&](int tx, int ty) { return (float)((tex[ty * tw + tx] >> (8 * ch)) & 0xFF); };
          const float sample = (g(u0, v0) * (1 - fx) + g(u1, v0) * fx) * (1 - fy) + (g(u0, v1) * (1 - fx) + g(u1, v1) * fx) * fy;
          const uint32_t nv = (uint32_t)std::min(255, (int)((d >> (8 * ch)) & 0xFF) + (int)(sample * f[ch] + 0.5f));
          out |= nv << (8 * ch);
          // Alpha can only grow, to the brightest new channel, so added light never leaves a
          // colour above its alpha.
          alpha = std::max(alpha, nv);
        }
        d = out | (alpha << 24);
      }
    // Compares exactly although both sides use floats, so reordering the arithmetic in either one
    // can tip a rounding and fail here.
    ASSERT_EQ(got, want) << k.x << " " << k.y;
  }
}
