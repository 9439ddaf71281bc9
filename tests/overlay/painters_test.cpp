// Direct2D and the software painter paint the same pictures: equal inside
// shapes (within 2 per channel), apart only along anti-aliased edges and in
// the glyphs themselves.
#include <gtest/gtest.h>

#include <d2d1.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bounds.h"
#include "d2dpaint.h"
#include "fonts.h"
#include "softtext.h"
#include "testkit.h"
#include "textures.h"
#include "torvalen.h"

using namespace overlay;

namespace {
// Paints the same command lists with Direct2D and with the software painter into 400 by 300
// pixels, then compares chosen pixels, whole pictures or the amount of ink. Colours go in as
// RRGGBBAA and come out as premultiplied AARRGGBB, so an expected pixel looks different from its
// command's rgba. Direct2D draws into one bitmap shared by the tests, while the software helpers
// start from a zeroed buffer on each call. Both sides call nextPaint before painting.
constexpr int W = 400, H = 300;

// The static in d2d() holds the one instance for the rest of the process, so the render target,
// device context and bitmap stay valid from one paint to the next.
struct Direct2D {
  ID2D1Factory* d2d = nullptr;
  IDWriteFactory* dw = nullptr;
  ID2D1DCRenderTarget* rt = nullptr;
  HDC dc = nullptr;
  uint32_t* px = nullptr;
  Direct2D() {
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, (void**)&d2d);
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), (IUnknown**)&dw);
    // At 96 DPI one Direct2D unit is one pixel, so positions need no scaling. Premultiplied BGRA
    // reads as 0xAARRGGBB in a little-endian uint32_t, the form in which the tests write their
    // expected pixels.
    D2D1_RENDER_TARGET_PROPERTIES p = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    d2d->CreateDCRenderTarget(&p, &rt);
    // ClearType gives each colour channel its own coverage, which the single alpha of a pixel
    // cannot hold.
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height stores the rows from top to bottom, so pixel x, y is px[y * W + x].
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // The bitmap has to stay selected in dc: BindDC draws into whatever dc holds, and px points at
    // this bitmap's memory.
    SelectObject(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    px = (uint32_t*)bits;
    setTextFactory(dw);
    setPainterImaging(testkit::wic());
  }
  // Works out the bounds of each command against the full window, then paints only region. Pixels
  // outside region keep what the last call left there, and the copy returned is always the whole
  // bitmap.
  std::vector<uint32_t> paint(const DrawList& list, RectF region = {0, 0, W, H}) {
    nextPaint();
    D2DBoundsSource src(rt);
    std::vector<RectF> bounds;
    for (const DrawCommand& c : list) bounds.push_back(commandBounds(c, W, H, src));
    RECT r{(LONG)region.l, (LONG)region.t, (LONG)region.r, (LONG)region.b};
    rt->BindDC(dc, &r);
    rt->BeginDraw();
    const HRESULT hr = paintDirect2D(rt, list, bounds, W, H, region, px, W);
    const HRESULT end = rt->EndDraw();
    // GDI may batch its work, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    EXPECT_HRESULT_SUCCEEDED(hr);
    EXPECT_HRESULT_SUCCEEDED(end);
    return std::vector<uint32_t>(px, px + W * H);
  }
};

Direct2D& d2d() {
  static Direct2D d;
  return d;
}

std::vector<uint32_t> software(const DrawList& list) {
  static GdiSource src;
  nextPaint();
  std::vector<uint32_t> px(W * H, 0);
  SoftCanvas cv{px.data(), W, H, 0, 0, W, H};
  paintSoftware(list, cv, src);
  GdiFlush();
  src.clear();
  return px;
}

DrawCommand cmd(uint32_t kind, float x, float y, float w, float h, uint32_t rgba, int param = 0) {
  DrawCommand c;
  c.kind = kind;
  c.x = x, c.y = y, c.w = w, c.h = h, c.rgba = rgba, c.param = param;
  return c;
}

// Creates the texture on the first call and returns the same id afterwards. Its quarters are red,
// green, blue and a half-transparent grey that is already premultiplied, its channels being no
// larger than its alpha of 0x80.
int quadTexture() {
  static int id = [] {
    std::vector<unsigned int> px(4 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint32_t c[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080};
        // Integer division picks the quarter: x = 3, y = 1 gives 0 * 2 + 1 = 1, green, and x = 0,
        // y = 2 gives 1 * 2 + 0 = 2, blue.
        px[y * 4 + x] = c[(y / 2) * 2 + x / 2];
      }
    return createTextureFromPixels(px.data(), 4, 4);
  }();
  return id;
}

// Whether this Direct2D honours a layer's opacity mask (Wine's does not).
bool d2dMasksWork() {
  // A single mask value of 0 covers the window and hides the white rectangle. Pixel 0 therefore
  // stays 0 if the mask is honoured and turns white if it is ignored.
  DrawCommand m;
  m.kind = MaskBegin;
  m.param = m.param2 = 1;
  m.mask = {0};
  DrawCommand r;
  r.kind = Rect;
  r.w = r.h = 1;
  r.rgba = 0xFFFFFFFF;
  return d2d().paint({m, r})[0] == 0;
}

