// Text pictures of the Direct2D painter: a text drawn from its kept picture
// paints what drawing its layout paints, first time, again and in another
// colour; the pictures stay within their bounds, oldest dropped first.
#include <gtest/gtest.h>

#include <d2d1.h>
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bounds.h"
#include "d2dpaint.h"
#include "fonts.h"
#include "testkit.h"
#include "textpics.h"
#include "textures.h"

using namespace overlay;

namespace {
// A pixel of a text's box drawn from its picture may differ from the same
// text drawn from its layout by this much in each channel (anti-aliasing
// and rounding of the mask's fill); anything more is another drawing.
constexpr int kTolerance = 2;

IDWriteFactory* newFactory() {
  IDWriteFactory* f = nullptr;
  DWriteCreateFactory(DWRITE_FACTORY_TYPE_ISOLATED, __uuidof(IDWriteFactory), (IUnknown**)&f);
  return f;
}

// A DC render target over a W x H picture, painted as the painter thread
// paints a whole frame.
struct Canvas {
  int W, H;
  ID2D1DCRenderTarget* rt = nullptr;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  uint32_t* px = nullptr;
  Canvas(int w, int h) : W(w), H(h) {
    static ID2D1Factory* d2d = [] {
      ID2D1Factory* f = nullptr;
      D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, (void**)&f);
      return f;
    }();
    const D2D1_RENDER_TARGET_PROPERTIES p = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    d2d->CreateDCRenderTarget(&p, &rt);
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bmp);
    px = (uint32_t*)bits;
  }
  ~Canvas() {
    dropTextPictures();
    if (rt) rt->Release();
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  std::vector<uint32_t> paint(const DrawList& list, bool pictures) {
    setTextPictures(pictures);
    nextPaint();
    D2DBoundsSource src(rt);
    std::vector<RectF> bounds;
    for (const DrawCommand& c : list) bounds.push_back(commandBounds(c, (float)W, (float)H, src));
    RECT r{0, 0, W, H};
    rt->BindDC(dc, &r);
    rt->BeginDraw();
    const HRESULT hr = paintDirect2D(rt, list, bounds, (float)W, (float)H, {0, 0, (float)W, (float)H}, px, W);
    const HRESULT end = rt->EndDraw();
    GdiFlush();
    trimLayouts();
    trimTextPictures();
    EXPECT_HRESULT_SUCCEEDED(hr);
    EXPECT_HRESULT_SUCCEEDED(end);
    return std::vector<uint32_t>(px, px + (size_t)W * H);
  }
  // The text's box (its bounds in whole pixels, inside the picture).
  IntRect box(const DrawCommand& c) {
    D2DBoundsSource src(rt);
    const RectF b = commandBounds(c, (float)W, (float)H, src);
    return {std::max(0, (int)std::floor(b.l)), std::max(0, (int)std::floor(b.t)), std::min(W, (int)std::ceil(b.r)),
            std::min(H, (int)std::ceil(b.b))};
  }
};

struct Compared {
  int worst = 0;       // largest channel difference in the box
  int ink = 0;         // pixels of the box with something drawn
  int outside = 0;     // pixels drawn outside the box
};
Compared compare(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got, const IntRect& box, int W,
                 int H) {
  Compared r;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = (size_t)y * W + x;
      const bool in = x >= box.l && x < box.r && y >= box.t && y < box.b;
      if (!in) {
        r.outside += got[i] != 0;
        continue;
      }
      r.worst = std::max(r.worst, testkit::distance(want[i], got[i]));
      r.ink += want[i] != 0;
    }
  return r;
}

DrawCommand text(const std::wstring& s, float xPx, float yPx, float px, int W, int H, uint32_t rgba = 0xF0E0C0FF,
                 int align = 0, int font = 0) {
  DrawCommand c;
  c.kind = Text;
  c.text = s;
  c.x = xPx / W;
  c.y = yPx / H;
  c.h = px / H;
  c.rgba = rgba;
  c.param = align;
  c.param2 = font;
  return c;
}

struct Case {
  const char* what;
  std::wstring text;
  float px;      // size in pixels
  float x, y;    // origin, window pixels (fractions of a pixel in them)
  int align, font;
};

// `s` repeated, a letter at a time, until the text is at least `width`
// pixels wide in font 0.
std::wstring wide(const std::wstring& s, float px, float H, float width) {
  std::wstring out;
  while (measureText(out, px / H, H, false) < width) out += s[out.size() % s.size()];
  return out;
}
}  // namespace

