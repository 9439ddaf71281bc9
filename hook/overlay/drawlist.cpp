// The frame list, the shown list and their hand-over.
#include "drawlist.h"

#include <mutex>

namespace overlay {
namespace {
// Collects commands in frameList and hands them to the painter through shownList. A frame runs
// beginFrame, pushes, submitFrame; the painter then calls takeShown, which succeeds once per
// raised newList flag.
std::mutex frameMutex;  // taken after shownMutex
std::mutex shownMutex;
DrawList frameList;
DrawList shownList;
bool newList = false;
void (*wakeFn)() = nullptr;
}  // namespace

bool commandsEqual(const DrawCommand& a, const DrawCommand& b) {
  // Written as !(a == b) so that a NaN counts as a difference; a list holding one is handed over
  // at each submitFrame.
  if (a.kind != b.kind || !(a.x == b.x) || !(a.y == b.y) || !(a.w == b.w) || !(a.h == b.h) ||
      a.rgba != b.rgba || a.param != b.param || a.param2 != b.param2 || a.text != b.text ||
      a.points.size() != b.points.size() || a.mask != b.mask)
    return false;
  for (size_t i = 0; i < a.points.size(); ++i)
    if (!(a.points[i] == b.points[i])) return false;
  return true;
}

bool listsEqual(const DrawList& a, const DrawList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!commandsEqual(a[i], b[i])) return false;
  return true;
}

void pushCommand(DrawCommand&& c) {
  std::lock_guard<std::mutex> lock(frameMutex);
  if (frameList.size() < kMaxFrameCommands) frameList.push_back(std::move(c));
}

void pushBox(uint32_t kind, float x, float y, float w, float h, uint32_t rgba, int32_t param) {
  DrawCommand c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.rgba = rgba;
  c.param = param;
  pushCommand(std::move(c));
}

void beginFrame() {
  std::lock_guard<std::mutex> lock(frameMutex);
  frameList.clear();  // keeps its capacity for the next frame
}

void submitFrame() {
  bool wake = false;
  {
    std::lock_guard<std::mutex> shown(shownMutex);
    std::lock_guard<std::mutex> frame(frameMutex);
    if (!listsEqual(frameList, shownList)) {
      // The swap leaves the former shown list in frameList, so beginFrame must empty it before new
      // commands are pushed.
      frameList.swap(shownList);
      newList = true;
      wake = true;
    }
  }
  // Called after both locks are released, so the callback may itself use the lists without a
  // deadlock.
  if (wake && wakeFn) wakeFn();
}

void showAgain() {
  {
    std::lock_guard<std::mutex> lock(shownMutex);
    newList = true;
  }
  if (wakeFn) wakeFn();
}

bool takeShown(DrawList& out) {
  std::lock_guard<std::mutex> lock(shownMutex);
  if (!newList) return false;
  newList = false;
  // A copy, because submitFrame still compares the next frame with shownList.
  out = shownList;
  return true;
}

void setWake(void (*fn)()) { wakeFn = fn; }

size_t frameCount() {
  std::lock_guard<std::mutex> lock(frameMutex);
  return frameList.size();
}
}  // namespace overlay
