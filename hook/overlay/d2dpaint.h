// The Direct2D painter.
#pragma once
#include <windows.h>
#include <d2d1.h>

#include <vector>

#include "bounds.h"
#include "drawlist.h"

namespace overlay {
// Bounds of commands as the Direct2D painter draws them.
struct D2DBoundsSource : BoundsSource {
  explicit D2DBoundsSource(ID2D1RenderTarget* target) : rt(target) {}
  bool textBounds(const DrawCommand& c, float W, float H, RectF& out) override;
  bool bitmapSize(int texture, float& w, float& h) override;
  ID2D1RenderTarget* rt;
};

// Paints the commands that overlap the region, between BeginDraw and EndDraw
// of a render target bound to that region of a W x H picture. Negative on
// failure.
HRESULT paintDirect2D(ID2D1RenderTarget* rt, const DrawList& list, const std::vector<RectF>& bounds, float W,
                      float H, const RectF& region, uint32_t* picture, int stride);
}  // namespace overlay
