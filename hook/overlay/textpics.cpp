// Text pictures: DirectWrite's grayscale coverage of each text, rendered
// once per (text, font, size, box, sub-pixel offset) and drawn again as an
// opacity mask filled with the command's colour.
//
// The offset is the origin's exact fraction of a pixel, not a rounded one:
// Wine's DirectWrite puts each glyph on a whole pixel of its own position,
// so that origins a quarter of a pixel apart move single glyphs by a pixel.
// The mask is filled with FillGeometry and an opacity brush (the fill a
// one-pixel bitmap brush of the colour, as that call asks): Wine 8's
// FillOpacityMask draws nothing.
#include "textpics.h"

#include <dwrite_2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fonts.h"
#include "textures.h"

namespace overlay {
namespace {
template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A picture of a text: its coverage in an A8 bitmap, a clamped brush on it
// and the rectangle it fills. Pictures of texts that cannot be had that way
// (outline rendering, too large a bitmap) are kept as "direct", so that they
// are not tried again.
struct Picture {
  ID2D1Bitmap* bitmap = nullptr;
  ID2D1BitmapBrush* mask = nullptr;
  ID2D1RectangleGeometry* box = nullptr;
  int dx = 0, dy = 0;  // top left, from the whole pixels of the layout origin
  int w = 0, h = 0;    // 0 when the text has no ink
  bool direct = false;
  size_t bytes = 0;
  uint64_t lastUse = 0;
  std::list<std::wstring>::iterator use;
};

void releasePicture(Picture& p) {
  release(p.box);
  release(p.mask);
  release(p.bitmap);
}

constexpr size_t kMaxInks = 64;

bool enabled = true;
std::unordered_map<std::wstring, Picture> pictures;
std::list<std::wstring> order;  // most recently drawn first
size_t bytesKept = 0;
std::atomic<size_t> keptStat{0}, bytesStat{0};
std::atomic<uint64_t> hitStat{0}, missStat{0};

// What the pictures were made with: a new target or text factory empties them.
ID2D1RenderTarget* owner = nullptr;
IDWriteFactory* madeWith = nullptr;
IDWriteFactory2* analyser = nullptr;
IDWriteRenderingParams* defaultParams = nullptr;
ID2D1Factory* shapes = nullptr;
// One-pixel bitmap brushes of opaque colours (0xRRGGBB): the fill under a
// picture's mask; its opacity is the command's alpha.
std::unordered_map<uint32_t, ID2D1BitmapBrush*> inks;

void published() {
  keptStat = pictures.size();
  bytesStat = bytesKept;
}

void evict(std::unordered_map<std::wstring, Picture>::iterator it) {
  bytesKept -= it->second.bytes;
  releasePicture(it->second);
  order.erase(it->second.use);
  pictures.erase(it);
}

void dropAll() {
  for (auto& [key, p] : pictures) releasePicture(p);
  pictures.clear();
  order.clear();
  bytesKept = 0;
  for (auto& [rgb, brush] : inks) brush->Release();
  inks.clear();
  release(defaultParams);
  release(analyser);
  release(shapes);
  owner = nullptr;
  madeWith = nullptr;
  published();
}

// The key: font, alignment, px, the width basis and the sub-pixel offsets of
// the origin (their float bits), then the text.
std::wstring keyOf(const DrawCommand& c, float px, float W, float fx, float fy) {
  std::wstring k;
  k.reserve(c.text.size() + 10);
  k.push_back((wchar_t)(c.param2 >= 0 && c.param2 < kFontCount ? c.param2 : 0));
  k.push_back((wchar_t)(c.param == 1 || c.param == 2 ? c.param : 0));
  for (float f : {px, W, fx, fy}) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    k.push_back((wchar_t)(bits & 0xFFFF));
    k.push_back((wchar_t)(bits >> 16));
  }
  k += c.text;
  return k;
}

// Ready to make pictures with this target and the painter's text factory.
bool prepare(ID2D1RenderTarget* rt) {
  IDWriteFactory* f = textFactory();
  if (rt != owner || f != madeWith) {
    dropAll();
    if (!f) return false;
    owner = rt;
    madeWith = f;
    if (FAILED(f->QueryInterface(__uuidof(IDWriteFactory2), (void**)&analyser))) analyser = nullptr;
    if (FAILED(f->CreateRenderingParams(&defaultParams))) defaultParams = nullptr;
    rt->GetFactory(&shapes);
  }
  return analyser && defaultParams && shapes;
}

// Collects the grayscale coverage of each glyph run of a layout, rendered by
// DirectWrite as Direct2D renders it: the target's rendering mode (the
// font's recommendation by default), grayscale anti-aliasing, whole-pixel
// snapping of the baseline.
struct Coverage {
  RECT r;
  std::vector<uint8_t> a;
};

class RunCollector : public IDWriteTextRenderer {
 public:
  RunCollector(IDWriteFactory2* f, IDWriteRenderingParams* p) : factory_(f), params_(p) {}
  bool failed = false;
  std::vector<Coverage> runs;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWritePixelSnapping) || id == __uuidof(IDWriteTextRenderer)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on its caller's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* off) override {
    *off = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
    *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* ppd) override {
    *ppd = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE measuring,
                                         const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                                         IUnknown*) override {
    if (failed || !run || !run->fontFace) return S_OK;
    DWRITE_RENDERING_MODE mode = params_->GetRenderingMode();
    if (mode == DWRITE_RENDERING_MODE_DEFAULT &&
        FAILED(run->fontFace->GetRecommendedRenderingMode(run->fontEmSize, 1.0f, measuring, params_, &mode)))
      return fail();
    if (mode == DWRITE_RENDERING_MODE_OUTLINE) return fail();
    IDWriteGlyphRunAnalysis* analysis = nullptr;
    if (FAILED(factory_->CreateGlyphRunAnalysis(run, nullptr, mode, measuring, DWRITE_GRID_FIT_MODE_DEFAULT,
                                                DWRITE_TEXT_ANTIALIAS_MODE_GRAYSCALE, x, y, &analysis)) ||
        !analysis)
      return fail();
    Coverage cv;
    bool ok = SUCCEEDED(analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_ALIASED_1x1, &cv.r));
    if (ok && cv.r.right > cv.r.left && cv.r.bottom > cv.r.top) {
      cv.a.resize((size_t)(cv.r.right - cv.r.left) * (cv.r.bottom - cv.r.top));
      ok = SUCCEEDED(analysis->CreateAlphaTexture(DWRITE_TEXTURE_ALIASED_1x1, &cv.r, cv.a.data(), (UINT32)cv.a.size()));
      if (ok) runs.push_back(std::move(cv));
    }
    analysis->Release();
    return ok ? S_OK : fail();
  }
  // The painter's layouts have no underlines, strike-throughs or inline objects.
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                             IUnknown*) override {
    return S_OK;
  }

 private:
  HRESULT fail() {
    failed = true;
    return S_OK;
  }
  IDWriteFactory2* factory_;
  IDWriteRenderingParams* params_;
};