// Each case drawn from its layout (as before), then from a new picture, from
// the kept one, and from the kept one in another colour and opacity: every
// pixel of the text's box within the tolerance of the layout's drawing.
TEST(TextPictures, DrawnAsTheLayoutDrawsThem) {
  Canvas cv(4300, 260);
  const int W = cv.W, H = cv.H;
  std::vector<Case> cases;
  const std::pair<const char*, std::wstring> texts[] = {
      {"ascii", L"Vehicle spawner 0123 (Wy)"},
      {"accented", L"Caf\u00E9 Se\u00F1or \u00DCbergr\u00F6\u00DFe \u00E0\u00E9\u00EE\u00F5\u00FC \u0106\u0160"},
      {"cjk fallback", L"\u8A2D\u5B9A \u30E1\u30CB\u30E5\u30FC \u8F66\u8F86 menu"},
      {"one letter", L"W"},
      {"right-to-left", L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u05E2\u05D1\u05E8\u05D9\u05EA abc"},
  };
  const float sizes[] = {6, 9, 13, 19.44f, 27, 40, 64, 96};
  for (const auto& [what, s] : texts)
    for (float px : sizes) cases.push_back({what, s, px, 40.37f, 20.61f, 0, 0});
  for (float fx : {0.0f, 0.125f, 0.25f, 0.3f, 0.5f, 0.62f, 0.75f, 0.9f})
    cases.push_back({"fractional x", L"Menu option number 7", 19.44f, 100 + fx, 30.5f, 0, 0});
  for (int font = 1; font < kFontCount; ++font) cases.push_back({"font", L"Torvalen 1.0", 22, 60.2f, 40.7f, 0, font});
  cases.push_back({"centred", L"< 100 % >", 20.5f, 400.33f, 50.2f, 1, 0});
  cases.push_back({"right-aligned", L"< Off >", 20.5f, 400.33f, 50.2f, 2, 0});
  cases.push_back({"4000 px wide", wide(L"Wide text ", 40, (float)H, 4000), 40, 10.4f, 100.3f, 0, 0});
  cases.push_back({"4000 px wide, 96 px", wide(L"Wide ", 96, (float)H, 4000), 96, 5.75f, 60.1f, 0, 0});
  for (const Case& k : {cases[cases.size() - 2], cases.back()})
    ASSERT_LT(measureText(k.text, k.px / H, (float)H, false), 4200) << "the canvas holds it";

  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(k.px) +
                 " px at x " + std::to_string(k.x) + ", font " + std::to_string(k.font));
    const DrawCommand c = text(k.text, k.x, k.y, k.px, W, H, 0xF0E0C0FF, k.align, k.font);
    DrawCommand faded = c;
    faded.rgba = 0x3080FF70;
    const IntRect box = cv.box(c);
    const auto layoutDrawn = cv.paint({c}, false), fadedLayout = cv.paint({faded}, false);
    const TextPictureStats before = textPictureStats();
    const auto fresh = cv.paint({c}, true);
    const TextPictureStats rendered = textPictureStats();
    const auto again = cv.paint({c}, true), fadedPicture = cv.paint({faded}, true);
    const TextPictureStats after = textPictureStats();
    EXPECT_EQ(rendered.misses, before.misses + 1);
    EXPECT_GT(rendered.bytes, before.bytes) << "kept as a picture";
    EXPECT_EQ(after.misses, rendered.misses) << "drawn again and faded: from the kept picture";
    EXPECT_EQ(after.hits, rendered.hits + 2);
    for (const auto& [want, got, name] :
         {std::tuple{&layoutDrawn, &fresh, "new picture"}, std::tuple{&layoutDrawn, &again, "kept picture"},
          std::tuple{&fadedLayout, &fadedPicture, "kept picture, faded"}}) {
      const Compared r = compare(*want, *got, box, W, H);
      EXPECT_LE(r.worst, kTolerance) << name;
      EXPECT_GT(r.ink, 3) << name;
      EXPECT_EQ(r.outside, 0) << name;
    }
  }
}

// The comparison above tells a wrong picture: another text, or the right one
// a pixel off, is far outside the tolerance.
TEST(TextPictures, WrongGlyphsFailTheComparison) {
  Canvas cv(600, 120);
  const DrawCommand right = text(L"Vehicle spawner", 40.37f, 20.61f, 19.44f, cv.W, cv.H);
  DrawCommand other = right, shifted = right;
  other.text = L"Vehicle spawnes";
  shifted.x = (40.37f + 1) / cv.W;
  const IntRect box = cv.box(right);
  const auto want = cv.paint({right}, false);
  EXPECT_LE(compare(want, cv.paint({right}, true), box, cv.W, cv.H).worst, kTolerance);
  EXPECT_GT(compare(want, cv.paint({other}, true), box, cv.W, cv.H).worst, 20 * kTolerance) << "another text";
  EXPECT_GT(compare(want, cv.paint({shifted}, true), box, cv.W, cv.H).worst, 20 * kTolerance) << "shifted a pixel";
}

