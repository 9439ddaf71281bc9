// Records what the core hands to the hook, in place of Torvalen.dll (the
// script and native calls do nothing: a hook with no game).
#pragma once

#include <cstdint>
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

// A picture drawn, and every draw call in order (R rectangle: x y w h;
// T text: x y size in w; I picture: the texture in text, opacity x 255 in rgba).
struct Image {
  int texture;
  float x, y, w, h, opacity;
};
struct Call {
  char kind;
  std::string text;
  float x, y, w, h;
  unsigned int rgba;
  int align;
};
std::vector<Image> images();
std::vector<Call> calls();
// createTexture: handles counting up from nextTexture, or -1 for all when
// refuseTextures is set; the paths it was asked for.
extern int nextTexture;
extern bool refuseTextures;
extern std::vector<std::string> textureLoads;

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
// What a native call gives back beyond zeros: the answer fills the result of
// the native last begun (null: zeros).
extern uint64_t lastNative;
extern void (*nativeAnswer)(uint64_t id, uint64_t* result);
// The overlay's measure of a text (getTextWidth; null answers 0, as with no
// game window) and how often it was asked.
extern float (*textWidth)(const char* text, float size);
extern int textWidthCalls;

}  // namespace hookdouble
