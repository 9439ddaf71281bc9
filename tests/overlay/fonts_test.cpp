// Fonts and text: sizes, the font table, DirectWrite caches, GDI fonts,
// measuring, and the families this system lacks.
#include <gtest/gtest.h>

#include <cmath>

#include "fonts.h"
#include "gamewindow.h"
#include "testkit.h"
#include "torvalen.h"

using namespace overlay;

namespace {
// Checks how text sizes and font numbers become GDI fonts and DirectWrite formats and layouts, and
// that the caches behind them reuse entries and stay bounded. The tests share one DirectWrite
// factory, created on first use and kept for the rest of the process; those that call textLayout
// pass it to setTextFactory first. The layout cache outlives a single test, so its count is
// compared with an earlier count or a bound, not with a fixed total. Measuring through
// getTextWidth also needs a game window, which the last test creates and removes.
IDWriteFactory* factory() {
  static IDWriteFactory* f = [] {
    IDWriteFactory* p = nullptr;
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), (IUnknown**)&p);
    return p;
  }();
  return f;
}

// h carries the size as a fraction of the window's height, param the alignment and param2 the font
// number. The position keeps its default unless the test sets it.
DrawCommand text(const wchar_t* s, float size, int align = 0, int font = 0) {
  DrawCommand c;
  c.kind = Text;
  c.text = s;
  c.h = size;
  c.param = align;
  c.param2 = font;
  c.rgba = 0xFFFFFFFF;
  return c;
}

// w and h are the client area wanted. AdjustWindowRect grows the rectangle on all sides, so left
// and top turn negative and the outer size is the difference of the edges. The class is registered
// on the first call only.
HWND plainWindow(int w, int h) {
  static const wchar_t* cls = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FontsTestWindow";
    RegisterClassW(&wc);
    return L"FontsTestWindow";
  }();
  RECT r{0, 0, w, h};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowW(cls, L"fonts", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                       GetModuleHandleW(nullptr), nullptr);
}
}  // namespace

TEST(Fonts, SizesAndTable) {
  // The result is the fraction times the height, held between 6 and 2048 pixels: 0.001 x 1080 =
  // 1.08 becomes 6, and 1e6 x 4000 becomes 2048. NaN and minus infinity end at the lower limit
  // too.
  EXPECT_FLOAT_EQ(textPx(0.001f, 1080), 6.0f);
  EXPECT_FLOAT_EQ(textPx(0.02f, 1000), 20.0f);
  EXPECT_FLOAT_EQ(textPx(NAN, 1000), 6.0f);
  EXPECT_FLOAT_EQ(textPx(1e6f, 4000), 2048.0f);
  EXPECT_FLOAT_EQ(textPx(-INFINITY, 1000), 6.0f);
  EXPECT_STREQ(fontSpec(9).family, L"Segoe UI");
  EXPECT_STREQ(fontSpec(2).gdiFace, L"Bahnschrift Condensed");
  EXPECT_EQ(fontSpec(2).stretch, 3);
  EXPECT_EQ(fontSpec(4).weight, 300);
  EXPECT_NE(localeName()[0], 0);
}

TEST(Fonts, GdiFontFaceAndWeight) {
  HFONT f = gdiFont(20, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gdiFont(20, 3), f);  // kept
  LOGFONTW lf{};
  ASSERT_GT(GetObjectW(f, sizeof lf, &lf), 0);
  // A LOGFONTW face name has room for 32 characters with the terminator, so the name stops after
  // 31, in the middle of its last word.
  EXPECT_STREQ(lf.lfFaceName, L"Bahnschrift SemiBold SemiConden");
  EXPECT_EQ(lf.lfWeight, 600);
  // A negative height asks for 20 pixels of character height; a positive one would mean the cell
  // height, which includes internal leading.
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
}

TEST(Fonts, GdiFontCachesStayBounded) {
  HFONT last = nullptr;
  // Each loop goes through 200 sizes, far more than the 64 fonts that may be kept. The second must
  // not delete the font that the first received last.
  for (int px = 6; px < 206; ++px) last = gdiFont(px, 1);
  for (int px = 6; px < 206; ++px) measureText(L"m", px / 1000.0f, 1000, true);
  EXPECT_LE(gdiFontCount(), 64u);
  LOGFONTW lf{};
  EXPECT_GT(GetObjectW(last, sizeof lf, &lf), 0) << "the font handed out last stays";
  EXPECT_EQ(gdiFont(205, 1), last);
}

TEST(Fonts, MissingFamiliesUseAnInstalledOne) {
  ASSERT_NE(factory(), nullptr);
  IDWriteFontCollection* c = nullptr;
  ASSERT_HRESULT_SUCCEEDED(factory()->GetSystemFontCollection(&c, FALSE));
  testkit::clearLog();
  for (int i = 0; i < kFontCount; ++i) {
    const std::wstring fam = installedFamily(factory(), fontSpec(i).family);
    UINT32 index;
    BOOL exists = FALSE;
    c->FindFamilyName(fam.c_str(), &index, &exists);
    EXPECT_TRUE(exists) << testkit::narrow(fam);
    // own tells whether the wanted family itself is installed. installedFamily has to return that
    // name exactly when it is, and another installed one otherwise.
    BOOL own = FALSE;
    c->FindFamilyName(fontSpec(i).family, &index, &own);
    EXPECT_EQ(own != FALSE, fam == fontSpec(i).family);
  }
  // Said once per family (Bahnschrift serves three fonts).
  EXPECT_LE(testkit::logCount("is not installed"), 4);
  c->Release();
  // Text in each font lays out with a width.
  for (int i = 0; i < kFontCount; ++i) {
    IDWriteTextFormat* tf = textFormat(factory(), 20, i);
    ASSERT_NE(tf, nullptr);
    IDWriteTextLayout* l = nullptr;
    ASSERT_HRESULT_SUCCEEDED(factory()->CreateTextLayout(L"Torvalen", 8, tf, 1000, 40, &l));
    DWRITE_TEXT_METRICS m;
    l->GetMetrics(&m);
    EXPECT_GT(m.width, 20) << i;
    l->Release();
    tf->Release();
  }
}

