// Recording double of the hook seam.
#include "hook_double.h"

#include <mutex>

#include "core/hookapi.h"

namespace {
std::mutex g_lock;
std::vector<std::string> g_log;
std::vector<hookdouble::Rect> g_rects;
std::vector<hookdouble::Text> g_texts;
std::vector<hookdouble::Image> g_images;
std::vector<hookdouble::Call> g_calls;
}  // namespace

namespace hookapi {
void logLine(const char* text) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.emplace_back(text ? text : "(null)");
}
void drawRect(float x, float y, float w, float h, unsigned int rgba) {
  std::lock_guard<std::mutex> l(g_lock);
  g_rects.push_back({x, y, w, h, rgba});
  g_calls.push_back({'R', "", x, y, w, h, rgba, 0});
}
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align) {
  std::lock_guard<std::mutex> l(g_lock);
  g_texts.push_back({text ? text : "(null)", x, y, size, rgba, align});
  g_calls.push_back({'T', text ? text : "(null)", x, y, size, 0, rgba, align});
}
void drawImage(int texture, float x, float y, float w, float h, float opacity) {
  std::lock_guard<std::mutex> l(g_lock);
  g_images.push_back({texture, x, y, w, h, opacity});
  g_calls.push_back({'I', std::to_string(texture), x, y, w, h, (unsigned)(opacity * 255.0f + 0.5f), 0});
}
int createTexture(const char* path) {
  std::lock_guard<std::mutex> l(g_lock);
  hookdouble::textureLoads.emplace_back(path ? path : "");
  return hookdouble::refuseTextures ? -1 : hookdouble::nextTexture++;
}
void scriptRegister(void*, void (*)()) {}
void scriptUnregister(void*) {}
void scriptWait(unsigned int) {}
uint32_t getGameVersion() { return 0; }
uint32_t getHookVersion() { return 0; }
void nativeInit(uint64_t id) { hookdouble::lastNative = id; }
void nativePush64(uint64_t) {}
uint64_t* nativeCall() {
  static uint64_t result[16];
  for (uint64_t& v : result) v = 0;
  if (hookdouble::nativeAnswer) hookdouble::nativeAnswer(hookdouble::lastNative, result);
  return result;
}
bool nativeExists(uint64_t) { return false; }
void* getGameBase() { return nullptr; }
bool spawnPed(uint64_t, const float*, float, uint64_t* out) { out[0] = out[1] = 0; return false; }
bool spawnVehicle(uint64_t, const float*, float, uint64_t* out) { out[0] = out[1] = 0; return false; }
bool spawnObject(uint64_t, const float*, uint64_t* out) { out[0] = out[1] = 0; return false; }
bool setPerfLog(int) { return false; }
// No hook module: the saves can't be held, unless a test gives stand-ins.
namespace {
int32_t (*g_holdSaves)(uint32_t) = nullptr;
int32_t (*g_autosaveRunning)() = nullptr;
}  // namespace
int bindSaveHolding() { return g_holdSaves ? 1 : -1; }
int32_t holdGameSaves(uint32_t ms) { return g_holdSaves ? g_holdSaves(ms) : -1; }
int32_t autosaveRunning() { return g_autosaveRunning ? g_autosaveRunning() : -1; }
void setSaveCallsForTests(int32_t (*hold)(uint32_t), int32_t (*running)()) {
  g_holdSaves = hold;
  g_autosaveRunning = running;
}
bool texturePixelCalls(TextureFromPixels* create, TexturePixels* set) {
  *create = nullptr;
  *set = nullptr;
  return false;
}
int codeWrite(void*, const void*, int) { return -6; }  // a hook without the writer
float getTextWidth(const char* text, float size) {
  ++hookdouble::textWidthCalls;
  return hookdouble::textWidth ? hookdouble::textWidth(text ? text : "", size) : 0.0f;
}
bool unloadHandlerRegister(void*, void (*)()) { return false; }
void keyboardHandlerRegister(KeyHandler) {}
void keyboardHandlerUnregister(KeyHandler) {}
int gameInView() { return hookdouble::inView; }
void blockGameInput(int kinds) { hookdouble::blocks.push_back(kinds); }
bool hookKeysBound() { return hookdouble::hookKeys[0] >= -1; }
int getHookKey(int index) {
  if (!hookKeysBound()) return -1;
  return index == 0 || index == 1 ? hookdouble::hookKeys[index] : -1;
}
int setHookKey(int index, unsigned int vk) {
  if (!hookKeysBound() || index < 0 || index > 1 || !hookdouble::acceptKeys) return 0;
  hookdouble::hookKeys[index] = int(vk);
  return 1;
}
bool canRequestPluginReload() { return hookdouble::canReload; }
bool requestPluginReload() {
  if (!hookdouble::canReload) return false;
  ++hookdouble::reloads;
  return true;
}
}  // namespace hookapi

namespace hookdouble {
int inView = -1;
int hookKeys[2] = {192, 45};
bool acceptKeys = true;
bool canReload = true;
int reloads = 0;
std::vector<int> blocks;
int nextTexture = 1;
bool refuseTextures = false;
std::vector<std::string> textureLoads;
std::vector<Image> images() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_images;
}
std::vector<Call> calls() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_calls;
}
float (*textWidth)(const char* text, float size) = nullptr;
int textWidthCalls = 0;
uint64_t lastNative = 0;
void (*nativeAnswer)(uint64_t id, uint64_t* result) = nullptr;
std::vector<std::string> logLines() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_log;
}
std::vector<Rect> rects() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_rects;
}
std::vector<Text> texts() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_texts;
}
void reset() {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.clear();
  g_rects.clear();
  g_texts.clear();
  g_images.clear();
  g_calls.clear();
  textureLoads.clear();
  blocks.clear();
}
}  // namespace hookdouble
