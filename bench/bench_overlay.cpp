// The overlay: one frame of 500 mixed commands at 1920 x 1080 painted by the
// software painter and by Direct2D, side by side, Direct2D with its texts
// from their layouts and from kept pictures; the menu's frames and a counter
// likewise; and what a draw export costs the game thread per command.
#include <d2d1.h>
#include <dwrite.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "hook/include/torvalen.h"
#include "hook/overlay/bounds.h"
#include "hook/overlay/d2dpaint.h"
#include "hook/overlay/drawlist.h"
#include "hook/overlay/fonts.h"
#include "hook/overlay/softtext.h"
#include "hook/overlay/textpics.h"
#include "hook/overlay/textures.h"

using namespace overlay;

namespace {
constexpr int W = 1920, H = 1080;

DrawList mixedFrame(int texture) {
  std::mt19937 rng(5);
  auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  DrawList l;
  for (int i = 0; i < 500; ++i) {
    DrawCommand c;
    const int k = i % 25;
    c.x = u(0, 0.9f);
    c.y = u(0, 0.9f);
    c.rgba = (uint32_t)rng() | 0x80;
    if (k < 10) {
      c.kind = Rect;
      c.w = u(0.01f, 0.2f);
      c.h = u(0.01f, 0.1f);
    } else if (k < 15) {
      c.kind = Text;
      c.h = 0.02f;
      c.text = L"Menu row " + std::to_wstring(i);
      c.param2 = i % 6;
    } else if (k < 19) {
      c.kind = Line;
      c.w = 0.003f;
      c.points = {c.x, c.y, c.x + u(0, 0.1f), c.y + u(0, 0.1f)};
    } else if (k < 22) {
      c.kind = Poly;
      c.points = {c.x, c.y, c.x + 0.05f, c.y, c.x, c.y + 0.05f};
    } else if (k < 24) {
      c.kind = Image;
      c.param = texture;
      c.w = 0.05f;
      c.rgba = 255;
    } else {
      c.kind = ImageAdd;
      c.param = texture;
      c.w = 0.05f;
      c.h = 0.05f;
      c.rgba = 0xFFFFFF80;
    }
    l.push_back(std::move(c));
  }
  return l;
}

DrawCommand box(float x, float y, float w, float h, uint32_t rgba) {
  DrawCommand c;
  c.x = x, c.y = y, c.w = w, c.h = h, c.rgba = rgba;
  return c;
}

DrawCommand text(const std::wstring& t, float x, float y, float size, uint32_t rgba, int align, int font) {
  DrawCommand c;
  c.kind = Text;
  c.text = t;
  c.x = x, c.y = y, c.h = size, c.rgba = rgba, c.param = align, c.param2 = font;
  return c;
}

// A page as the menu draws it: panel, title, 20 rows (label, value, arrow,
// toggle box, separator), the highlight bar on row `sel`, a footer and a
// scroll bar; about 150 commands.
DrawList menuPage(int sel) {
  const float x = 0.05f, w = 0.22f, top = 0.12f, rowH = 0.032f;
  DrawList l;
  l.push_back(box(x - 0.003f, 0.047f, w + 0.006f, 0.82f, 0x00000060));
  l.push_back(box(x, 0.05f, w, 0.07f, 0x1E6FD0F0));
  l.push_back(text(L"Lumicade", x + w / 2, 0.058f, 0.04f, 0xFFFFFFFF, 1, 1));
  l.push_back(text(L"Vehicles \u00BB Spawner", x + 0.005f, top - 0.018f, 0.016f, 0xFFFFFFC0, 0, 0));
  l.push_back(box(x, top, w, rowH * 20, 0x101014D8));
  for (int i = 0; i < 20; ++i) {
    const float y = top + i * rowH;
    const bool on = i == sel;
    if (on) {
      l.push_back(box(x, y, w, rowH, 0xF0F0F0FF));
      l.push_back(box(x, y, 0.003f, rowH, 0x1E6FD0FF));
    }
    const uint32_t ink = on ? 0x101014FF : 0xE8E8E8FF;
    l.push_back(text(L"Menu option number " + std::to_wstring(i + 1), x + 0.008f, y + 0.006f, 0.019f, ink, 0, 0));
    l.push_back(text(i % 3 ? L"< Off >" : L"< 100 % >", x + w - 0.02f, y + 0.006f, 0.019f, ink, 2, 0));
    DrawCommand arrow;
    arrow.kind = Poly;
    arrow.rgba = ink;
    arrow.points = {x + w - 0.012f, y + 0.01f, x + w - 0.006f, y + rowH / 2, x + w - 0.012f, y + rowH - 0.01f};
    l.push_back(arrow);
    l.push_back(box(x + w - 0.045f, y + 0.009f, 0.008f, 0.014f, on ? 0x1E6FD0FF : 0x606060FF));
    l.push_back(box(x + w - 0.044f, y + 0.011f, 0.006f, 0.010f, i % 2 ? 0x40D040FF : 0x202020FF));
    DrawCommand sep;
    sep.kind = Line;
    sep.rgba = 0xFFFFFF20;
    sep.w = 0.001f;
    sep.points = {x + 0.004f, y + rowH, x + w - 0.004f, y + rowH};
    l.push_back(sep);
  }
  const float fy = top + rowH * 20;
  l.push_back(box(x, fy, w, 0.03f, 0x1E6FD0F0));
  l.push_back(text(std::to_wstring(sel + 1) + L" / 20", x + w - 0.005f, fy + 0.006f, 0.017f, 0xFFFFFFFF, 2, 0));
  l.push_back(text(L"Torvalen", x + 0.005f, fy + 0.006f, 0.017f, 0xFFFFFFFF, 0, 4));
  l.push_back(box(x + w + 0.002f, top, 0.003f, rowH * 20, 0xFFFFFF30));
  l.push_back(box(x + w + 0.002f, top + rowH * sel, 0.003f, rowH, 0xFFFFFFC0));
  return l;
}
}  // namespace