// Renders the picture of a layout drawn at (ox, oy); false when it cannot be
// had as a picture.
bool render(ID2D1RenderTarget* rt, IDWriteTextLayout* layout, float ox, float oy, Picture& out) {
  float dpiX = 96, dpiY = 96;
  rt->GetDpi(&dpiX, &dpiY);
  if (dpiX != 96 || dpiY != 96) return false;
  IDWriteRenderingParams* own = nullptr;
  rt->GetTextRenderingParams(&own);
  RunCollector runs(analyser, own ? own : defaultParams);
  const HRESULT hr = layout->Draw(nullptr, &runs, ox, oy);
  release(own);
  if (FAILED(hr) || runs.failed) return false;
  if (runs.runs.empty()) return true;  // no ink
  RECT u = runs.runs[0].r;
  for (const Coverage& cv : runs.runs) {
    u.left = std::min(u.left, cv.r.left), u.top = std::min(u.top, cv.r.top);
    u.right = std::max(u.right, cv.r.right), u.bottom = std::max(u.bottom, cv.r.bottom);
  }
  const int w = u.right - u.left, h = u.bottom - u.top;
  const UINT32 maxSide = rt->GetMaximumBitmapSize();
  if ((UINT32)w > maxSide || (UINT32)h > maxSide) return false;
  std::vector<uint8_t> a;
  if (runs.runs.size() == 1) {
    a = std::move(runs.runs[0].a);
  } else {
    // Runs drawn one over the other: coverage a + b - a * b.
    a.assign((size_t)w * h, 0);
    for (const Coverage& cv : runs.runs) {
      const int cw = cv.r.right - cv.r.left;
      for (int y = cv.r.top; y < cv.r.bottom; ++y) {
        uint8_t* dst = a.data() + (size_t)(y - u.top) * w + (cv.r.left - u.left);
        const uint8_t* src = cv.a.data() + (size_t)(y - cv.r.top) * cw;
        for (int x = 0; x < cw; ++x) dst[x] = (uint8_t)(dst[x] + src[x] - (dst[x] * src[x] + 127) / 255);
      }
    }
  }
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  const D2D1_BITMAP_BRUSH_PROPERTIES clamped = D2D1::BitmapBrushProperties(
      D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
  if (FAILED(rt->CreateBitmap(D2D1::SizeU(w, h), a.data(), w, props, &out.bitmap)) ||
      FAILED(rt->CreateBitmapBrush(out.bitmap, clamped, &out.mask)) ||
      FAILED(shapes->CreateRectangleGeometry(D2D1::RectF(0, 0, (float)w, (float)h), &out.box))) {
    releasePicture(out);
    return false;
  }
  out.dx = u.left - (int)std::floor(ox);
  out.dy = u.top - (int)std::floor(oy);
  out.w = w;
  out.h = h;
  out.bytes = (size_t)w * h;
  return true;
}

ID2D1BitmapBrush* ink(ID2D1RenderTarget* rt, uint32_t rgba) {
  const uint32_t rgb = rgba >> 8;
  auto it = inks.find(rgb);
  if (it != inks.end()) return it->second;
  if (inks.size() >= kMaxInks) {
    for (auto& [k, brush] : inks) brush->Release();
    inks.clear();
  }
  const uint32_t pixel = 0xFF000000u | rgb;  // B, G, R, A in memory
  ID2D1Bitmap* bmp = nullptr;
  ID2D1BitmapBrush* brush = nullptr;
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  if (SUCCEEDED(rt->CreateBitmap(D2D1::SizeU(1, 1), &pixel, 4, props, &bmp)))
    rt->CreateBitmapBrush(bmp, D2D1::BitmapBrushProperties(D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                                           D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR),
                          &brush);
  release(bmp);
  if (brush) inks[rgb] = brush;
  return brush;
}

// Makes room for a picture of `bytes`, dropping the oldest ones that were
// not drawn in this paint; false when it would not fit.
bool room(size_t bytes, uint64_t now) {
  while (!order.empty() && (pictures.size() >= kMaxTextPictures || bytesKept + bytes > kMaxTextPictureBytes)) {
    auto it = pictures.find(order.back());
    if (it->second.lastUse >= now) break;
    evict(it);
  }
  return pictures.size() < kMaxTextPictures && bytesKept + bytes <= kMaxTextPictureBytes;
}
}  // namespace

