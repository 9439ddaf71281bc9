// What the software painter needs from Windows: GDI text and cached textures.
#pragma once
#include <windows.h>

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

 private:
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0;
  std::vector<Pixels> held_;
};
}  // namespace overlay
