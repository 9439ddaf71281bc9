// GDI text and the texture cache for the software painter.
#include "softtext.h"

#include <algorithm>

#include "fonts.h"

namespace overlay {
namespace {
int gdiPx(const DrawCommand& c, int H) { return (int)(textPx(c.h, (float)H) + 0.5f); }

// The cache key: font, px and the text.
std::wstring textKey(const DrawCommand& c, int px) {
  std::wstring k;
  k.reserve(c.text.size() + 3);
  k.push_back((wchar_t)(c.param2 & 0xFFFF));
  k.push_back((wchar_t)(px & 0xFFFF));
  k.push_back((wchar_t)((unsigned)px >> 16));
  k += c.text;
  return k;
}
}  // namespace

GdiSource::Rendered* GdiSource::find(const DrawCommand& c, int H) {
  if (!dc_) dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return nullptr;
  const int px = gdiPx(c, H);
  std::wstring key = textKey(c, px);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    order_.splice(order_.begin(), order_, it->second.use);
    return &it->second;
  }
  SelectObject(dc_, gdiFont(px, c.param2));
  SIZE s{};
  if (!GetTextExtentPoint32W(dc_, c.text.c_str(), (int)c.text.size(), &s)) return nullptr;
  evict();
  order_.push_front(key);
  Rendered& r = texts_[std::move(key)];
  r.extent = s;
  r.use = order_.begin();
  return &r;
}

// Drops the least recently used texts while too many are kept.
void GdiSource::evict() {
  while (!order_.empty() && (texts_.size() >= kMaxTexts || bytes_ > kMaxTextBytes)) {
    auto it = texts_.find(order_.back());
    bytes_ -= it->second.px.size() * 4;
    texts_.erase(it);
    order_.pop_back();
  }
}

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
  const Rendered* r = find(c, H);
  if (!r) return {};
  const SIZE s = r->extent;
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
  if (bw < 1 || bh < 1) return nullptr;
  Rendered* r = find(c, H);
  if (!r) return nullptr;
  if (r->w == bw && r->h == bh) {
    stride = bw;
    return r->px.data();
  }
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
  // Kept for the next paints of the same text, font and size.
  bytes_ -= r->px.size() * 4;
  r->px.resize((size_t)bw * bh);
  for (int y = 0; y < bh; ++y) std::copy(px_ + (size_t)y * w_, px_ + (size_t)y * w_ + bw, r->px.data() + (size_t)y * bw);
  bytes_ += r->px.size() * 4;
  r->w = bw;
  r->h = bh;
  stride = bw;
  return r->px.data();
}
}  // namespace overlay
