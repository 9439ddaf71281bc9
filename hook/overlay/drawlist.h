// Draw commands and the two frame lists (free of Windows).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace overlay {
enum DrawKind : uint32_t {
  Rect = 0,
  Text = 1,
  Image = 2,
  Poly = 3,
  Line = 4,
  MaskBegin = 5,
  MaskEnd = 6,
  ImageAdd = 7,
};

struct DrawCommand {
  uint32_t kind = Rect;
  float x = 0, y = 0, w = 0, h = 0;  // window fractions
  uint32_t rgba = 0;                 // 0xRRGGBBAA; Image: opacity 0..255
  int32_t param = 0;                 // Text: alignment; Image*: texture; MaskBegin: width
  std::wstring text;                 // Text only
  int32_t param2 = 0;                // Text: font; MaskBegin: height
  std::vector<float> points;         // Poly: x, y pairs; Line: x1, y1, x2, y2
  std::vector<uint8_t> mask;         // MaskBegin: width x height alpha bytes
};
using DrawList = std::vector<DrawCommand>;

// Field by field; floats by value, so a NaN is never equal.
bool commandsEqual(const DrawCommand& a, const DrawCommand& b);
bool listsEqual(const DrawList& a, const DrawList& b);

// Appends to the frame list (frame-list mutex for the append alone). Any thread.
// A list already holding kMaxFrameCommands takes no more (a thread drawing
// while no frame empties the list).
constexpr size_t kMaxFrameCommands = 65536;
void pushCommand(DrawCommand&& c);
// Appends a command over the box x, y, w, h (Rect, Image, ImageAdd).
void pushBox(uint32_t kind, float x, float y, float w, float h, uint32_t rgba, int32_t param = 0);
// Empties the frame list (start of a game frame).
void beginFrame();
// Hands the frame list to the painter unless it equals the shown list.
void submitFrame();
// New pixels in a picture the shown list may hold: the painter takes the
// shown list again, even when no frame changes it, and is woken. Any thread.
void showAgain();
// Painter side: when a new list was handed over, copies it into out and
// returns true (the new-list flag is cleared).
bool takeShown(DrawList& out);
// Called by submitFrame after a hand-over (the painter's wake event).
void setWake(void (*fn)());
// Number of commands in the frame list (tests, benchmarks).
size_t frameCount();
}  // namespace overlay
