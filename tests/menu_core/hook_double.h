// Records what the core hands to the hook, in place of Torvalen.dll (the
// script and native calls do nothing: a hook with no game).
#pragma once

#include <string>
#include <vector>

namespace hookdouble {

struct Rect {
  float x, y, w, h;
  unsigned int rgba;
};
struct Text {
  std::string text;
  float x, y, size;
  unsigned int rgba;
  int align;
};

std::vector<std::string> logLines();
std::vector<Rect> rects();
std::vector<Text> texts();
void reset();

}  // namespace hookdouble
