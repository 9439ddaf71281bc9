// Writing code with every other thread held, and the one lock that every
// writer holding threads takes: codeWrite and the hook's own MinHook calls
// that enable or disable hooks. Two freezers never suspend each other.
#pragma once
#include <cstddef>
#include <cstdint>

#include <MinHook.h>

namespace codewrite {

// Starts the helper thread the holds ask through (it makes a thread: at
// start-up, outside every lock; write() calls it too, before its lock).
void start();

// The writers' lock (recursive). Taken around each MinHook call that holds
// threads, innermost: nothing else is locked while it is held.
void lock();
void unlock();
struct Hold {
  Hold() { lock(); }
  ~Hold() { unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

// Tests: true while a refusal set by refuseForTests is due (the call then
// answers as a refused hold would, after the wait).
bool refusedForTests();

// The MinHook calls that hold threads, each under the lock.
inline MH_STATUS enable(void* target) {
  Hold hold;
  return refusedForTests() ? MH_ERROR_MEMORY_ALLOC : MH_EnableHook(target);
}
inline MH_STATUS disable(void* target) {
  Hold hold;
  return refusedForTests() ? MH_ERROR_MEMORY_ALLOC : MH_DisableHook(target);
}
inline MH_STATUS applyQueued() {
  Hold hold;
  return refusedForTests() ? MH_ERROR_MEMORY_ALLOC : MH_ApplyQueued();
}
inline MH_STATUS remove(void* target) {
  Hold hold;
  return MH_RemoveHook(target);
}

// A change the hold refused (MH_ERROR_MEMORY_ALLOC: a thread did not stop in
// time, or appeared meanwhile) made again a moment later, until it goes
// through or ms have passed (no try starts after that); the last answer.
// Bounds: a change on the game thread stops the game while it is tried.
// Inside a pass the pass's time left bounds it too.
constexpr unsigned kRetryMs = 1000, kStartRetryMs = 2000;
MH_STATUS retried(MH_STATUS (*change)(void*), void* target, unsigned ms);
inline MH_STATUS applyQueuedArg(void*) { return applyQueued(); }

// Switches a hook on as retried does. A hook already on may still have a
// disable queued (an apply the hold refused): it is queued on again, so that
// the next apply, whoever makes it, leaves it on.
MH_STATUS switchOn(void* target, unsigned ms);

// One pass of hook changes on this thread (a reload, a plugin's start, a
// stand-down, a plugin switched off): its refused changes are tried again for
// kPassMs in all, however many they are; once that is spent each later change
// gets one try, and the pass says so once. A pass inside another is the outer
// one's. what names it in the log and outlives it.
constexpr unsigned kPassMs = 1000;
class Pass {
 public:
  explicit Pass(const char* what);
  ~Pass();
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;
  struct State {
    const char* what;
    unsigned left;    // ms of retries left
    unsigned serial;  // 1 and up, one per outermost pass
    bool told;
  };

 private:
  State state_{};
  bool mine_ = false;
};
// The serial of this thread's pass, 0 outside any.
unsigned passSerial();

// codeWrite's results below 0.
enum Result {
  kCannotList = -1,     // the process's threads could not be listed
  kThreadInside = -2,   // a held thread stopped inside the bytes
  kNotWritable = -3,    // the protection could not be changed
  kNotAllHeld = -4,     // a thread could not be held, did not stop in time, or appeared meanwhile: nothing written
  kRefused = -5,        // bad arguments
};

// Writes length (1 to 64) bytes at address with every other thread of the
// process held; the number of threads held, or a Result. Takes the lock.
int write(void* address, const void* bytes, size_t length);

// A stretch of memory [from, to), such as a module's image.
struct Span {
  uintptr_t from, to;
};
// With every other thread held, whether one of them is in the code of each
// span: stopped inside it, or with an address inside it on its stack (a call
// it has not returned from). With ownCalls, the calling thread counts too
// when a call it has not returned from is in a span (its return addresses,
// as the unwinder finds them). inside[i] answers for spans[i]; a refused hold
// answers true for each. Takes the lock.
void threadsIn(const Span* spans, size_t count, bool* inside, bool ownCalls = false);

// Tests: the thread listing stops holding after this many threads (0: no
// limit but the table's), so a test can make a thread that is never held.
void holdAtMostForTests(int most);
// Tests: the next calls of enable, disable and applyQueued (-1: every one
// until set again) change nothing and answer MH_ERROR_MEMORY_ALLOC, each
// after waitMs, as a hold that a thread refused does, whichever engine is
// linked.
void refuseForTests(int calls, unsigned waitMs = 0);

}  // namespace codewrite
