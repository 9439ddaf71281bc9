// What the software painter needs from Windows: GDI text and cached textures.
#pragma once
#include <windows.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "softpaint.h"
#include "textures.h"

namespace overlay {
class GdiSource : public SoftSource {
 public:
  ~GdiSource();
  bool texture(int id, SoftPicture& out) override;
  IntRect textBox(const DrawCommand& c, int W, int H) override;
  const uint32_t* textCoverage(const DrawCommand& c, const IntRect& box, int H, int& stride) override;
  // Pixels held for the paint in progress (dropped by clear()).
  void clear() { held_.clear(); }
  // Texts kept rendered (tests, benchmarks).
  size_t textsKept() const { return texts_.size(); }

  // A text's extent and its rendering, kept per (text, font, px).
  static constexpr size_t kMaxTexts = 1024;
  static constexpr size_t kMaxTextBytes = 32u << 20;

 private:
  struct Rendered {
    SIZE extent{};
    int w = 0, h = 0;               // size of the rendering (0 until rendered)
    std::vector<uint32_t> px;       // white on black at (2, 2)
    std::list<std::wstring>::iterator use;
  };
  Rendered* find(const DrawCommand& c, int H);
  void evict();
  std::unordered_map<std::wstring, Rendered> texts_;
  std::list<std::wstring> order_;   // most recently used first
  size_t bytes_ = 0;

  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0;
  std::vector<Pixels> held_;
};
}  // namespace overlay
