// codeWrite: code written with every other thread of the process held, under
// the lock the hook's MinHook calls take too.
#include "codewrite.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "core.h"
#include "plugmem.h"
#include "threadhold.h"
#include "torvalen.h"

namespace codewrite {
static_assert(kCannotList == (int)threadhold::kCannotList && kNotAllHeld == (int)threadhold::kNotAllHeld);
namespace {
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION g_lock;
// Who holds the lock (and how deep), who let it go last, and how many wait
// for it: a writer that takes it again at once gives way to those waiting
// (the system's lock need not let them in first), for a while at most.
DWORD g_owner = 0, g_lastOwner = 0;
int g_depth = 0;
LONG g_waiting = 0;
constexpr int kGiveWayMs = 100;

BOOL CALLBACK initLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  return TRUE;
}

// The bytes in, the start last: a jump to itself first (two bytes, one
// store), then the rest, then the real first two bytes.
void put(uint8_t* address, const uint8_t* bytes, size_t length) {
  if (length < 2 || ((uintptr_t)address & 63) == 63) {
    memcpy(address, bytes, length);
    return;
  }
  uint16_t head, spin = 0xFEEB;
  memcpy(&head, bytes, 2);
  __atomic_store_n((uint16_t*)address, spin, __ATOMIC_SEQ_CST);
  memcpy(address + 2, bytes + 2, length - 2);
  __atomic_store_n((uint16_t*)address, head, __ATOMIC_SEQ_CST);
}
}  // namespace

void start() { threadhold::start(); }

void lock() {
  InitOnceExecuteOnce(&g_once, initLock, nullptr, nullptr);
  const DWORD self = GetCurrentThreadId();
  if (__atomic_load_n(&g_owner, __ATOMIC_ACQUIRE) != self) {
    for (int i = 0; i < kGiveWayMs && __atomic_load_n(&g_lastOwner, __ATOMIC_ACQUIRE) == self &&
                    __atomic_load_n(&g_waiting, __ATOMIC_ACQUIRE) > 0;
         ++i)
      Sleep(1);
    __atomic_fetch_add(&g_waiting, 1, __ATOMIC_ACQ_REL);
    EnterCriticalSection(&g_lock);
    __atomic_fetch_sub(&g_waiting, 1, __ATOMIC_ACQ_REL);
    __atomic_store_n(&g_owner, self, __ATOMIC_RELEASE);
    g_depth = 1;
    return;
  }
  EnterCriticalSection(&g_lock);
  ++g_depth;
}
void unlock() {
  if (--g_depth == 0) {
    __atomic_store_n(&g_lastOwner, GetCurrentThreadId(), __ATOMIC_RELEASE);
    __atomic_store_n(&g_owner, (DWORD)0, __ATOMIC_RELEASE);
  }
  LeaveCriticalSection(&g_lock);
}

void holdAtMostForTests(int most) { threadhold::holdAtMostForTests(most); }

