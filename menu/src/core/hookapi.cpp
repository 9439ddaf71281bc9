// Forwarders to the hook's plugin API.
#include "core/hookapi.h"

#include "hook/include/torvalen.h"

namespace hookapi {

namespace {
// The exports an older hook may lack, looked up in the loaded hook module
// (in-process tests built with the hook's runtime look in the program).
HMODULE runtimeModule() {
#if defined(LUMICADE_HOOK_IN_PROGRAM)
  return GetModuleHandleW(nullptr);
#else
  // Only finds a module that is already loaded: it loads nothing, adds no reference, and gives
  // null otherwise.
  return GetModuleHandleW(L"Torvalen.dll");
#endif
}
FARPROC runtimeExport(const char* name) {
  HMODULE hook = runtimeModule();
  return hook ? GetProcAddress(hook, name) : nullptr;
}
}  // namespace

// The leading :: picks the hook's global function; without it each of these forwarders would call
// itself.
void logLine(const char* text) { ::logLine(text); }
void drawRect(float x, float y, float w, float h, unsigned int rgba) { ::drawRect(x, y, w, h, rgba); }
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align) {
  ::drawText(text, x, y, size, rgba, align);
}
void drawImage(int texture, float x, float y, float w, float h, float opacity) {
  ::drawImage(texture, x, y, w, h, opacity);
}
int createTexture(const char* utf8Path) { return ::createTexture(utf8Path); }

// Modules travel as void*, which keeps the Windows types out of the header.
void scriptRegister(void* module, void (*fn)()) { ::scriptRegister(static_cast<HMODULE>(module), fn); }
void scriptUnregister(void* module) { ::scriptUnregister(static_cast<HMODULE>(module)); }
void scriptWait(unsigned int ms) { ::scriptWait(ms); }
uint32_t getGameVersion() { return ::getGameVersion(); }
uint32_t getHookVersion() { return static_cast<uint32_t>(::getHookVersion()); }
void nativeInit(uint64_t id) { ::nativeInit(id); }
void nativePush64(uint64_t value) { ::nativePush64(value); }
uint64_t* nativeCall() { return ::nativeCall(); }
bool nativeExists(uint64_t id) { return ::nativeExists(id) != 0; }

void* getGameBase() { return ::getGameBase(); }

// out must have room for two words. Both are written even when nothing was made, so the return
// value decides whether they count.
bool spawnPed(uint64_t model, const float* position, float heading, uint64_t* out) {
  Entity e{};
  const bool made = ::spawnPed(model, position, heading, &e) != 0;
  out[0] = e.a;
  out[1] = e.b;
  return made;
}
bool spawnVehicle(uint64_t model, const float* position, float heading, uint64_t* out) {
  Entity e{};
  const bool made = ::spawnVehicle(model, position, heading, &e) != 0;
  out[0] = e.a;
  out[1] = e.b;
  return made;
}
bool spawnObject(uint64_t model, const float* position, uint64_t* out) {
  Entity e{};
  const bool made = ::spawnObject(model, position, &e) != 0;
  out[0] = e.a;
  out[1] = e.b;
  return made;
}

bool setPerfLog(int on) {
  // GetProcAddress gives an untyped address, so nothing checks this signature: it must match the
  // export exactly, here and in the other lookups by name.
  auto fn = reinterpret_cast<void (*)(int)>(reinterpret_cast<void*>(runtimeExport("setPerfLog")));
  if (!fn) return false;
  fn(on);
  return true;
}

namespace {
// Null until bindSaveHolding finds the export; the callers below answer -1 in that state.
int32_t (*g_holdSaves)(uint32_t) = nullptr;
int32_t (*g_autosaveRunning)() = nullptr;
}  // namespace

int bindSaveHolding() {
  if (g_holdSaves) return 1;
  // Kept apart from 0, so a caller can tell a hook that isn't loaded from one that lacks the
  // export.
  if (!runtimeModule()) return -1;
  g_holdSaves = reinterpret_cast<int32_t (*)(uint32_t)>(reinterpret_cast<void*>(runtimeExport("holdGameSaves")));
  // May be missing on its own: the result is still 1, and autosaveRunning then answers -1.
  g_autosaveRunning = reinterpret_cast<int32_t (*)()>(reinterpret_cast<void*>(runtimeExport("autosaveRunning")));
  return g_holdSaves ? 1 : 0;
}