namespace {
// "name: X ms a frame, S % of the 16.7 ms frame (target <= T ms)", MISSED above it.
void frameTarget(const char* name, double ms, double targetMs) {
  const bool ok = ms <= targetMs;
  printf("%s: %.2f ms a frame, %.1f %% of the 16.7 ms frame (target <= %g ms)%s\n", name, ms, ms * 100 / 16.7,
         targetMs, ok ? "" : " MISSED");
  fflush(stdout);
  if (!ok) ++bench::g_misses;
}

double msSince(const LARGE_INTEGER& a) {
  LARGE_INTEGER b;
  QueryPerformanceCounter(&b);
  return (double)(b.QuadPart - a.QuadPart) * bench::ticksToNs() / 1e6;
}

// Frames painted with Direct2D as the painter thread paints them: the
// changed region in 32-pixel tiles (whole when it is 60 % of the window or
// more), then the caches trimmed.
struct D2DFrames {
  ID2D1DCRenderTarget* rt;
  HDC dc;
  uint32_t* px;
  int W, H;
  DrawList last;
  std::vector<RectF> lastBounds, workBounds;
  double commandsMs = 0;  // summed: binding to the end of the commands, before EndDraw
  // Painted pixels (0: the list changed nothing on screen).
  int paint(const DrawList& work, bool whole) {
    D2DBoundsSource src(rt);
    nextPaint();
    RectF region{0, 0, (float)W, (float)H};
    bool part = false;
    if (!whole) {
      const RectF changed = changedRegion(last, lastBounds, work, workBounds, (float)W, (float)H, src);
      if (changed.empty()) return 0;
      const RectF tiles = expandTiles(changed, (float)W, (float)H);
      if ((tiles.r - tiles.l) * (tiles.b - tiles.t) < 0.6f * W * H) {
        part = true;
        region = tiles;
      }
    }
    if (!part) {
      workBounds.resize(work.size());
      for (size_t i = 0; i < work.size(); ++i) workBounds[i] = commandBounds(work[i], (float)W, (float)H, src);
    }
    LARGE_INTEGER t0;
    QueryPerformanceCounter(&t0);
    RECT rr{(LONG)region.l, (LONG)region.t, (LONG)region.r, (LONG)region.b};
    rt->BindDC(dc, &rr);
    rt->BeginDraw();
    paintDirect2D(rt, work, workBounds, (float)W, (float)H, region, px, W);
    commandsMs += msSince(t0);
    rt->EndDraw();
    GdiFlush();
    trimLayouts();
    trimTextPictures();
    last = work;
    lastBounds = workBounds;
    return (int)((region.r - region.l) * (region.b - region.t));
  }
};

// The menu page painted as the painter thread does: one whole frame, then 60
// frames in which the highlight moves one row each, then a frame that equals
// the last. Direct2D repaints the changed region in 32-pixel tiles, with its
// texts drawn from their layouts (as before the text pictures) and from the
// kept pictures, turn about; the software painter its box.
void menuFrames(ID2D1DCRenderTarget* rt, HDC dc, uint32_t* px, int W, int H) {
  std::vector<DrawList> pages;
  for (int i = 0; i < 61; ++i) pages.push_back(menuPage(i % 20));
  printf("menu page: %zu commands\n", pages[0].size());

  GdiSource gdi;
  std::vector<uint32_t> pic;
  auto paintSoft = [&](const DrawList& work) {
    nextPaint();
    const IntRect b = softBox(work, W, H, gdi);
    pic.assign((size_t)(b.r - b.l) * (b.b - b.t), 0);
    SoftCanvas cv{pic.data(), b.r - b.l, b.b - b.t, b.l, b.t, W, H};
    paintSoftware(work, cv, gdi);
    GdiFlush();
    gdi.clear();
  };

  // The same pages with their texts transparent: the same regions, the
  // texts not drawn (pictures skip them), the rest of the frame alone.
  std::vector<DrawList> bare = pages;
  for (DrawList& page : bare)
    for (DrawCommand& c : page)
      if (c.kind == Text) c.rgba &= 0xFFFFFF00;

  struct Figures {
    double first = 0, avg = 1e300, max = 0, px = 0, same = 0;
    int samePx = 0;
  } d2d[3], soft;
  bool same = false;
  // The first pass warms caches up; the best of the others counts.
  for (int pass = 0; pass < 4; ++pass) {
    for (int variant = 0; variant < 3; ++variant) {
      setTextPictures(variant > 0);
      const std::vector<DrawList>& frames = variant == 2 ? bare : pages;
      D2DFrames f{rt, dc, px, W, H};
      Figures r;
      LARGE_INTEGER t0;
      QueryPerformanceCounter(&t0);
      f.paint(frames[0], true);
      r.first = msSince(t0);
      double sum = 0;
      for (int i = 1; i < 61; ++i) {
        QueryPerformanceCounter(&t0);
        r.px += f.paint(frames[i], false);
        const double ms = msSince(t0);
        sum += ms;
        r.max = std::max(r.max, ms);
      }
      r.avg = sum / 60;
      r.px /= 60;
      QueryPerformanceCounter(&t0);
      r.samePx = f.paint(frames[60], false);
      r.same = msSince(t0);
      if (pass > 0 && r.avg < d2d[variant].avg) d2d[variant] = r;
    }
    LARGE_INTEGER t0;
    QueryPerformanceCounter(&t0);
    paintSoft(pages[0]);
    Figures r;
    r.first = msSince(t0);
    double sum = 0;
    for (int i = 1; i < 61; ++i) {
      QueryPerformanceCounter(&t0);
      paintSoft(pages[i]);
      const double ms = msSince(t0);
      sum += ms;
      r.max = std::max(r.max, ms);
    }
    r.avg = sum / 60;
    // An unchanged frame is never handed over: it costs the comparison pass.
    QueryPerformanceCounter(&t0);
    same = listsEqual(pages[60], pages[60]);
    r.same = msSince(t0);
    if (pass > 0 && r.avg < soft.avg) soft = r;
  }
  for (int variant = 0; variant < 3; ++variant) {
    const Figures& r = d2d[variant];
    printf("  Direct2D, texts %s: first (whole) frame %.2f ms; moving highlight avg %.2f ms, max %.2f ms, %.0f px a"
           " frame; unchanged frame %.3f ms (%d px painted)\n",
           variant == 0   ? "from their layouts (as before)"
           : variant == 1 ? "from kept pictures"
                          : "not drawn (the rest of the frame, same regions)",
           r.first, r.avg, r.max, r.px, r.same, r.samePx);
  }
  printf("  software: first frame %.2f ms; moving highlight avg %.2f ms, max %.2f ms;"
         " unchanged frame (list comparison%s) %.3f ms\n",
         soft.first, soft.avg, soft.max, same ? "" : " FAILED", soft.same);
  frameTarget("Direct2D menu frame, highlight moving", d2d[1].avg, 8.0);
  printf("Direct2D menu frame, highlight moving: texts from their layouts (as before) %.2f ms, texts not drawn %.2f ms"
         " (for information)\n",
         d2d[0].avg, d2d[2].avg);
  frameTarget("software menu frame, highlight moving", soft.avg, 4.0);
  setTextPictures(true);
}

// A text that is new every frame (a counter) costs a picture that is never
// drawn again: its frames against the same frames drawn from the layouts, in
// turns. The counter alone, so that its text is most of the frame's work.
void counterFrames(ID2D1DCRenderTarget* rt, HDC dc, uint32_t* px, int W, int H) {
  int n = 100000;
  auto frames = [&](bool pictures) {
    return [&, pictures](uint64_t count) {
      setTextPictures(pictures);
      D2DFrames f{rt, dc, px, W, H};
      for (uint64_t i = 0; i < count; ++i)
        f.paint({text(L"Frame " + std::to_wstring(++n), 0.05f, 0.9f, 0.019f, 0xFFFFFFFF, 0, 0)}, i == 0);
    };
  };
  bench::compare("counter frame, a new text every frame: from a new picture vs from its layout (as before)", 1.10, 40,
                 frames(true), frames(false), 9);
  setTextPictures(true);
}
}  // namespace