struct Point {
  int x, y;
  uint32_t want;
};
}  // namespace

TEST(Painters, SameShapesSamePixels) {
  const int tex = quadTexture();
  DrawCommand poly = cmd(Poly, 0, 0, 0, 0, 0x00FF00C0);
  poly.points = {0.30f, 0.10f, 0.55f, 0.10f, 0.30f, 0.45f};
  DrawCommand line = cmd(Line, 0, 0, 0.03f, 0, 0x3060FFFF);
  line.points = {0.05f, 0.70f, 0.95f, 0.70f};
  // The picture's height of 0 keeps the texture's proportions: 0.20 x 400 = 80 pixels wide and so
  // 80 high, from 240, 30 to 320, 110.
  DrawList list{cmd(Rect, 0.05f, 0.05f, 0.2f, 0.2f, 0xFF0000FF), poly, line,
                cmd(Image, 0.60f, 0.10f, 0.20f, 0, 255, tex), cmd(Rect, 0.1f, 0.1f, 0.1f, 0.1f, 0xFFFFFF80)};
  const auto a = d2d().paint(list), b = software(list);
  // Expected pixels are premultiplied: green at alpha C0 becomes C000C000. White at alpha 80 over
  // opaque red leaves about half of 255 in green and blue, hence FFFF8080.
  const Point points[] = {
      {25, 20, 0xFFFF0000},              // red rect
      {50, 40, 0xFFFF8080},              // white half over red
      {130, 45, 0xC000C000},             // green polygon at 0xC0
      {200, 210, 0xFF3060FF},            // line
      {255, 45, 0xFFFF0000},             // picture quarters
      {300, 45, 0xFF00FF00},
      {255, 85, 0xFF0000FF},
      {300, 85, 0x80808080},
      {390, 290, 0},                     // nothing
  };
  for (const Point& p : points) {
    EXPECT_LE(testkit::distance(a[p.y * W + p.x], p.want), 2)
        << "direct2d at " << p.x << "," << p.y << std::hex << " " << a[p.y * W + p.x];
    EXPECT_LE(testkit::distance(b[p.y * W + p.x], p.want), 2)
        << "software at " << p.x << "," << p.y << std::hex << " " << b[p.y * W + p.x];
  }
  // Apart from anti-aliased edges, and the picture (Direct2D filters it
  // linearly, the software painter takes the nearest texel), the two agree.
  int differ = 0;
  // The picture's square is skipped with one pixel around it, as its edges may differ too.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!(x >= 239 && x <= 321 && y >= 29 && y <= 111)) differ += testkit::distance(a[y * W + x], b[y * W + x]) > 2;
  // 1200 of the 120000 pixels may differ, which leaves room for the edges of the polygon and the
  // other shapes.
  EXPECT_LT(differ, W * H / 100) << differ << " pixels differ";
}

TEST(Painters, MasksAndAdditiveAgree) {
  const int tex = quadTexture();
  // Two values side by side are stretched over the window: the left half shows and the right half
  // is hidden. The pixels tested at x 50 and 350 lie well away from the border at 200.
  DrawCommand mask = cmd(MaskBegin, 0, 0, 0, 0, 0, 2);
  mask.param2 = 1;
  mask.mask = {255, 0};
  const DrawList list{cmd(Rect, 0, 0, 1, 0.5f, 0x202020FF), mask, cmd(Rect, 0, 0, 1, 0.3f, 0xFFFFFFFF),
                      cmd(ImageAdd, 0, 0, 1, 1, 0xFFFFFF80, tex), cmd(MaskEnd, 0, 0, 0, 0, 0),
                      cmd(ImageAdd, 0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFF80, tex)};
  const auto a = d2d().paint(list), b = software(list);
  const bool layers = d2dMasksWork();
  if (!layers) std::printf("note: Direct2D ignores layer masks here; masked sections are drawn unmasked\n");
  // If layer masks are ignored, the white rectangle reaches x 350 as well, so the expected pixel
  // follows the probe. The software painter has no such exception and must give the grey.
  EXPECT_LE(testkit::distance(a[40 * W + 350], layers ? 0xFF202020u : 0xFFFFFFFFu), 3);
  const Point points[] = {
      {50, 40, 0xFFFFFFFF},   // masked-in white
      {50, 200, 0},           // additive inside the mask: not painted
      {230, 170, 0xFFFF0000}, // additive after the mask, over nothing: the texture's red
      {380, 290, 0x80808080},
  };
  EXPECT_LE(testkit::distance(b[40 * W + 350], 0xFF202020u), 3);  // masked out: the grey beneath
  for (const Point& p : points) {
    EXPECT_LE(testkit::distance(a[p.y * W + p.x], p.want), 3)
        << "direct2d at " << p.x << "," << p.y << std::hex << " " << a[p.y * W + p.x];
    EXPECT_LE(testkit::distance(b[p.y * W + p.x], p.want), 3)
        << "software at " << p.x << "," << p.y << std::hex << " " << b[p.y * W + p.x];
  }
}