void setSaveCallsForTests(int32_t (*hold)(uint32_t), int32_t (*running)()) {
  g_holdSaves = hold;
  g_autosaveRunning = running;
}

int32_t holdGameSaves(uint32_t ms) { return g_holdSaves ? g_holdSaves(ms) : -1; }
int32_t autosaveRunning() { return g_autosaveRunning ? g_autosaveRunning() : -1; }

bool texturePixelCalls(TextureFromPixels* create, TexturePixels* set) {
  auto c = reinterpret_cast<TextureFromPixels>(reinterpret_cast<void*>(runtimeExport("createTextureFromPixels")));
  auto p = reinterpret_cast<TexturePixels>(reinterpret_cast<void*>(runtimeExport("setTexturePixels")));
  // One function without the other counts as neither, so a caller never gets half a pair.
  if (!c || !p) c = nullptr, p = nullptr;
  *create = c;
  *set = p;
  return c != nullptr;
}

int codeWrite(void* address, const void* bytes, int length) {
  auto fn = reinterpret_cast<int (*)(void*, const void*, int)>(reinterpret_cast<void*>(runtimeExport("codeWrite")));
  // -6 lies outside the hook's own answers of -1 to -5, so a missing export can be told from a
  // refused write.
  return fn ? fn(address, bytes, length) : -6;
}

float getTextWidth(const char* text, float size) {
  auto fn = reinterpret_cast<float (*)(const char*, float)>(reinterpret_cast<void*>(runtimeExport("getTextWidth")));
  return fn ? fn(text, size) : 0.0f;
}

// True means the handler was passed on; the export itself returns nothing to check.
bool unloadHandlerRegister(void* module, void (*handler)()) {
  auto fn = reinterpret_cast<void (*)(HMODULE, void (*)())>(
      reinterpret_cast<void*>(runtimeExport("unloadHandlerRegister")));
  if (!fn) return false;
  fn(static_cast<HMODULE>(module), handler);
  return true;
}

void keyboardHandlerRegister(KeyHandler handler) { ::keyboardHandlerRegister(handler); }
void blockGameInput(int kinds) { ::blockGameInput(kinds); }
void keyboardHandlerUnregister(KeyHandler handler) { ::keyboardHandlerUnregister(handler); }

namespace {
struct KeyExports {
  int (*get)(int) = nullptr;
  int (*set)(int, unsigned int) = nullptr;
  int (*reload)() = nullptr;
  int (*inView)() = nullptr;
};
// Looked up once, on first use, and kept.
const KeyExports& keyExports() {
  // The first call fixes the answers for good, missing exports included, so the hook has to be
  // loaded before anything here asks. C++ runs this initialiser once even when threads race for
  // it.
  static const KeyExports e = [] {
    KeyExports k;
    k.get = reinterpret_cast<int (*)(int)>(reinterpret_cast<void*>(runtimeExport("getHookKey")));
    k.set = reinterpret_cast<int (*)(int, unsigned int)>(reinterpret_cast<void*>(runtimeExport("setHookKey")));
    // Clearing both lets hookKeysBound test get alone and still vouch for set.
    if (!k.get || !k.set) k.get = nullptr, k.set = nullptr;
    k.reload = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(runtimeExport("requestPluginReload")));
    k.inView = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(runtimeExport("gameInView")));
    return k;
  }();
  return e;
}
}  // namespace

int gameInView() {
  const KeyExports& e = keyExports();
  // Any nonzero answer becomes 1, which keeps -1 free to mean that the export is missing.
  return e.inView ? (e.inView() != 0) : -1;
}
bool hookKeysBound() { return keyExports().get != nullptr; }
int getHookKey(int index) { return hookKeysBound() ? keyExports().get(index) : -1; }
int setHookKey(int index, unsigned int vk) { return hookKeysBound() ? keyExports().set(index, vk) : 0; }
bool canRequestPluginReload() { return keyExports().reload != nullptr; }
bool requestPluginReload() {
  if (!keyExports().reload) return false;
  // The export's own result is dropped: true says that the request was made, not that a reload
  // follows.
  keyExports().reload();
  return true;
}

}  // namespace hookapi
