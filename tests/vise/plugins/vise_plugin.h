// The VISE interface as a plugin sees it: the records that cross the
// boundary, laid out byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace visep {
// Mirrors the host's binary interface in plain structs and function pointers, so a plugin can be
// built without the host's own headers. The host hands a Host table to the plugin's init, and the
// plugin passes the table's ctx back as the first argument of its calls. Records carry their own
// size in the first field, and the asserts pin the layouts, so a moved or resized field stops the
// build.
struct Str {
  const char* data;
  uint64_t length;
};
// The length leaves out the terminating zero, and null becomes an empty text. The characters are
// not copied, so the source must outlive the Str.
inline Str str(const char* s) { return {s, s ? strlen(s) : 0}; }
using Status = int32_t;

struct DrawContext {
  uint32_t size;
  uint32_t unused;
  // The drawing functions take this pointer as their first argument, not the DrawContext itself.
  const float* target;
  float width, height;
  void (*fillRect)(const float*, float x, float y, float w, float h, float r, float g, float b, float a);
  void (*outlineRect)(const float*, float x, float y, float w, float h, float r, float g, float b, float a,
                      float ignored, float thickness);
  void (*line)(const float*, float x1, float y1, float x2, float y2, float r, float g, float b, float a,
               float thickness);
  void (*textScaled)(const float*, float x, float y, Str text, float scale, float r, float g, float b, float a,
                     int32_t align);
  void (*measureScaled)(const float*, Str text, float scale, float* w, float* h);
  void (*text)(const float*, float x, float y, Str text, float sizePx, float ignored, float r, float g, float b,
               float a, int32_t align);
  void (*measure)(const float*, Str text, float sizePx, float ignored, float* w, float* h);
};
static_assert(sizeof(DrawContext) == 80, "draw context");

struct NativeCall {
  uint32_t size, argCount, resultCount, unused;
  uint64_t args[32];
  uint64_t results[4];
};
// 16 bytes of header, 32 * 8 of arguments and 4 * 8 of results make 304.
static_assert(sizeof(NativeCall) == 304, "native call");

struct GameInfo {
  uint32_t size, build;
  uint64_t base, imageSize;
  Str buildName;
};
static_assert(sizeof(GameInfo) == 40, "game info");

struct HookRequest {
  uint32_t size, reserved1;
  uint64_t offset;
  void* detour;
  void** trampoline;
  const void* expected;
  uint32_t expectedCount, reserved2;
};
static_assert(sizeof(HookRequest) == 48, "hook request");

struct PluginInfo {
  uint32_t size, abi;
  Str name, version, author;
};
static_assert(sizeof(PluginInfo) == 56, "plugin info");

using TickFn = void (*)(void*, double);
using HudFn = void (*)(void*, const DrawContext*);
using ThreadFn = void (*)(void*);
using KeyFn = void (*)(void*, uint32_t, uint32_t, uint32_t);
using EventFn = void (*)(void*, Str, Str);
using LogFn = void (*)(void*, uint64_t, int32_t, Str);

// Adding calls write a 64-bit handle, while the removing calls take 32 bits, so callers pass the
// low half.
struct Host {
  uint32_t size, abi;
  void* ctx;
  Status (*log)(void*, int32_t level, Str text);
  Status (*addTick)(void*, TickFn, void*, uint64_t*);
  Status (*removeTick)(void*, uint32_t);
  Status (*hasFeature)(void*, Str, int32_t*);
  // Reserved entries are named after their byte offset and hold the later entries in place;
  // dropping one would shift all that follow.
  Status (*reserved48)();
  Status (*reserved56)();
  Status (*callNative)(void*, uint64_t, NativeCall*);
  Status (*reserved72)();
  Status (*findNative)(void*, Str, uint64_t*);
  Status (*keyboardKept)(void*, int32_t*);
  Status (*gameInfo)(void*, GameInfo*);
  Status (*subscribe)(void*, Str, EventFn, void*, uint64_t*);
  Status (*unsubscribe)(void*, uint32_t);
  Status (*emit)(void*, Str, Str, uint32_t);
  Status (*startThread)(void*, ThreadFn, void*, uint64_t*);
  Status (*stopThread)(void*, uint32_t);
  Status (*wait)(void*, double);
  Status (*addHud)(void*, HudFn, void*, uint64_t*);
  Status (*removeHud)(void*, uint32_t);
  Status (*addKeyHandler)(void*, KeyFn, void*, uint64_t*);
  Status (*removeKeyHandler)(void*, uint32_t);
  Status (*reserved184)();
  Status (*reserved192)();
  Status (*reserved200)();
  Status (*reserved208)();
  Status (*installHook)(void*, const HookRequest*, uint64_t*);
  Status (*removeHook)(void*, uint32_t);
  Status (*readLog)(void*, uint64_t, LogFn, void*, uint64_t*);
};
// 16 bytes before the first function and 28 pointers of 8 bytes make 240.
static_assert(sizeof(Host) == 240, "host table");
static_assert(offsetof(Host, callNative) == 64 && offsetof(Host, installHook) == 216 &&
                  offsetof(Host, readLog) == 232,
              "host table offsets");
}  // namespace visep
