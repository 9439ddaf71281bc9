// The overlay: one frame of 500 mixed commands at 1920 x 1080 painted by the
// software painter and by Direct2D, side by side; and what a draw export
// costs the game thread per command.
#include <d2d1.h>
#include <dwrite.h>

#include <random>
#include <vector>

#include "bench/bench.h"
#include "hook/include/torvalen.h"
#include "hook/overlay/bounds.h"
#include "hook/overlay/d2dpaint.h"
#include "hook/overlay/drawlist.h"
#include "hook/overlay/fonts.h"
#include "hook/overlay/softtext.h"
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
}  // namespace

// Measured under Wine 8 on Xvfb: software 28 ms a frame, Direct2D about 1 s
// (Wine's Direct2D draws through wined3d on a software GL here).
int main() {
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
  // Software against Direct2D, ms per frame; a generous target: the software
  // painter is the fallback and must stay usable.
  bench::compare("software frame of 500 commands at 1920x1080 vs Direct2D", 8.0, 3, software, direct2d, 3);
  printf("  software %.2f ms, Direct2D %.2f ms per frame\n", bench::bestNs(software, 3, 3) / 1e6,
         bench::bestNs(direct2d, 3, 3) / 1e6);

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