namespace {
// For information: the software painter's frame split by command kind.
void softwareKinds(const DrawList& frame, GdiSource& gdi, std::vector<uint32_t>& box) {
  for (uint32_t kind : {Rect, Text, Line, Poly, Image, ImageAdd}) {
    DrawList only;
    for (const DrawCommand& c : frame)
      if (c.kind == kind) only.push_back(c);
    printf("  software, only the %zu commands of kind %u: %.2f ms\n", only.size(), kind,
           bench::bestNs(
               [&](uint64_t n) {
                 for (uint64_t i = 0; i < n; ++i) {
                   nextPaint();
                   const IntRect b = softBox(only, W, H, gdi);
                   box.assign((size_t)(b.r - b.l) * (b.b - b.t), 0);
                   SoftCanvas cv{box.data(), b.r - b.l, b.b - b.t, b.l, b.t, W, H};
                   paintSoftware(only, cv, gdi);
                   gdi.clear();
                 }
               },
               5, 3) / 1e6);
  }
}

// For a profile of Wine's Direct2D: the moving-highlight frames with the
// time of each stage (binding, painting the commands, EndDraw with its copy
// into the DC), the same frames with the texts left out, and the texts alone.
void menuStages(ID2D1DCRenderTarget* rt, HDC dc, uint32_t* px, int W, int H) {
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<DrawList> pages;
    for (int i = 0; i < 61; ++i) {
      DrawList page = menuPage(i % 20), kept;
      for (DrawCommand& c : page)
        if (variant == 0 || (variant == 1) == (c.kind != Text)) kept.push_back(std::move(c));
      pages.push_back(std::move(kept));
    }
    D2DBoundsSource src(rt);
    DrawList last;
    std::vector<RectF> lastBounds, workBounds;
    double bind = 0, paint = 0, end = 0, area = 0;
    int frames = 0;
    for (int pass = 0; pass < 2; ++pass) {
      bind = paint = end = area = 0;
      frames = 0;
      last.clear();
      lastBounds.clear();
      for (const DrawList& work : pages) {
        nextPaint();
        RectF region{0, 0, (float)W, (float)H};
        const RectF changed = changedRegion(last, lastBounds, work, workBounds, (float)W, (float)H, src);
        if (last.empty() || changed.empty()) {
          workBounds.resize(work.size());
          for (size_t i = 0; i < work.size(); ++i) workBounds[i] = commandBounds(work[i], (float)W, (float)H, src);
          last = work;
          lastBounds = workBounds;
          continue;
        }
        region = expandTiles(changed, (float)W, (float)H);
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        RECT rr{(LONG)region.l, (LONG)region.t, (LONG)region.r, (LONG)region.b};
        rt->BindDC(dc, &rr);
        const double t1 = msSince(t0);
        rt->BeginDraw();
        paintDirect2D(rt, work, workBounds, (float)W, (float)H, region, px, W);
        const double t2 = msSince(t0);
        rt->EndDraw();
        GdiFlush();
        const double t3 = msSince(t0);
        trimLayouts();
        trimTextPictures();
        bind += t1, paint += t2 - t1, end += t3 - t2, area += (region.r - region.l) * (region.b - region.t);
        ++frames;
        last = work;
        lastBounds = workBounds;
      }
    }
    if (!frames) continue;
    printf("  Direct2D stages, %s: BindDC %.2f ms, commands %.2f ms, EndDraw %.2f ms a frame (%.0f px)\n",
           variant == 0 ? "menu page" : variant == 1 ? "without texts" : "texts only", bind / frames,
           paint / frames, end / frames, area / frames);
  }
}
}  // namespace

