// Native handler stubs: the hook between the game's scripts and the game's
// handlers of natives, its plugin watchers, held saves and native tracing.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "natives.h"
#include "torvalen.h"

// One per hooked native; made on first use and kept until the process ends.
struct NativeHook {
  uint64_t id = 0;
  const NativeInfo* info = nullptr;
  NativeHandler trampoline = nullptr;  // the game's own handler
  void* target = nullptr;              // the game's handler address
  std::atomic<uint8_t> traced{0};      // traced, counted or searched
  std::atomic<int64_t> calls{0};
  std::atomic<int32_t> logged{0};
  std::atomic<NativeWatcher> watchers[4] = {};
  std::atomic<int32_t> watcherCount{0};
  std::mutex lock;  // guards seen
  std::unordered_set<uint64_t> seen;
};

namespace nativehooks {
constexpr size_t kBlockSize = 0x40000;
constexpr size_t kStubSize = 32;
constexpr size_t kMaxStubs = kBlockSize / kStubSize;  // 8192
constexpr int kSlots = 4;
constexpr int kMaxArgs = 32;

// ---- stubs and watchers (nativehooks.cpp) ----
// The native's record, made on first use; null when it cannot be hooked.
// Game thread during the tick.
NativeHook* hookFor(uint64_t id);
// Behind every stub, on whatever thread the game called the native from.
uint64_t onCall(NativeCallContext* ctx, NativeHook* rec);
void dispatch(NativeCallContext* ctx, NativeHook* rec);
bool callWatcher(NativeWatcher fn, uint64_t id, const uint64_t* args, int32_t count, uint64_t* results);
// Plugin reload: empties every watcher slot and waits for running watchers.
void dropWatchers();
// A switched-off plugin: empties the slots of watchers whose code lies in
// [start, end). Game thread.
void removeWatchersIn(uintptr_t start, uintptr_t end);
// Every record made so far (game thread during the tick).
const std::vector<NativeHook*>& records();
size_t stubsMade();
int32_t watchersInFlight();
// Per frame: held saves, then the end of a native count.
void tick();

// ---- native tracing (nativetrace.cpp) ----
bool findRunning();
bool countRunning();
void findCheck(NativeHook* rec, const uint64_t* args, int32_t count, const uint64_t* results);
void logDistinctCall(NativeHook* rec, const uint64_t* args, int32_t count, const uint64_t* results);
void traceTick();
}  // namespace nativehooks

namespace saves {
constexpr uint64_t kSaveNative = 0x25B9A814D864F969ull;      // _QUEUE_SAVEGAME_OPERATION
constexpr uint64_t kAutosaveNative = 0xC558FB942845F764ull;  // the free-roam autosave
constexpr uint64_t kRefusalLimitMs = 10000;

// The hold test of a call (any game thread): true when the call was held
// and answered.
bool holds(NativeCallContext* ctx, NativeHook* rec);
// Whether rec is one of the two held-save records (their hooks stay on).
bool isSaveRecord(const NativeHook* rec);
// Per frame: hands waiting requests to the game after the hold ended.
void tick();
uint32_t heldBits();
// Tests: the millisecond clock (GetTickCount64 when null).
void setClock(uint64_t (*now)());
}  // namespace saves
