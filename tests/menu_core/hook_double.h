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

// What the key and window exports answer: gameInView (-1 missing), the hook's
// console and reload keys (hookKeys[0] below -1: the pair is missing), whether
// setHookKey takes a key, whether requestPluginReload exists and its calls.
extern int inView;
extern int hookKeys[2];
extern bool acceptKeys;
extern bool canReload;
extern int reloads;
// Every blockGameInput call's kinds, in order.
extern std::vector<int> blocks;

}  // namespace hookdouble