// Measured under Wine 8 on Xvfb on a loaded machine: software 3.6 ms for the
// 500 commands and 0.5 ms a menu frame; Direct2D about 0.4 s and 70-190 ms
// (Wine's Direct2D draws through wined3d on a software GL here). A profile of
// the Direct2D menu frame (Linux perf on the wine process, "stages" below):
// about two thirds of it is FreeType's TrueType hinting interpreter, run by
// Wine's DirectWrite for every glyph of every text drawn (the glyph's bounds
// twice, then its bitmap; nothing is kept between draws), and most of the
// rest is the wait for wined3d's thread at EndDraw while the region is copied
// into the DC. Binding the target and the other commands cost little.
// With the texts drawn from kept pictures (same machine, load about 10): the
// menu frame 18 ms against 104 ms from the layouts, of which 13.5 ms are the
// frame without its texts (its regions reach from the highlight to the footer
// counter, about 217,000 pixels, and EndDraw is most of it); the 500-command
// frame 0.38 s against 0.52 s; a counter's new text 3.2 ms a frame against
// 5.5 ms drawn from its layout.
// "software" or "direct2d" as the argument: paint only that painter's 500-command
// frame, many times (for a profiler); "software-kinds": the software frame and
// its split by kind; "stages": the Direct2D menu frame stage by stage; "menu": only the menu frames;
// "counter": only the counter's frames. "probe": what the parts of a Direct2D
// paint cost on their own (binding, an empty paint, a clear, rectangles, the
// menu's texts in each text rendering mode and from pictures).
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  std::vector<unsigned int> tex(64 * 64, 0xFF4080C0);
  const int texture = createTextureFromPixels(tex.data(), 64, 64);
  const DrawList frame = mixedFrame(texture);

  ID2D1Factory* d2d = nullptr;
  IDWriteFactory* dw = nullptr;
  ID2D1DCRenderTarget* rt = nullptr;
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, (void**)&d2d);
  DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), (IUnknown**)&dw);
  D2D1_RENDER_TARGET_PROPERTIES p = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  if (!d2d || !dw || FAILED(d2d->CreateDCRenderTarget(&p, &rt))) {
    printf("no Direct2D DC target here\n");
    return 1;
  }
  // Grayscale text, as the painter thread sets it.
  rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  setTextFactory(dw);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  SelectObject(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  uint32_t* px = (uint32_t*)bits;
  std::vector<RectF> bounds;

  const DrawList* painted = &frame;
  auto direct2d = [&](uint64_t n) {
    const DrawList& frame = *painted;
    for (uint64_t i = 0; i < n; ++i) {
      nextPaint();
      D2DBoundsSource src(rt);
      bounds.clear();
      for (const DrawCommand& c : frame) bounds.push_back(commandBounds(c, W, H, src));
      RECT r{0, 0, W, H};
      rt->BindDC(dc, &r);
      rt->BeginDraw();
      paintDirect2D(rt, frame, bounds, W, H, {0, 0, W, H}, px, W);
      rt->EndDraw();
      GdiFlush();
      trimLayouts();
      trimTextPictures();
    }
  };
  GdiSource gdi;
  std::vector<uint32_t> box;
  auto software = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      nextPaint();
      const IntRect b = softBox(frame, W, H, gdi);
      box.assign((size_t)(b.r - b.l) * (b.b - b.t), 0);
      SoftCanvas cv{box.data(), b.r - b.l, b.b - b.t, b.l, b.t, W, H};
      paintSoftware(frame, cv, gdi);
      GdiFlush();
      gdi.clear();
    }
  };
  if (only == "probe") {
    auto t = [&](const char* what, auto&& body) {
      LARGE_INTEGER a;
      QueryPerformanceCounter(&a);
      for (int i = 0; i < 10; ++i) body(i);
      printf("%s: %.2f ms\n", what, msSince(a) / 10);
    };
    RECT r{64, 96, 64 + 448, 96 + 704};
    t("bind same rect", [&](int) { rt->BindDC(dc, &r); });
    t("bind+begin+end same rect", [&](int) { rt->BindDC(dc, &r); rt->BeginDraw(); rt->EndDraw(); });
    t("begin+end", [&](int) { rt->BeginDraw(); rt->EndDraw(); });
    t("begin+clear+end", [&](int) { rt->BeginDraw(); rt->Clear(D2D1::ColorF(0, 0, 0, 0)); rt->EndDraw(); });
    RECT r2{64, 96, 64 + 448, 96 + 672};
    t("bind alternating sizes+begin+end", [&](int i) { rt->BindDC(dc, i % 2 ? &r : &r2); rt->BeginDraw(); rt->EndDraw(); });
    RECT full{0, 0, W, H};
    t("bind whole+begin+end", [&](int) { rt->BindDC(dc, &full); rt->BeginDraw(); rt->EndDraw(); });
    rt->BindDC(dc, &r);
    ID2D1SolidColorBrush* b = nullptr;
    rt->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &b);
    t("begin+20 rects+end", [&](int) { rt->BeginDraw(); for (int k = 0; k < 20; ++k) rt->FillRectangle(D2D1::RectF(k, k, k + 100, k + 20), b); rt->EndDraw(); });
    t("begin+100 rects+end", [&](int) { rt->BeginDraw(); for (int k = 0; k < 100; ++k) rt->FillRectangle(D2D1::RectF(k, k, k + 100, k + 20), b); rt->EndDraw(); });
    t("begin+100 big rects+end", [&](int) { rt->BeginDraw(); for (int k = 0; k < 100; ++k) rt->FillRectangle(D2D1::RectF(0, 0, 448, 704), b); rt->EndDraw(); });
    DrawList page = menuPage(3);
    DrawList texts;
    for (auto& c : page) if (c.kind == Text) texts.push_back(c);
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
    t("begin+menu texts+end", [&](int) {
      rt->BeginDraw();
      for (auto& c : texts) { float ox, oy; if (auto* l = textLayout(c, W, H, ox, oy, nullptr)) rt->DrawTextLayout(D2D1::Point2F(ox - 64, oy - 96), l, b); }
      rt->EndDraw(); });
    printf("%zu texts\n", texts.size());
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    t("grayscale: begin+menu texts+end", [&](int) {
      rt->BeginDraw();
      for (auto& c : texts) { float ox, oy; if (auto* l = textLayout(c, W, H, ox, oy, nullptr)) rt->DrawTextLayout(D2D1::Point2F(ox - 64, oy - 96), l, b); }
      rt->EndDraw(); });
    for (auto mode : {DWRITE_RENDERING_MODE_OUTLINE, DWRITE_RENDERING_MODE_ALIASED, DWRITE_RENDERING_MODE_NATURAL}) {
      IDWriteRenderingParams* rp = nullptr;
      dw->CreateCustomRenderingParams(2.2f, 1.0f, 0.0f, DWRITE_PIXEL_GEOMETRY_FLAT, mode, &rp);
      rt->SetTextRenderingParams(rp);
      char name[64];
      snprintf(name, sizeof name, "mode %d: begin+menu texts+end", (int)mode);
      t(name, [&](int) {
        rt->BeginDraw();
        for (auto& c : texts) { float ox, oy; if (auto* l = textLayout(c, W, H, ox, oy, nullptr)) rt->DrawTextLayout(D2D1::Point2F(ox - 64, oy - 96), l, b); }
        rt->EndDraw(); });
      rt->SetTextRenderingParams(nullptr);
      if (rp) rp->Release();
    }
    {
      // The same texts from their pictures (kept after the first round), and
      // rectangles over their boxes, each after a clear as a paint does.
      const RectF reg{64, 96, 64 + 448, 96 + 704};
      auto pictured = [&](bool clear) {
        rt->BeginDraw();
        if (clear) rt->Clear(D2D1::ColorF(0, 0, 0, 0));
        rt->SetTransform(D2D1::Matrix3x2F::Translation(-reg.l, -reg.t));
        for (auto& c : texts) {
          float ox, oy;
          if (auto* l = textLayout(c, W, H, ox, oy, nullptr)) drawTextPicture(rt, c, l, W, H, ox, oy, reg);
        }
        rt->SetTransform(D2D1::IdentityMatrix());
        rt->EndDraw();
      };
      rt->BindDC(dc, &r);
      t("begin+menu texts from pictures+end", [&](int) { pictured(false); });
      t("begin+clear+menu texts from pictures+end", [&](int) { pictured(true); });
      t("begin+clear+44 rects of the texts' boxes+end", [&](int) {
        rt->BeginDraw();
        rt->Clear(D2D1::ColorF(0, 0, 0, 0));
        rt->SetTransform(D2D1::Matrix3x2F::Translation(-reg.l, -reg.t));
        for (auto& c : texts) {
          float ox, oy;
          RectF bb;
          textLayout(c, W, H, ox, oy, &bb);
          rt->FillRectangle(D2D1::RectF(bb.l, bb.t, bb.r, bb.t + 20), b);
        }
        rt->SetTransform(D2D1::IdentityMatrix());
        rt->EndDraw();
      });
    }
    b->Release();
    return 0;
  }
  if (only == "menu") {
    menuFrames(rt, dc, px, W, H);
    return 0;
  }
  if (only == "counter") {
    counterFrames(rt, dc, px, W, H);
    return 0;
  }
  if (only == "software" || only == "direct2d") {
    for (int i = 0; i < (only == "software" ? 300 : 10); ++i) only == "software" ? software(1) : direct2d(1);
    return 0;
  }
  if (only == "software-kinds") {
    printf("software frame of 500 commands: %.2f ms\n", bench::bestNs(software, 20, 5) / 1e6);
    softwareKinds(frame, gdi, box);
    return 0;
  }
  if (only == "stages") {
    menuStages(rt, dc, px, W, H);
    return 0;
  }
  // Software against Direct2D, ms per frame; a generous target: the software
  // painter is the fallback and must stay usable.
  bench::compare("software frame of 500 commands at 1920x1080 vs Direct2D", 8.0, 3, software, direct2d, 3);
  // The same frame with its texts drawn from their layouts, as before the
  // text pictures, and from the kept pictures, in turns.
  auto pictures = [&](bool on) {
    return [&, on](uint64_t n) {
      setTextPictures(on);
      direct2d(n);
    };
  };
  bench::compare(
      "Direct2D frame of 500 commands at 1920x1080, texts from kept pictures vs from their layouts (as before)", 1.0, 2,
      pictures(true), pictures(false), 3);
  const double softMs = bench::bestNs(software, 3, 3) / 1e6;
  const double d2dMs = bench::bestNs(pictures(true), 3, 3) / 1e6;
  const double d2dBefore = bench::bestNs(pictures(false), 3, 3) / 1e6;
  setTextPictures(true);
  printf("  software %.2f ms, Direct2D %.2f ms per frame (texts from their layouts: %.2f ms)\n", softMs, d2dMs,
         d2dBefore);
  frameTarget("software frame of 500 commands at 1920x1080", softMs, 4.0);
  printf("Direct2D frame of 500 commands at 1920x1080: %.2f ms, texts from their layouts (as before) %.2f ms (for "
         "information)\n",
         d2dMs, d2dBefore);
  menuFrames(rt, dc, px, W, H);
  counterFrames(rt, dc, px, W, H);

  // For information: which kinds Direct2D spends the frame on.
  for (uint32_t kind : {Rect, Text, Line, Poly, Image, ImageAdd}) {
    DrawList only;
    for (const DrawCommand& c : frame)
      if (c.kind == kind) only.push_back(c);
    painted = &only;
    printf("  Direct2D, only the %zu commands of kind %u: %.2f ms\n", only.size(), kind,
           bench::bestNs(direct2d, 1, 2) / 1e6);
  }
  painted = &frame;
  softwareKinds(frame, gdi, box);

  // A draw export against appending the same command to a plain vector: the
  // game thread only appends (one lock, one copy).
  DrawList local;
  local.reserve(4096);
  auto exports = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      if ((i & 1023) == 0) beginFrame();
      drawRect(0.1f, 0.1f, 0.2f, 0.2f, 0xFFFFFFFF);
    }
  };
  auto plain = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      if ((i & 1023) == 0) local.clear();
      DrawCommand c;
      c.kind = Rect;
      c.x = c.y = 0.1f;
      c.w = c.h = 0.2f;
      c.rgba = 0xFFFFFFFF;
      local.push_back(std::move(c));
      asm volatile("" ::: "memory");
    }
  };
  // Measured 26 ns against 6 ns under Wine (the difference is the lock).
  bench::compare("drawRect per command vs appending to a vector", 6.0, 200000, exports, plain);
  auto texts = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      if ((i & 1023) == 0) beginFrame();
      drawText("Vehicle spawner", 0.1f, 0.1f, 0.02f, 0xFFFFFFFF, 0);
    }
  };
  printf("drawText per command: %.0f ns\n", bench::bestNs(texts, 200000, 3));
  beginFrame();
  return bench::finish();
}
