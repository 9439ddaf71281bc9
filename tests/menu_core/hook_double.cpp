// Recording double of the hook seam.
#include "hook_double.h"

#include <mutex>

#include "core/hookapi.h"

namespace {
std::mutex g_lock;
std::vector<std::string> g_log;
std::vector<hookdouble::Rect> g_rects;
std::vector<hookdouble::Text> g_texts;
}  // namespace

namespace hookapi {
void logLine(const char* text) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.emplace_back(text ? text : "(null)");
}
void drawRect(float x, float y, float w, float h, unsigned int rgba) {
  std::lock_guard<std::mutex> l(g_lock);
  g_rects.push_back({x, y, w, h, rgba});
}
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align) {
  std::lock_guard<std::mutex> l(g_lock);
  g_texts.push_back({text ? text : "(null)", x, y, size, rgba, align});
}
void scriptRegister(void*, void (*)()) {}
void scriptUnregister(void*) {}
void scriptWait(unsigned int) {}
uint32_t getGameVersion() { return 0; }
uint32_t getHookVersion() { return 0; }
void nativeInit(uint64_t) {}
void nativePush64(uint64_t) {}
uint64_t* nativeCall() {
  static uint64_t zeros[16];
  return zeros;
}
bool nativeExists(uint64_t) { return false; }
bool setPerfLog(int) { return false; }
bool unloadHandlerRegister(void*, void (*)()) { return false; }
}  // namespace hookapi

namespace hookdouble {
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
}
}  // namespace hookdouble