TEST(Painters, TextInEveryFontLandsInItsBox) {
  for (int font = 0; font < kFontCount; ++font) {
    DrawCommand t = cmd(Text, 0.1f, 0.4f, 0, 0.1f, 0xFFFFFFFF, 0);
    t.text = L"Torvalen";
    t.param2 = font;
    const auto a = d2d().paint({t}), b = software({t});
    for (const auto* pic : {&a, &b}) {
      int ink = 0, outside = 0, bright = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint32_t p = (*pic)[y * W + x];
          if (!p) continue;
          // The text starts at 0.1 x 400 = 40 and 0.4 x 300 = 120 and is 30 pixels in size. The
          // box allows 4 pixels to the left and above for overhang, and ends at 164 to leave room
          // for the line height.
          const bool in = x >= 36 && x < 300 && y >= 116 && y < 164;
          (in ? ink : outside)++;
          // In white premultiplied text alpha and blue rise together, so this counts the nearly
          // opaque insides of strokes. Faint edges alone would pass the ink count but not this
          // one.
          bright += (p >> 24) > 200 && (p & 0xFF) > 200;
        }
      EXPECT_GT(ink, 150) << "font " << font << (pic == &a ? " direct2d" : " software");
      EXPECT_EQ(outside, 0) << "font " << font << (pic == &a ? " direct2d" : " software");
      EXPECT_GT(bright, 20) << "font " << font;
    }
  }
}

TEST(Painters, PartialRegionLeavesTheRestAlone) {
  const DrawList before{cmd(Rect, 0, 0, 1, 1, 0x0000FFFF)};
  // Only the blue left in the shared bitmap matters here, so the returned copy is ignored.
  d2d().paint(before);
  const DrawList after{cmd(Rect, 0, 0, 1, 1, 0xFF0000FF)};
  // Repaints x and y from 64 up to 128. Pixel 100, 100 turns red, while 10, 10 and 130, 100, just
  // right of the region, must still be blue.
  const auto a = d2d().paint(after, {64, 64, 128, 128});
  EXPECT_EQ(a[100 * W + 100], 0xFFFF0000u);
  EXPECT_EQ(a[10 * W + 10], 0xFF0000FFu);
  EXPECT_EQ(a[100 * W + 130], 0xFF0000FFu);
}

namespace {
// Takes the text source from the caller, so one source can go through several lists while another
// starts out new.
std::vector<uint32_t> softwareWith(GdiSource& src, const DrawList& list) {
  nextPaint();
  std::vector<uint32_t> px(W * H, 0);
  SoftCanvas cv{px.data(), W, H, 0, 0, W, H};
  paintSoftware(list, cv, src);
  src.clear();
  return px;
}

DrawCommand textCmd(const wchar_t* t, float size, int font, int align) {
  DrawCommand c = cmd(Text, 0.5f, 0.2f, 0, size, 0xE0C0A0FF, align);
  c.text = t;
  c.param2 = font;
  return c;
}
}  // namespace

// Texts the software painter keeps rendered paint the pixels of a fresh
// rendering, whatever was painted before with other sizes, fonts or texts;
// and the kept texts stay within their bound.
TEST(Painters, SoftwareTextKeptPaintsAsFresh) {
  GdiSource kept;
  // The order matters for kept: the same words return with another size, font and alignment, and
  // the last list repeats the first. A kept text reused for the wrong combination would change the
  // picture.
  const DrawList cases[] = {
      {textCmd(L"Vehicle spawner", 0.08f, 0, 0)},
      {textCmd(L"Vehicle spawner", 0.12f, 0, 0)},
      {textCmd(L"Vehicle spawner", 0.12f, 2, 1)},
      {textCmd(L"Vehicle spawner", 0.08f, 0, 2), textCmd(L"Weapons", 0.08f, 0, 0)},
      {textCmd(L"Vehicle spawner", 0.08f, 0, 0)},
  };
  for (const DrawList& list : cases) {
    GdiSource fresh;
    const std::vector<uint32_t> want = softwareWith(fresh, list);
    // Without this, two blank pictures would pass as equal.
    EXPECT_GT(std::count_if(want.begin(), want.end(), [](uint32_t p) { return p != 0; }), 20);
    EXPECT_EQ(softwareWith(kept, list), want) << list[0].h << " " << list[0].param2;
  }
  // Asks for 40 more different texts than may be kept. Measuring alone is enough to fill the
  // store, as nothing is painted here.
  for (size_t i = 0; i < GdiSource::kMaxTexts + 40; ++i) {
    DrawCommand c = textCmd(L"", 0.05f, 0, 0);
    c.text = L"row " + std::to_wstring(i);
    EXPECT_FALSE(kept.textBox(c, W, H).empty());
  }
  EXPECT_LE(kept.textsKept(), GdiSource::kMaxTexts);
  // Making room must not cost too much: more than half the bound has to be filled at the end.
  EXPECT_GT(kept.textsKept(), GdiSource::kMaxTexts / 2);
}
