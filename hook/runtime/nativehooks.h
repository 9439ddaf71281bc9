// Native handler stubs: the hook between the game's scripts and the game's
// handlers of natives, its plugin watchers, held saves and native tracing.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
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
// Applies the queued changes after `queued` disables, a refused hold tried
// again within the bound; when it stays refused the disables stay queued for
// the next apply, and that is told. Game thread.
void applyOff(int queued);
// Every record made so far (game thread during the tick).
const std::vector<NativeHook*>& records();
size_t stubsMade();
int32_t watchersInFlight();
// Per frame: held saves, then the end of a native count.
void tick();

// ---- native tracing (nativetrace.cpp) ----
constexpr int32_t kMaxTraced = 1000, kDistinctLines = 40, kFindLines = 6000;
// The console's trace commands (game script thread); each returns its answer.
std::string traceStart(const std::string& word);
std::string traceCount(int32_t seconds);
std::string traceFind(const std::vector<std::string>& words);
std::string traceStop();
std::string traceStatus();
bool findRunning();
bool countRunning();
// From the stub handler, after the game's handler ran (any game thread).
void findCheck(NativeHook* rec, const uint64_t* args, int32_t count, const uint64_t* results);
void logDistinctCall(NativeHook* rec, const uint64_t* args, int32_t count, const uint64_t* results);
// Per frame: ends a count whose time is up.
void traceTick();
// One time-stamped line into TorvTrace.log (any thread).
void traceLine(const std::string& text);
// Guarded reads of game memory; false outside the user range or on a fault.
bool readWords(uint64_t address, uint64_t out[4]);
bool readU32(uint64_t address, uint32_t* out);
// The task type a task object's first word leads to, or 0.
uint64_t taskType(uint64_t word);
// The game script thread making the call (GET_ID_OF_THIS_THREAD), -1 unbound.
int32_t scriptThreadId();
std::string countReport();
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
// Tests: nothing set up (the hooks made stay in the game).
void resetSetUpForTests();
}  // namespace saves