namespace {
LONG g_refusals = 0;
DWORD g_refusalWait = 0;
}  // namespace
void refuseForTests(int calls, unsigned waitMs) {
  g_refusalWait = waitMs;
  __atomic_store_n(&g_refusals, calls, __ATOMIC_RELEASE);
}
bool refusedForTests() {
  LONG n = __atomic_load_n(&g_refusals, __ATOMIC_ACQUIRE);
  while (n != 0) {
    if (__atomic_compare_exchange_n(&g_refusals, &n, n < 0 ? n : n - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      if (g_refusalWait) Sleep(g_refusalWait);
      return true;
    }
  }
  return false;
}

namespace {
// Kept where the fault guard puts it back: a pass a fault unwinds through ends
// though its destructor never runs.
Pass::State* current() { return static_cast<Pass::State*>(core::passOfThread); }
LONG serials = 0;
}  // namespace

Pass::Pass(const char* what) {
  if (current()) return;
  state_ = {what, kPassMs, (unsigned)InterlockedIncrement(&serials), false};
  core::passOfThread = &state_;
  mine_ = true;
}
Pass::~Pass() {
  if (mine_) core::passOfThread = nullptr;
}
unsigned passSerial() { return current() ? current()->serial : 0; }

MH_STATUS retried(MH_STATUS (*change)(void*), void* target, unsigned ms) {
  Pass::State* pass = current();
  if (pass && pass->left == 0 && !pass->told) {
    pass->told = true;
    core::log("hooks: a thread could not be held for %u ms in %s: its later hook changes get one try each", kPassMs,
              pass->what);
  }
  const unsigned allowed = pass && pass->left < ms ? pass->left : ms;
  const ULONGLONG start = GetTickCount64(), until = start + allowed;
  bool refused = false;
  MH_STATUS st;
  for (;;) {
    st = change(target);
    if (st != MH_ERROR_MEMORY_ALLOC) break;
    refused = true;
    if (GetTickCount64() >= until) break;
    Sleep(10);  // the threads go on a moment
  }
  if (pass && refused) {
    const ULONGLONG spent = GetTickCount64() - start;
    pass->left = spent >= pass->left ? 0 : pass->left - (unsigned)spent;
  }
  return st;
}

MH_STATUS switchOn(void* target, unsigned ms) {
  const MH_STATUS st = retried(enable, target, ms);
  if (st == MH_ERROR_ENABLED) MH_QueueEnableHook(target);
  return st;
}

int write(void* address, const void* bytes, size_t length) {
  if (!address || !bytes || length == 0 || length > 64) return kRefused;
  uint8_t in[64];
  memcpy(in, bytes, length);
  // Outside the lock: the first call makes the hold's helper thread.
  threadhold::start();
  Hold hold;
  int result = threadhold::hold();
  const uintptr_t from = (uintptr_t)address, to = from + length;
  for (int i = 0; i < threadhold::heldCount() && result >= 0; ++i) {
    uintptr_t ip = 0;
    if (threadhold::where(i, &ip) && ip >= from && ip < to) result = kThreadInside;
  }
  if (result >= 0) {
    DWORD old = 0;
    if (!VirtualProtect(address, length, PAGE_EXECUTE_READWRITE, &old)) {
      result = kNotWritable;
    } else {
      put((uint8_t*)address, in, length);
      VirtualProtect(address, length, old, &old);
      FlushInstructionCache(GetCurrentProcess(), address, length);
    }
  }
  threadhold::release();
  return result;
}

namespace {
void markIn(uintptr_t value, const Span* spans, size_t count, bool* inside) {
  for (size_t i = 0; i < count; ++i)
    if (value >= spans[i].from && value < spans[i].to) inside[i] = true;
}

// Every word from sp to the end of the committed stretch it lies in (a stack
// grows down from that end).
void scanStack(uintptr_t sp, const Span* spans, size_t count, bool* inside) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery((const void*)sp, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT) return;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  if (!(mbi.Protect & kReadable) || (mbi.Protect & PAGE_GUARD)) return;
  const uintptr_t end = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
  for (uintptr_t p = sp & ~(uintptr_t)7; p + 8 <= end; p += 8) markIn(*(const uintptr_t*)p, spans, count, inside);
}
}  // namespace

void threadsIn(const Span* spans, size_t count, bool* inside, bool ownCalls) {
  for (size_t i = 0; i < count; ++i) inside[i] = false;
  if (count == 0) return;
  if (ownCalls) {
    void* calls[256];
    const USHORT n = RtlCaptureStackBackTrace(0, 256, calls, nullptr);
    for (USHORT i = 0; i < n; ++i) markIn((uintptr_t)calls[i], spans, count, inside);
  }
  threadhold::start();
  Hold hold;
  if (threadhold::hold() < 0) {
    for (size_t i = 0; i < count; ++i) inside[i] = true;
  } else {
    for (int t = 0; t < threadhold::heldCount(); ++t) {
      uintptr_t ip = 0, sp = 0;
      if (!threadhold::where(t, &ip)) continue;  // ended meanwhile
      markIn(ip, spans, count, inside);
      if (threadhold::stackAt(t, &sp)) scanStack(sp, spans, count, inside);
    }
  }
  threadhold::release();
}

}  // namespace codewrite

TORVALEN_API int codeWrite(void* address, const void* bytes, int length) {
  if (core::standingDown() || !address || !bytes || length < 1 || length > 64) return codewrite::kRefused;
  uint8_t in[64];
  plugmem::in(in, bytes, (size_t)length);
  return codewrite::write(address, in, (size_t)length);
}
