// Text pictures (Direct2D painter): each text's coverage as DirectWrite
// rendered it, kept as an A8 bitmap and drawn in the command's colour and
// opacity, so that an unchanged text costs no new glyph rendering.
#pragma once
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstddef>
#include <cstdint>

#include "bounds.h"
#include "drawlist.h"

namespace overlay {
// Bounds of the kept pictures, as the software painter's rendered texts.
constexpr size_t kMaxTextPictures = 1024;
constexpr size_t kMaxTextPictureBytes = 32u << 20;
// A picture not drawn in this many paints is dropped after a paint.
constexpr uint64_t kTextPictureKeepPaints = 600;

// Draws a text command whose layout (origin ox, oy in window pixels) is
// given, between BeginDraw and EndDraw of a target whose world transform is
// the translation by (-region.l, -region.t); renders and keeps its picture
// on a miss. False when the text cannot be drawn from a picture (the caller
// draws the layout itself).
bool drawTextPicture(ID2D1RenderTarget* rt, const DrawCommand& c, IDWriteTextLayout* layout, float W, float H,
                     float ox, float oy, const RectF& region);
// After a paint: drops the pictures not drawn for kTextPictureKeepPaints
// paints, and the oldest while the bounds are exceeded.
void trimTextPictures();
// Releases every picture and the brushes made for them.
void dropTextPictures();
// Off: texts are drawn from their layouts, as before there were pictures
// (benchmarks, tests); the kept ones stay for when it is on again.
void setTextPictures(bool on);
bool textPicturesOn();

struct TextPictureStats {
  size_t kept = 0;   // pictures kept
  size_t bytes = 0;  // their coverage bytes
  uint64_t hits = 0, misses = 0;  // draws from a kept picture, renderings (since start)
};
// Any thread.
TextPictureStats textPictureStats();
}  // namespace overlay
