/*
 * Offers each script call to up to four registered handlers in slot order until one claims it.
 * install puts tgScriptCall into the engine's function table, add fills the slots, and the
 * handler's answer decides whether the thread's call state becomes 2. A call nobody claims is
 * counted and still marked as returned.
 */
#include "testgame/scriptcall.h"

#include <atomic>
#include <cstring>

#include "testgame/scriptmachine_layout.h"

extern "C" void* tgEngineStory[];
extern "C" void tgScriptCall(uint64_t thread, const uint8_t* target, uint32_t count, const uint64_t* args,
                             uint64_t* results, uint32_t resultCount);

namespace scriptcall {
namespace {
constexpr int kMaxPieces = 4;
std::atomic<Functions> pieces[kMaxPieces];
std::atomic<uint64_t> unknown{0};
}  // namespace

void add(Functions functions) {
  for (auto& slot : pieces) {
    Functions none = nullptr;
    // A handler already present ends the search, so adding it twice uses one slot; the
    // compare-exchange keeps two concurrent adds from overwriting each other.
    if (slot.load() == functions || slot.compare_exchange_strong(none, functions)) return;
  }
}

void install() { tgEngineStory[3] = (void*)&tgScriptCall; }
uint64_t unknownCalls() { return unknown.load(); }
}  // namespace scriptcall

// A function that returns leaves 2 in the thread's call state.
extern "C" void tgScriptCall(uint64_t thread, const uint8_t* target, uint32_t count, const uint64_t* args,
                             uint64_t* results, uint32_t resultCount) {
  uint32_t function;
  uint64_t program;
  memcpy(&function, target, 4);
  memcpy(&program, target + 8, 8);
  uint8_t* state = (uint8_t*)(uintptr_t)(thread + smlayout::kThreadCallState);
  for (auto& slot : scriptcall::pieces) {
    const scriptcall::Functions fn = slot.load();
    const int taken = fn ? fn(thread, function, program, count, args, results, resultCount) : 0;
    if (taken == 2) return;
    if (taken == 1) {
      *state = 2;
      return;
    }
  }
  scriptcall::unknown.fetch_add(1);
  *state = 2;
}