// 10,000 different texts, 100 a frame: the pictures never exceed their count
// or bytes, the oldest go first, and one that was dropped is drawn right
// when it comes back. Large texts are held back by the bytes.
TEST(TextPictures, BoundedOldestFirst) {
  Canvas cv(1200, 820);
  auto row = [&](int i, float px = 7) {
    return text(L"#" + std::to_wstring(i), 10.3f + (i % 3) * 390, 5.6f + (i / 3 % 33) * 24, px, cv.W, cv.H);
  };
  auto big = [&](int i) {
    return text(L"Row " + std::to_wstring(i) + L", a line that is long and large", 10.3f, 5.6f + (i % 6) * 110, 96,
                cv.W, cv.H);
  };
  dropTextPictures();
  for (int frame = 0; frame < 100; ++frame) {
    DrawList list;
    for (int i = frame * 100; i < frame * 100 + 100; ++i) list.push_back(row(i));
    cv.paint(list, true);
    const TextPictureStats s = textPictureStats();
    ASSERT_LE(s.kept, kMaxTextPictures) << "frame " << frame;
    ASSERT_LE(s.bytes, kMaxTextPictureBytes) << "frame " << frame;
  }
  EXPECT_EQ(textPictureStats().kept, kMaxTextPictures);
  auto drawnFromKept = [&](const DrawCommand& c) {
    const uint64_t hits = textPictureStats().hits;
    cv.paint({c}, true);
    return textPictureStats().hits == hits + 1;
  };
  EXPECT_TRUE(drawnFromKept(row(9999)));
  EXPECT_TRUE(drawnFromKept(row(10000 - kMaxTextPictures)));
  EXPECT_FALSE(drawnFromKept(row(10000 - kMaxTextPictures - 1)));
  EXPECT_FALSE(drawnFromKept(row(0)));
  const DrawCommand back = row(1);
  const auto want = cv.paint({back}, false);
  const IntRect box = cv.box(back);
  const Compared r = compare(want, cv.paint({back}, true), box, cv.W, cv.H);
  EXPECT_LE(r.worst, kTolerance);
  EXPECT_GT(r.ink, 10);

  for (int frame = 0; frame < 4; ++frame) {
    DrawList list;
    for (int i = 0; i < 100; ++i) list.push_back(big(frame * 100 + i));
    cv.paint(list, true);
    const TextPictureStats s = textPictureStats();
    ASSERT_LE(s.bytes, kMaxTextPictureBytes) << "frame " << frame;
  }
  const TextPictureStats s = textPictureStats();
  EXPECT_LT(s.kept, 400u) << "the bytes, not the count, held them back";
  EXPECT_GT(s.bytes, kMaxTextPictureBytes / 2);
}

// A picture that is not drawn for a while is dropped after a paint; one
// drawn now and then stays.
TEST(TextPictures, UndrawnPicturesGoAfterAWhile) {
  Canvas cv(300, 80);
  const DrawCommand gone = text(L"Weapons", 10.5f, 10.5f, 20, 300, 80);
  const DrawCommand stays = text(L"Vehicles", 10.5f, 40.5f, 20, 300, 80);
  cv.paint({gone, stays}, true);
  EXPECT_EQ(textPictureStats().kept, 2u);
  for (uint64_t i = 0; i < kTextPictureKeepPaints; ++i) {  // one paint each
    if (i % 100 == 50) {
      cv.paint({stays}, true);
    } else {
      nextPaint();
      trimTextPictures();
    }
  }
  EXPECT_EQ(textPictureStats().kept, 2u) << kTextPictureKeepPaints << " paints later";
  nextPaint();
  trimTextPictures();
  EXPECT_EQ(textPictureStats().kept, 1u);
  const uint64_t hits = textPictureStats().hits;
  cv.paint({stays}, true);
  EXPECT_EQ(textPictureStats().hits, hits + 1);
}

// A new render target or text factory empties the pictures: they belong to
// the target's device and the factory's fonts.
TEST(TextPictures, EmptiedForANewTargetOrFactory) {
  auto first = std::make_unique<Canvas>(300, 80);
  const DrawCommand c = text(L"Weapons", 10.5f, 10.5f, 20, 300, 80);
  first->paint({c, text(L"Vehicles", 10.5f, 40.5f, 20, 300, 80)}, true);
  EXPECT_EQ(textPictureStats().kept, 2u);
  Canvas second(300, 80);
  const auto want = second.paint({c}, false);
  const auto got = second.paint({c}, true);
  EXPECT_EQ(textPictureStats().kept, 1u);
  EXPECT_LE(compare(want, got, second.box(c), 300, 80).worst, kTolerance);

  IDWriteFactory* was = textFactory();
  IDWriteFactory* other = newFactory();
  ASSERT_NE(other, nullptr);
  setTextFactory(other);
  const uint64_t misses = textPictureStats().misses;
  second.paint({c}, true);
  EXPECT_EQ(textPictureStats().misses, misses + 1) << "rendered again with the new factory";
  EXPECT_EQ(textPictureStats().kept, 1u);
  setTextFactory(was);
  second.paint({c}, true);
  other->Release();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  IDWriteFactory* f = nullptr;
  DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), (IUnknown**)&f);
  setTextFactory(f);
  return RUN_ALL_TESTS();
}
