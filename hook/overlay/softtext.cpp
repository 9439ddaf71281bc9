// GDI text and the texture cache for the software painter.
#include "softtext.h"

#include <algorithm>

#include "fonts.h"

namespace overlay {
namespace {
int gdiPx(const DrawCommand& c, int H) { return (int)(textPx(c.h, (float)H) + 0.5f); }
}  // namespace

GdiSource::~GdiSource() {
  if (dc_) DeleteDC(dc_);
  if (bmp_) DeleteObject(bmp_);
}

bool GdiSource::texture(int id, SoftPicture& out) {
  Pixels p;
  if (!softTexture(id, p) || !p.px) return false;
  out = {p.px->data(), p.w, p.h};
  held_.push_back(std::move(p));
  return true;
}

IntRect GdiSource::textBox(const DrawCommand& c, int W, int H) {
  if (c.text.empty()) return {};
  if (!dc_) dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return {};
  SelectObject(dc_, gdiFont(gdiPx(c, H), c.param2));
  SIZE s{};
  if (!GetTextExtentPoint32W(dc_, c.text.c_str(), (int)c.text.size(), &s)) return {};
  int left = (int)(W * c.x + 0.5f) - 2;
  if (c.param == 1) left -= s.cx / 2;
  if (c.param == 2) left -= s.cx;
  const int top = (int)(H * c.y + 0.5f) - 2;
  const int bw = std::min<int>(W, s.cx + 4), bh = std::min<int>(H, s.cy + 4);
  if (bw < 1 || bh < 1) return {};
  return {left, top, left + bw, top + bh};
}

const uint32_t* GdiSource::textCoverage(const DrawCommand& c, const IntRect& box, int H, int& stride) {
  const int bw = box.r - box.l, bh = box.b - box.t;
  if (!dc_ || bw < 1 || bh < 1) return nullptr;
  if (bw > w_ || bh > h_) {
    const int nw = std::max(bw, w_), nh = std::max(bh, h_);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), nw, -nh, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b) return nullptr;
    SelectObject(dc_, b);
    if (bmp_) DeleteObject(bmp_);
    bmp_ = b;
    px_ = (uint32_t*)bits;
    w_ = nw;
    h_ = nh;
  }
  GdiFlush();
  for (int y = 0; y < bh; ++y) std::fill(px_ + (size_t)y * w_, px_ + (size_t)y * w_ + bw, 0u);
  SelectObject(dc_, gdiFont(gdiPx(c, H), c.param2));
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(255, 255, 255));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  TextOutW(dc_, 2, 2, c.text.c_str(), (int)c.text.size());
  GdiFlush();
  stride = w_;
  return px_;
}
}  // namespace overlay