TEST(Fonts, LayoutCacheReusesAndPlaces) {
  setTextFactory(factory());
  float ox, oy;
  RectF b;
  const size_t before = layoutCount();
  IDWriteTextLayout* a = textLayout(text(L"cached", 0.02f), 1000, 500, ox, oy, &b);
  ASSERT_NE(a, nullptr);
  // The same text, size and window return the same pointer. The cache keeps these layouts, so the
  // test does not release them, unlike those it gets from CreateTextLayout itself.
  EXPECT_EQ(textLayout(text(L"cached", 0.02f), 1000, 500, ox, oy, nullptr), a);
  EXPECT_EQ(layoutCount(), before + 1);
  EXPECT_NE(textLayout(text(L"cached", 0.02f), 1200, 500, ox, oy, nullptr), a);  // another width basis
  EXPECT_EQ(textLayout(text(L"", 0.02f), 1000, 500, ox, oy, nullptr), nullptr);
  // Centred: the layout box is twice the window wide, centred on W x x.
  DrawCommand c = text(L"centred", 0.05f, 1);
  c.x = 0.5f;
  c.y = 0.25f;
  IDWriteTextLayout* l = textLayout(c, 1000, 500, ox, oy, &b);
  ASSERT_NE(l, nullptr);
  // x is 0.5 x 1000 = 500, and a box 2000 wide centred there starts at 500 - 1000 = -500. y is
  // 0.25 x 500 = 125, and the box height of 50 is twice the text size of 0.05 x 500 = 25.
  EXPECT_FLOAT_EQ(ox, -500);
  EXPECT_FLOAT_EQ(oy, 125);
  EXPECT_FLOAT_EQ(l->GetMaxWidth(), 2000);
  EXPECT_FLOAT_EQ(l->GetMaxHeight(), 50);
  EXPECT_LT(b.l, 500);
  EXPECT_GT(b.r, 500);
  c.param = 2;
  textLayout(c, 1000, 500, ox, oy, nullptr);
  EXPECT_FLOAT_EQ(ox, -500);
  c.param = 7;  // any other alignment starts at W x x
  textLayout(c, 1000, 500, ox, oy, nullptr);
  EXPECT_FLOAT_EQ(ox, 500);
}

TEST(Fonts, FormatCacheEmptiesItselfAt65) {
  setTextFactory(factory());
  float ox, oy;
  size_t peak = 0;
  bool emptied = false;
  for (int i = 0; i < 65; ++i) {
    // At a height of 1000 the sizes run from 10 to 74 pixels. These are 65 different formats, one
    // more than fit, so the cache must empty itself at least once on the way.
    textLayout(text(L"sizes", 0.01f + 0.001f * i, 0, 5), 1000, 1000, ox, oy, nullptr);
    // Compared before peak is updated, so a count lower than an earlier one shows that the cache
    // was emptied.
    if (formatCount() < peak) emptied = true;
    peak = std::max(peak, formatCount());
  }
  EXPECT_EQ(peak, 64u);
  EXPECT_TRUE(emptied);
}

TEST(Fonts, LayoutTrimKeepsRecentOnes) {
  setTextFactory(factory());
  float ox, oy;
  for (int i = 0; i < 1600; ++i) textLayout(text(std::to_wstring(i).c_str(), 0.02f), 800, 600, ox, oy, nullptr);
  ASSERT_GT(layoutCount(), 1500u);
  trimLayouts();  // all used in this paint: kept
  EXPECT_GT(layoutCount(), 1500u);
  // Ten steps of the counter make the 1600 layouts old, while the one laid out after them is
  // recent. The same trim that kept over 1500 before now leaves fewer than 50.
  for (int i = 0; i < 10; ++i) advanceLayoutCounter();
  textLayout(text(L"recent", 0.02f), 800, 600, ox, oy, nullptr);
  trimLayouts();
  EXPECT_LT(layoutCount(), 50u);
  EXPECT_NE(textLayout(text(L"recent", 0.02f), 800, 600, ox, oy, nullptr), nullptr);
}

TEST(Fonts, TextWidthCountsTrailingBlanks) {
  HWND w = plainWindow(800, 600);
  ASSERT_NE(w, nullptr);
  setGameWindow(w);
  for (bool soft : {false, true}) {
    setSoftwarePainter(soft);
    const float plain = getTextWidth("Menu", 0.03f), blank = getTextWidth("Menu ", 0.03f);
    EXPECT_GT(plain, 0.02f) << soft;
    EXPECT_LT(plain, 0.2f) << soft;
    EXPECT_GT(blank, plain) << soft;
    EXPECT_FLOAT_EQ(getTextWidth("", 0.03f), 0) << soft;
  }
  // Painter choice and game window are both shared state. They are put back before the window is
  // destroyed, so no later test measures against a dead handle.
  setSoftwarePainter(false);
  setGameWindow(nullptr);
  DestroyWindow(w);
}
