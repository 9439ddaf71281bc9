// ScriptHook VI plugin host: the host table and the plugins' load and unload.
#include "shvi.h"

#include <climits>
#include <algorithm>
#include <mutex>
#include <vector>

#include "core.h"
#include "scripts.h"
#include "torvalen.h"

namespace shvi {
namespace {
using LoadFn = int32_t (*)(const Host*);
using UnloadFn = void (*)();

// One table serves the plugins of this host; callLoad passes its address, which they may keep, so
// it has to outlive them and is not rebuilt.
Host table;
std::once_flag tableOnce;
// Modules whose shvi_plugin_load succeeded: only they are unloaded at a reload.
std::mutex loadedMutex;
std::vector<HMODULE> loaded;

void hostLog(const char* text) { core::log("[ScriptHook VI] %s", text ? text : ""); }
const char* hostGameName() { return "Grand Theft Auto VI"; }
uint32_t hostGameVersion() { return getGameVersion(); }
int32_t hostStandingDown() { return core::standingDown() ? 1 : 0; }
// Capped because the cast alone would wrap: a wait of 0x100000000 ms would become 0.
void hostWait(uint64_t ms) { scriptWait(ms > UINT_MAX ? UINT_MAX : (unsigned)ms); }
void hostNativeInit(uint64_t id) { nativeInit(nativeId(id)); }
void hostNativePush(uint64_t value) { nativePush64(value); }
uint64_t* hostNativeCall() { return nativeCall(); }
int64_t returnsZero() { return 0; }
int64_t notSupported() { return kNotSupported; }
int32_t hostNativeExists(uint64_t id) { return nativeExists(nativeId(id)) ? 1 : 0; }

int32_t hostBlockInput(uint32_t kinds) {
  if (kinds > 3) return kBadArgument;
  blockGameInput((int)kinds);
  return kDone;
}

int32_t hostNotify(const char* text) {
  if (!text) return kBadArgument;
  showNotification(text);
  return kDone;
}

int32_t hostCreateTexture(uint64_t, const char* path, int32_t* id) {
  if (!path || !id) return kBadArgument;
  const int t = createTexture(path);
  if (t < 0) return kFailed;
  *id = t;
  return kDone;
}

int32_t hostDrawImage(int32_t texture, float x, float y, float w, float h, uint32_t rgba) {
  // Only the low byte of rgba is used, scaled to 0 to 1: 0x80 gives 128 / 255, about 0.5. The
  // other three bytes are ignored.
  drawImage(texture, x, y, w, h, (float)(rgba & 0xFF) / 255.0f);
  return kDone;
}

int32_t hostSpawnPed(uint64_t modelKey, float x, float y, float z, float heading, uint64_t, Entity* out) {
  if (!out) return kBadArgument;
  // A plugin callback has a context but no fiber, so it is turned away here as well as code
  // outside scripts.
  if (!scripts::inScriptFiber()) return kNotInFiber;
  const float position[4] = {x, y, z, 0.0f};
  // Filled apart from the caller's record, which stays untouched if spawnPed fails.
  Entity made{0, 0};
  if (!spawnPed(modelKey, position, heading, &made)) return kFailed;
  *out = made;
  return kDone;
}

uint64_t hostGameImage(uint64_t* size) { return (uint64_t)(uintptr_t)getGameImage(size); }

uint64_t hostFindPattern(const char* pattern, int32_t* count) {
  int n = 0;
  // patternFind gets a local counter, so the plugin may pass null for count.
  void* at = patternFind(pattern, &n);
  if (count) *count = n;
  return (uint64_t)(uintptr_t)at;
}

int32_t hostStartScript(const void* address, void (*fn)(void*), void* user) { return startScript(address, fn, user); }
void hostUnregisterModule(const void* address) { unregisterModule(address); }
int32_t hostAddKeyHandler(void (*fn)(uint32_t, uint32_t, void*), void* user) { return addKeyHandler(fn, user); }
int32_t hostAddTick(const void* address, void (*fn)(void*), void* user) { return addTick(address, fn, user); }
int32_t hostCallFunction(const void* fn, uint32_t flags, const uint64_t* args, uint32_t count, uint64_t* result) {
  return callFunction(fn, flags, args, count, result);
}
int32_t hostInstallHook(const void* address, void* target, void* detour, void** trampoline) {
  return installHook(address, target, detour, trampoline);
}
// Must not be inlined: the return address has to be the one in the plugin's code, because
// removeHook uses it to tell which module is asking.
__attribute__((noinline)) int32_t hostRemoveHook(void* target) {
  return removeHook(target, __builtin_return_address(0));
}

void build() {
  table.size = sizeof(Host);
  table.abi = kAbi;
  void** e = table.entries;
  // Fills the whole table first, so that calling an entry not set below returns kNotSupported and
  // does not jump through null. Offset 112 is one of these.
  for (int i = 0; i < 41; ++i) e[i] = (void*)&notSupported;
  // Offsets count from the start of Host, whose two leading fields take 8 bytes: offset 40 becomes
  // entry (40 - 8) / 8 = 4, and 328 the last one, 40.
  auto at = [&](int offset, void* fn) { e[(offset - 8) / 8] = fn; };
  at(8, (void*)&hostLog);
  at(16, (void*)&hostGameName);
  at(24, (void*)&hostGameVersion);
  at(32, (void*)&hostStandingDown);
  at(40, (void*)&hostStartScript);
  at(48, (void*)&hostUnregisterModule);
  at(56, (void*)&hostWait);
  at(64, (void*)&hostNativeInit);
  at(72, (void*)&hostNativePush);
  at(80, (void*)&hostNativeCall);
  at(88, (void*)&returnsZero);
  at(96, (void*)&hostAddKeyHandler);
  at(104, (void*)&hostAddTick);
  at(120, (void*)&returnsZero);
  at(128, (void*)&returnsZero);
  at(152, (void*)&hostNativeExists);
  at(256, (void*)&hostBlockInput);
  at(264, (void*)&hostNotify);
  at(272, (void*)&hostCreateTexture);
  at(280, (void*)&hostDrawImage);
  at(288, (void*)&hostSpawnPed);
  at(296, (void*)&hostGameImage);
  at(304, (void*)&hostFindPattern);
  at(312, (void*)&hostCallFunction);
  at(320, (void*)&hostInstallHook);
  at(328, (void*)&hostRemoveHook);
}

struct LoadCall {
  LoadFn fn;
  int32_t status;
};
void callLoad(void* p) {
  LoadCall* c = (LoadCall*)p;
  c->status = c->fn(&table);
}
void callUnload(void* p) { ((UnloadFn)p)(); }

// The export is optional, and a fault in it is logged but does not stop the caller's own clean-up.
void runUnload(HMODULE module) {
  auto fn = (UnloadFn)(void*)GetProcAddress(module, "shvi_plugin_unload");
  if (!fn) return;
  if (core::callGuarded(callUnload, (void*)fn))
    core::log("ScriptHook VI plugin of module %p: shvi_plugin_unload faulted", (void*)module);
}
}  // namespace

const Host* host() {
  std::call_once(tableOnce, build);
  return &table;
}

bool load(HMODULE module, const char* name) {
  auto fn = (LoadFn)(void*)GetProcAddress(module, "shvi_plugin_load");
  if (!fn) return false;
  // Builds the table if this is the first plugin; callLoad hands it out without checking.
  host();
  LoadCall c{fn, 0};
  if (uint32_t code = core::callGuarded(callLoad, &c)) {
    // A fault can leave status at 0, which would pass for success below.
    c.status = kFailed;
    core::log("ScriptHook VI plugin %s: shvi_plugin_load faulted (0x%08lX)", name, (unsigned long)code);
  }
  if (c.status == 0) {
    {
      std::lock_guard<std::mutex> g(loadedMutex);
      loaded.push_back(module);
    }
    core::log("ScriptHook VI plugin %s: loaded on Torvalen's ScriptHook VI host (ABI %d.%d)", name, 1, 14);
    return true;
  }
  core::log("ScriptHook VI plugin %s: shvi_plugin_load returned %d", name, c.status);
  // The order matters: the unload export runs while the module's entries still exist, and
  // stopScripts finds its thunks through the slots that dropModule empties.
  runUnload(module);
  // It stays loaded as a plain plugin: only the scripts this host made for it end.
  stopScripts(module);
  dropModule(module);
  return false;
}

void unload(HMODULE module) {
  if (!GetProcAddress(module, "shvi_plugin_load")) return;
  {
    std::lock_guard<std::mutex> g(loadedMutex);
    auto it = std::find(loaded.begin(), loaded.end(), module);
    if (it == loaded.end()) return;  // its load failed: unloaded then already
    // Taken off the list before the export runs, so a second call for the module returns above and
    // does not unload it twice.
    loaded.erase(it);
  }
  runUnload(module);
  dropModule(module);
}
}  // namespace shvi
