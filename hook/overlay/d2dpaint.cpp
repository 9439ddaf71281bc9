// Direct2D painter: commands onto a DC render target.
#include "d2dpaint.h"

#include <algorithm>
#include <cmath>

#include "fonts.h"
#include "softpaint.h"
#include "textpics.h"
#include "textures.h"

namespace overlay {
namespace {
// Walks the draw list in order and draws each command whose bounds overlap the region, shifted so
// that the region's corner is the target's origin. The bounds come from D2DBoundsSource, which
// asks the same layout and texture lookups that the painting uses. Masks are pushed as Direct2D
// layers and tracked on a stack. Additive images are blended by the CPU straight into the picture,
// so a run of them closes the drawing pass, changes the pixels, opens a new pass and loads the
// changed pixels back into the target. The caller has called BeginDraw before and calls EndDraw
// after.
template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Splits 0xRRGGBBAA into four floats: 0xFF8000FF gives red 1.0, green 128/255, blue 0, alpha 1.0.
D2D1_COLOR_F colour(uint32_t rgba) {
  return D2D1::ColorF((rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
                      (rgba & 0xFF) / 255.0f);
}

// Both pointers are null when no layer was pushed; popMask then does nothing.
struct MaskLayer {
  ID2D1Layer* layer = nullptr;
  ID2D1BitmapBrush* brush = nullptr;
};

MaskLayer pushMask(ID2D1RenderTarget* rt, const DrawCommand& c, float W, float H) {
  MaskLayer m;
  const int mw = c.param, mh = c.param2;
  // An empty or too short mask gives an empty MaskLayer, so what follows is drawn unmasked.
  if (c.mask.empty() || mw < 1 || mh < 1 || c.mask.size() < (size_t)mw * mh) return m;
  std::vector<uint32_t> px((size_t)mw * mh);
  // Repeats the alpha byte in all four channels, which is premultiplied white: 0x80 becomes
  // 0x80808080.
  for (size_t i = 0; i < px.size(); ++i) px[i] = c.mask[i] * 0x01010101u;
  ID2D1Bitmap* bmp = nullptr;
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  if (FAILED(rt->CreateBitmap(D2D1::SizeU(mw, mh), px.data(), mw * 4, props, &bmp))) return m;
  const D2D1_BITMAP_BRUSH_PROPERTIES bp = D2D1::BitmapBrushProperties(
      D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  if (FAILED(rt->CreateBitmapBrush(bmp, bp, &m.brush)) || FAILED(rt->CreateLayer(nullptr, &m.layer))) {
    release(m.brush);
    release(m.layer);
    release(bmp);
    return m;
  }
  // The brush holds its own reference to the bitmap, so this one can go.
  release(bmp);
  // Stretches the mask over the whole window: a 256 wide mask on a 1920 wide window is scaled by
  // 7.5.
  m.brush->SetTransform(D2D1::Matrix3x2F::Scale(W / mw, H / mh));
  rt->PushLayer(D2D1::LayerParameters(D2D1::InfiniteRect(), nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                      D2D1::IdentityMatrix(), 1.0f, m.brush, D2D1_LAYER_OPTIONS_NONE),
                m.layer);
  return m;
}

void popMask(ID2D1RenderTarget* rt, MaskLayer& m, int& masked) {
  // Without a layer nothing was pushed, and a PopLayer here would unbalance the target.
  if (!m.layer) return;
  rt->PopLayer();
  release(m.layer);
  release(m.brush);
  --masked;
}

// Puts the picture's pixels of `changed` (window pixels, inside the region;
// changed behind Direct2D's back) into the target again, so that the next
// EndDraw does not paint over them: a DC target need not read its DC back when
// drawing starts (Wine's does not). The rest of the target still holds what
// the last EndDraw copied into the picture.
void reload(ID2D1RenderTarget* rt, const uint32_t* picture, int stride, const IntRect& changed, const RectF& region) {
  // The picture is indexed in window pixels, the target in region pixels; ol and ot convert
  // between them. With region.l 100 and changed.l 130, column 130 of the picture goes to column 30
  // of the target.
  const int ol = (int)region.l, ot = (int)region.t;
  const int l = std::max(changed.l, ol), t = std::max(changed.t, ot);
  const int r = std::min(changed.r, (int)std::ceil(region.r)), b = std::min(changed.b, (int)std::ceil(region.b));
  const int w = r - l, h = b - t;
  if (w < 1 || h < 1) return;
  rt->SetTransform(D2D1::IdentityMatrix());
  ID2D1Bitmap* bmp = nullptr;
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  if (FAILED(rt->CreateBitmap(D2D1::SizeU(w, h), picture + (size_t)t * stride + l, stride * 4, props, &bmp))) return;
  const D2D1_RECT_F dst = D2D1::RectF((float)(l - ol), (float)(t - ot), (float)(r - ol), (float)(b - ot));
  rt->PushAxisAlignedClip(dst, D2D1_ANTIALIAS_MODE_ALIASED);
  // DrawBitmap blends over what is there, so translucent pixels would be added to their old copy
  // without this clear. The clip confines it to the changed part.
  rt->Clear(D2D1::ColorF(0, 0, 0, 0));
  rt->DrawBitmap(bmp, dst, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  rt->PopAxisAlignedClip();
  bmp->Release();
}

void fillPoly(ID2D1RenderTarget* rt, const DrawCommand& c, float W, float H, ID2D1Brush* brush) {
  // Three points, as x, y pairs, are the least that enclose an area.
  if (c.points.size() < 6) return;
  ID2D1Factory* f = nullptr;
  rt->GetFactory(&f);
  ID2D1PathGeometry* geo = nullptr;
  ID2D1GeometrySink* sink = nullptr;
  if (f && SUCCEEDED(f->CreatePathGeometry(&geo)) && SUCCEEDED(geo->Open(&sink))) {
    sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
    sink->BeginFigure(D2D1::Point2F(W * c.points[0], H * c.points[1]), D2D1_FIGURE_BEGIN_FILLED);
    for (size_t i = 2; i + 1 < c.points.size(); i += 2)
      sink->AddLine(D2D1::Point2F(W * c.points[i], H * c.points[i + 1]));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    // The geometry can be filled only once its sink is closed without error.
    if (SUCCEEDED(sink->Close())) rt->FillGeometry(geo, brush);
  }
  release(sink);
  release(geo);
  release(f);
}
}  // namespace

bool D2DBoundsSource::textBounds(const DrawCommand& c, float W, float H, RectF& out) {
  float ox, oy;
  // The layout belongs to the cache in textLayout, so it is not released here; the origin is
  // already added to the bounds.
  return textLayout(c, W, H, ox, oy, &out) != nullptr;
}

bool D2DBoundsSource::bitmapSize(int texture, float& w, float& h) {
  ID2D1Bitmap* bmp = textureBitmap(rt, texture);
  if (!bmp) return false;
  const D2D1_SIZE_U s = bmp->GetPixelSize();
  w = (float)s.width;
  h = (float)s.height;
  return true;
}

HRESULT paintDirect2D(ID2D1RenderTarget* rt, const DrawList& list, const std::vector<RectF>& bounds, float W,
                      float H, const RectF& region, uint32_t* picture, int stride) {
  advanceLayoutCounter();
  rt->Clear(D2D1::ColorF(0, 0, 0, 0));
  ID2D1SolidColorBrush* brush = nullptr;
  if (FAILED(rt->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &brush))) return 0;
  rt->SetTransform(D2D1::Matrix3x2F::Translation(-region.l, -region.t));
  std::vector<MaskLayer> stack;
  int masked = 0;
  HRESULT result = 0;
  // bounds runs parallel to list; a command without an entry there is not drawn.
  auto visible = [&](size_t i) {
    return i < bounds.size() && !bounds[i].empty() && !region.empty() && overlaps(bounds[i], region);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawCommand& c = list[i];
    if (!visible(i)) continue;
    const float x0 = W * c.x, y0 = H * c.y, w = W * c.w;
    switch (c.kind) {
      case Rect:
        brush->SetColor(colour(c.rgba));
        rt->FillRectangle(D2D1::RectF(x0, y0, x0 + w, y0 + H * c.h), brush);
        break;
      case Text: {
        float ox, oy;
        IDWriteTextLayout* layout = textLayout(c, W, H, ox, oy, nullptr);
        if (layout && !drawTextPicture(rt, c, layout, W, H, ox, oy, region)) {
          brush->SetColor(colour(c.rgba));
          rt->DrawTextLayout(D2D1::Point2F(ox, oy), layout, brush, D2D1_DRAW_TEXT_OPTIONS_NONE);
        }
        break;
      }
      case Image: {
        ID2D1Bitmap* bmp = textureBitmap(rt, c.param);
        if (!bmp) break;
        const D2D1_SIZE_U s = bmp->GetPixelSize();
        // A height of 0 or less keeps the bitmap's proportions: 200 x 100 drawn 50 wide becomes 25
        // high.
        const float h = c.h > 0 ? H * c.h : (s.width == 0 ? 0 : (float)s.height * w / (float)s.width);
        rt->DrawBitmap(bmp, D2D1::RectF(x0, y0, x0 + w, y0 + h), (c.rgba & 0xFF) / 255.0f,
                       D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        break;
      }
      case Line:
        if (c.points.size() != 4) break;
        brush->SetColor(colour(c.rgba));
        rt->DrawLine(D2D1::Point2F(W * c.points[0], H * c.points[1]), D2D1::Point2F(W * c.points[2], H * c.points[3]),
                     brush, std::max(H * c.w, 0.5f));
        break;
      case Poly:
        brush->SetColor(colour(c.rgba));
        fillPoly(rt, c, W, H, brush);
        break;
      case MaskBegin: {
        MaskLayer m = pushMask(rt, c, W, H);
        if (m.layer) ++masked;
        // A mask that failed is stacked too, so that its MaskEnd does not pop an outer mask.
        stack.push_back(m);
        break;
      }
      case MaskEnd:
        if (!stack.empty()) {
          popMask(rt, stack.back(), masked);
          stack.pop_back();
        }
        break;
      case ImageAdd: {
        // EndDraw is not possible inside a pushed layer, so additive images are skipped while a
        // mask is in force. masked counts only layers really pushed.
        if (masked > 0 || !picture) break;
        const IntRect clip{std::max(0, (int)region.l), std::max(0, (int)region.t),
                           std::min((int)W, (int)std::ceil(region.r)), std::min((int)H, (int)std::ceil(region.b))};
        bool ended = false;
        IntRect changed;  // the pixels the run blended, in window pixels
        size_t j = i;
        // Neighbouring additive images share one EndDraw and BeginDraw pair; each further pair
        // would cost another reload.
        for (; j < list.size() && list[j].kind == ImageAdd; ++j) {
          if (!visible(j)) continue;
          Pixels p;
          if (!texturePixels(list[j].param, p)) continue;
          // The pass is ended only when a first image with pixels turns up. EndDraw brings what
          // was drawn so far into the picture, and GdiFlush completes pending GDI work before the
          // CPU touches those pixels.
          if (!ended) {
            const HRESULT hr = rt->EndDraw();
            if (FAILED(hr)) result = hr;
            GdiFlush();
            ended = true;
          }
          addBlend(picture, stride, 0, 0, clip, list[j], (int)W, (int)H, SoftPicture{p.px->data(), p.w, p.h});
          const RectF& bj = bounds[j];
          // Clamps as float before the cast, since converting an out-of-range float to int is
          // undefined. With a clip from 0 to 1920, a left edge of -3.2 floors to -4 and becomes 0.
          auto within = [](float v, int lo, int hi) { return (int)std::clamp(v, (float)lo, (float)hi); };
          changed = unite(changed, IntRect{within(std::floor(bj.l), clip.l, clip.r), within(std::floor(bj.t), clip.t, clip.b),
                                           within(std::ceil(bj.r), clip.l, clip.r), within(std::ceil(bj.b), clip.t, clip.b)});
        }
        if (ended) {
          rt->BeginDraw();
          reload(rt, picture, stride, changed, region);
          // reload leaves the identity transform behind, while later commands are in window
          // coordinates.
          rt->SetTransform(D2D1::Matrix3x2F::Translation(-region.l, -region.t));
        }
        // The loop's own ++i then lands on the first command after the run.
        i = j - 1;
        break;
      }
    }
  }
  // Closes masks that had no MaskEnd, since layers must be balanced before the caller's EndDraw.
  while (!stack.empty()) {
    popMask(rt, stack.back(), masked);
    stack.pop_back();
  }
  rt->SetTransform(D2D1::IdentityMatrix());
  release(brush);
  return result;
}
}  // namespace overlay