bool drawTextPicture(ID2D1RenderTarget* rt, const DrawCommand& c, IDWriteTextLayout* layout, float W, float H,
                     float ox, float oy, const RectF& region) {
  if (!enabled || !rt || !layout || rt->GetTextAntialiasMode() != D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE || !prepare(rt))
    return false;
  if ((c.rgba & 0xFF) == 0) return true;  // fully transparent: nothing to draw
  const float fx = ox - std::floor(ox), fy = oy - std::floor(oy);
  std::wstring key = keyOf(c, textPx(c.h, H), W, fx, fy);
  const uint64_t now = paintCounter();
  Picture fresh;
  Picture* p = nullptr;
  bool kept = true;
  auto it = pictures.find(key);
  if (it != pictures.end()) {
    ++hitStat;
    p = &it->second;
    order.splice(order.begin(), order, p->use);
  } else {
    ++missStat;
    if (!render(rt, layout, ox, oy, fresh)) fresh.direct = true;
    kept = room(fresh.bytes, now);
    if (kept) {
      order.push_front(key);
      fresh.use = order.begin();
      bytesKept += fresh.bytes;
      p = &(pictures[std::move(key)] = fresh);
      published();
    } else {
      p = &fresh;
    }
  }
  p->lastUse = now;
  bool drawn = !p->direct;
  if (drawn && p->w > 0) {
    if (ID2D1BitmapBrush* fill = ink(rt, c.rgba)) {
      fill->SetOpacity((c.rgba & 0xFF) / 255.0f);
      rt->SetTransform(
          D2D1::Matrix3x2F::Translation(std::floor(ox) + p->dx - region.l, std::floor(oy) + p->dy - region.t));
      rt->FillGeometry(p->box, fill, p->mask);
      rt->SetTransform(D2D1::Matrix3x2F::Translation(-region.l, -region.t));
    } else {
      drawn = false;
    }
  }
  if (!kept) releasePicture(fresh);
  return drawn;
}

void trimTextPictures() {
  const uint64_t now = paintCounter();
  const uint64_t oldest = now > kTextPictureKeepPaints ? now - kTextPictureKeepPaints : 0;
  while (!order.empty()) {
    auto it = pictures.find(order.back());
    const bool over = pictures.size() > kMaxTextPictures || bytesKept > kMaxTextPictureBytes;
    if (!over && it->second.lastUse >= oldest) break;
    evict(it);
  }
  published();
}

void dropTextPictures() { dropAll(); }

void setTextPictures(bool on) { enabled = on; }
bool textPicturesOn() { return enabled; }

TextPictureStats textPictureStats() {
  TextPictureStats s;
  s.kept = keptStat.load();
  s.bytes = bytesStat.load();
  s.hits = hitStat.load();
  s.misses = missStat.load();
  return s;
}
}  // namespace overlay
