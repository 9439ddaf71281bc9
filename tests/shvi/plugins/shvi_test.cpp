// A plugin written for the ScriptHook VI interface: it gets the host table in
// shvi_plugin_load and uses nothing else of the hook.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <cwchar>

namespace {
// A ped handle as two words: spawnPed fills both, and a native that takes a ped gets them as two
// pushed arguments, a first.
struct Entity {
  uint64_t a, b;
};
using Status = int32_t;
// The host table (336 bytes): size, ABI, then the host's functions in order.
struct Host {
  // These two fields take the first 8 bytes, so the function pointers start at offset 8. The low
  // half of abi is the major version and the high half the minor: 0x000E0001 reads as 1.14.
  uint32_t size;
  uint32_t abi;
  void (*log)(const char* text);
  const char* (*gameName)();
  uint32_t (*gameVersion)();
  int32_t (*standingDown)();
  Status (*startScript)(const void* address, void (*fn)(void*), void* user);
  void (*unregisterModule)(const void* address);
  void (*wait)(uint64_t ms);
  void (*nativeInit)(uint64_t id);
  void (*nativePush)(uint64_t value);
  uint64_t* (*nativeCall)();
  void* reserved88;
  Status (*addKeyHandler)(void (*fn)(uint32_t vk, uint32_t isDown, void* user), void* user);
  Status (*addTick)(const void* address, void (*fn)(void*), void* user);
  // Reserved runs keep the later entries at their offsets: five pointers from 112 end at 152,
  // where nativeExists stands, and twelve from 160 end at 256, where blockInput stands.
  void* reserved112[5];
  int32_t (*nativeExists)(uint64_t id);
  void* reserved160[12];
  Status (*blockInput)(uint32_t kinds);
  Status (*notify)(const char* text);
  Status (*createTexture)(uint64_t ignored, const char* path, int32_t* id);
  Status (*drawImage)(int32_t texture, float x, float y, float w, float h, uint32_t rgba);
  Status (*spawnPed)(uint64_t modelKey, float x, float y, float z, float heading, uint64_t ignored, Entity* out);
  uint64_t (*gameImage)(uint64_t* size);
  uint64_t (*findPattern)(const char* pattern, int32_t* count);
  Status (*callFunction)(const void* fn, uint32_t flags, const uint64_t* args, uint32_t count, uint64_t* result);
  Status (*installHook)(const void* address, void* target, void* detour, void** trampoline);
  Status (*removeHook)(void* target);
};
static_assert(sizeof(Host) == 336, "the host table is 336 bytes");
static_assert(offsetof(Host, nativeExists) == 152 && offsetof(Host, blockInput) == 256 &&
                  offsetof(Host, removeHook) == 328,
              "host table offsets");

const Host* host = nullptr;
int ticks = 0;
int tag = 7;

// Native ids by name: 0x5649 in the top 16 bits, the name's joaat hash below.
uint32_t joaat(const char* s) {
  // Letters are lowered by hand, so a name hashes alike in either case and whatever the locale.
  uint32_t h = 0;
  for (; *s; ++s) {
    h += (uint8_t)(*s >= 'A' && *s <= 'Z' ? *s - 'A' + 'a' : *s);
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}
uint64_t byName(const char* name) { return (0x5649ull << 48) | joaat(name); }

void say(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  // Text beyond 255 characters is cut, still terminated. host must be set before the first call.
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  host->log(buf);
}

void tick(void* user) {
  ++ticks;
  if (ticks == 2) {
    // Keys the stand-in sends count from here.
    wchar_t name[64];
    swprintf(name, 64, L"Local\\TorvalenStandInInput-%lu", GetCurrentProcessId());
    // The name carries this process's id, so only its own event is signalled. If there is no such
    // event the handle is null and the step is skipped.
    HANDLE ev = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (ev) SetEvent(ev), CloseHandle(ev);
  }
  if (ticks == 5) {
    host->nativeInit(byName("get_frame_count"));
    const int frame = (int)host->nativeCall()[0];
    say("shvi-test: tick 5 of %d, frame %d", *(int*)user, frame);
  }
}

void key(uint32_t vk, uint32_t down, void* user) {
  say("shvi-test: key 0x%X %s (%d)", vk, down ? "down" : "up", *(int*)user);
}

void thread(void*) {
  host->wait(0);
  // This call is begun but never made: the nativeInit after it starts another, and r holds the
  // result of that one.
  host->nativeInit(byName("GET_ENTITY_COORDS"));
  host->nativeInit(byName("player_ped_id"));
  uint64_t* r = host->nativeCall();
  // Both words are copied out before the next native call, which may reuse the storage r points
  // to.
  const uint64_t pa = r[0], pb = r[1];
  host->nativeInit(byName("get_entity_coords"));
  host->nativePush(pa);
  host->nativePush(pb);
  host->nativePush(0);
  float p[4];
  memcpy(p, host->nativeCall(), 16);
  Entity ped{};
  const Status s = host->spawnPed(0x4444, p[0] + 2, p[1], p[2], 180.0f, 0, &ped);
  say("shvi-test: spawnPed %d %llX:%llX", s, (unsigned long long)ped.a, (unsigned long long)ped.b);
  // Expected are 1 and 0, then -1, then -4. joaat would read address 0 if it were called with no
  // arguments, so the flag has to be refused before the call.
  say("shvi-test: exists %d %d, block 4 %d, call flags 1 %d", host->nativeExists(byName("PLAYER_PED_ID")),
      host->nativeExists(byName("no_such_native")), host->blockInput(4),
      host->callFunction((const void*)&joaat, 1, nullptr, 0, nullptr));
}
}  // namespace

extern "C" __declspec(dllexport) int32_t shvi_plugin_load(const Host* h) {
  // Stored first because say() logs through it. Size and major version are checked before any
  // function of the table is called; a nonzero return refuses the load.
  host = h;
  if (h->size != 336 || (h->abi & 0xFFFF) != 1) return 2;
  say("shvi-test: loaded into %s (ABI %u.%u)", h->gameName(), h->abi & 0xFFFF, h->abi >> 16);
  HMODULE self = nullptr;
  // Finds the module from an address inside it without adding a reference, so the plugin does not
  // keep itself loaded.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)&shvi_plugin_load, &self);
  // tag is static, so the pointer stays good for callbacks that run long after this function has
  // returned.
  Status a = h->addTick(self, tick, &tag);
  Status b = h->addKeyHandler(key, &tag);
  Status c = h->startScript((const void*)&thread, thread, nullptr);
  say("shvi-test: tick %d keys %d script %d", a, b, c);
  return 0;
}

extern "C" __declspec(dllexport) void shvi_plugin_unload() {
  if (host) host->log("shvi-test: unloaded");
}
