// ScriptHook VI plugin host: the host table, ticks, script threads, key
// handlers and code hooks for plugins of that interface.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace shvi {
constexpr uint32_t kAbi = 0x000E0001;  // major 1 (low 16 bits), minor 14 (high)
constexpr int kDone = 0, kBadArgument = -1, kNotInFiber = -2, kNotSupported = -4, kFailed = -6;
constexpr int kTickSlots = 16, kThreads = 64;
constexpr uint16_t kNameKeyTag = 0x5649;

// The table handed to every plugin: size, ABI, then 41 entries.
struct Host {
  uint32_t size;
  uint32_t abi;
  void* entries[41];
};
static_assert(sizeof(Host) == 336);

bool load(HMODULE module, const char* name);
void unload(HMODULE module);
void dropModule(HMODULE module);
// Ends the tick and thread scripts the host registered for the module.
void stopScripts(HMODULE module);
const Host* host();

// Name keys: the top 16 bits 0x5649, the low 32 the joaat hash of the name.
uint32_t joaat(const char* name);
uint64_t nativeId(uint64_t id);

// The table's own entries.
int startScript(const void* address, void (*fn)(void*), void* user);
void unregisterModule(const void* address);
int addTick(const void* address, void (*fn)(void*), void* user);
int addKeyHandler(void (*fn)(uint32_t, uint32_t, void*), void* user);
void onKey(uint32_t vk, uint16_t repeats, uint8_t scan, int32_t extended, int32_t alt, int32_t wasDown, int32_t isUp);
int callFunction(const void* fn, uint32_t flags, const uint64_t* args, uint32_t count, uint64_t* result);
int installHook(const void* address, void* target, void* detour, void** trampoline);
// Removes the hook on target that the module of caller installed.
int removeHook(void* target, const void* caller);

// The module that holds the address (no reference taken), or null.
HMODULE moduleOf(const void* address);
// Counts for tests.
size_t tickCount();
size_t keyHandlerCount();
}  // namespace shvi
