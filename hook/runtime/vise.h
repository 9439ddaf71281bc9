// VISE plugin host: the host table, ticks, HUD painters, script threads, key
// and event handlers, code hooks and the log reader for plugins of that
// interface.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vise {
constexpr uint32_t kAbi = 0x00080001;  // major 1 (low 16 bits), minor 8 (high)
constexpr int kSlots = 16, kThreads = 64;

enum Status : int32_t {
  kOk = 0,
  kInvalidArg = 1,
  kAbiMismatch = 2,
  kNotSupported = 3,
  kAlreadyRegistered = 4,
  kOutOfMemory = 5,
  kNotFound = 6,
  kUnavailable = 7,
  kInternal = 8,
};
const char* statusName(int32_t status);

struct StrView {
  const char* data;
  uint64_t length;
};
static_assert(sizeof(StrView) == 16);

// One per plugin slot: size, ABI, context, then 28 entries.
struct Host {
  uint32_t size;
  uint32_t abi;
  void* context;
  void* entries[28];
};
static_assert(sizeof(Host) == 240);

struct PluginInfo {
  uint32_t size;
  uint32_t abi;
  StrView name, version, author;
};
static_assert(sizeof(PluginInfo) == 56);

struct NativeCall {
  uint32_t size;
  uint32_t argCount;
  uint32_t resultCount;
  uint32_t unused;
  uint64_t args[32];
  uint64_t results[4];
};
static_assert(sizeof(NativeCall) == 304);

struct GameInfo {
  uint32_t size;
  uint32_t build;
  uint64_t base;
  uint64_t imageSize;
  StrView buildName;
};
static_assert(sizeof(GameInfo) == 40);

struct HookRequest {
  uint32_t size;
  uint32_t reserved1;
  uint64_t offset;
  void* detour;
  void** trampoline;
  const void* expected;
  uint32_t expectedCount;
  uint32_t reserved2;
};
static_assert(sizeof(HookRequest) == 48);

struct DrawContext {
  uint32_t size;
  uint32_t unused;
  const float* target;  // width and height
  float width, height;
  void* fns[7];
};
static_assert(sizeof(DrawContext) == 80);

using TickFn = void (*)(void* user, double dtSeconds);
using HudFn = void (*)(void* user, const DrawContext* draw);
using ThreadFn = void (*)(void* user);
using KeyFn = void (*)(void* user, uint32_t vk, uint32_t isDown, uint32_t mods);
using EventFn = void (*)(void* user, StrView name, StrView payload);
using LogFn = void (*)(void* user, uint64_t sequence, int32_t level, StrView text);

// Plugin loader side: offers a loaded module; takes a module back at reload.
bool load(HMODULE module, const char* name);
void unload(HMODULE module);

// The slot's table (null for a free slot), for tests.
const Host* hostOf(HMODULE module);

// Host functions (context = the slot).
int32_t log(void* ctx, int32_t level, StrView text);
int32_t addTick(void* ctx, TickFn fn, void* user, uint64_t* handle);
int32_t removeTick(void* ctx, uint32_t id);
int32_t hasFeature(void* ctx, StrView name, int32_t* yes);
int32_t callNative(void* ctx, uint64_t nativeId, NativeCall* call);
int32_t findNative(void* ctx, StrView name, uint64_t* nativeId);
int32_t keyboardKept(void* ctx, int32_t* yes);
int32_t gameInfo(void* ctx, GameInfo* info);
int32_t subscribe(void* ctx, StrView name, EventFn fn, void* user, uint64_t* handle);
int32_t unsubscribe(void* ctx, uint32_t id);
int32_t emit(void* ctx, StrView name, StrView payload, uint32_t flags);
int32_t startThread(void* ctx, ThreadFn fn, void* user, uint64_t* handle);
int32_t stopThread(void* ctx, uint32_t id);
int32_t wait(void* ctx, double ms);
int32_t addHud(void* ctx, HudFn fn, void* user, uint64_t* handle);
int32_t removeHud(void* ctx, uint32_t id);
int32_t addKeyHandler(void* ctx, KeyFn fn, void* user, uint64_t* handle);
int32_t removeKeyHandler(void* ctx, uint32_t id);
int32_t installHook(void* ctx, const HookRequest* request, uint64_t* handle);
int32_t removeHook(void* ctx, uint32_t id);
int32_t readLog(void* ctx, uint64_t afterSequence, LogFn fn, void* user, uint64_t* lastSequence);

// The host's keyboard handler (the hook's keyboard chain calls it).
void onKey(uint32_t vk, uint16_t repeats, uint8_t scan, int32_t extended, int32_t alt, int32_t wasDown, int32_t isUp);

// Drawing (visedraw.cpp): 0xRRGGBBAA from 0..1 channels; the frame's
// context for a drawing area of width x height pixels.
uint32_t packColor(float r, float g, float b, float a);
void makeDrawContext(DrawContext& out, float width, float height);

// Counts for tests.
size_t keyHandlerCount();
size_t eventRecordCount();
size_t hookRecordCount();
}  // namespace vise
