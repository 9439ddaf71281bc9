// Forwarders to the hook's plugin API.
#include "core/hookapi.h"

#include "hook/include/torvalen.h"

namespace hookapi {

namespace {
// The exports an older hook may lack, looked up in the loaded hook module
// (in-process tests built with the hook's runtime look in the program).
FARPROC runtimeExport(const char* name) {
#if defined(LUMICADE_HOOK_IN_PROGRAM)
  HMODULE hook = GetModuleHandleW(nullptr);
#else
  HMODULE hook = GetModuleHandleW(L"Torvalen.dll");
#endif
  return hook ? GetProcAddress(hook, name) : nullptr;
}
}  // namespace

void logLine(const char* text) { ::logLine(text); }
void drawRect(float x, float y, float w, float h, unsigned int rgba) { ::drawRect(x, y, w, h, rgba); }
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align) {
  ::drawText(text, x, y, size, rgba, align);
}

void scriptRegister(void* module, void (*fn)()) { ::scriptRegister(static_cast<HMODULE>(module), fn); }
void scriptUnregister(void* module) { ::scriptUnregister(static_cast<HMODULE>(module)); }
void scriptWait(unsigned int ms) { ::scriptWait(ms); }
uint32_t getGameVersion() { return ::getGameVersion(); }
uint32_t getHookVersion() { return static_cast<uint32_t>(::getHookVersion()); }
void nativeInit(uint64_t id) { ::nativeInit(id); }
void nativePush64(uint64_t value) { ::nativePush64(value); }
uint64_t* nativeCall() { return ::nativeCall(); }
bool nativeExists(uint64_t id) { return ::nativeExists(id) != 0; }

bool setPerfLog(int on) {
  auto fn = reinterpret_cast<void (*)(int)>(reinterpret_cast<void*>(runtimeExport("setPerfLog")));
  if (!fn) return false;
  fn(on);
  return true;
}

bool unloadHandlerRegister(void* module, void (*handler)()) {
  auto fn = reinterpret_cast<void (*)(HMODULE, void (*)())>(
      reinterpret_cast<void*>(runtimeExport("unloadHandlerRegister")));
  if (!fn) return false;
  fn(static_cast<HMODULE>(module), handler);
  return true;
}

}  // namespace hookapi
