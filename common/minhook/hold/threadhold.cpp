// Every other thread held, or none: walked with NtGetNextThread (a call into
// the system that allocates nothing in the process), each one's stop
// learned by a helper thread within a bound, then walked again.
#include "threadhold.h"

#include <windows.h>

#include <cstring>

extern "C" LONG NTAPI NtGetNextThread(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes,
                                      ULONG flags, HANDLE* next);

namespace threadhold {
namespace {
constexpr int kMostHeld = 4096;
constexpr int kMostWalked = 2 * kMostHeld + 64;
constexpr LONG kNoMoreEntries = (LONG)0x8000001A;
constexpr ACCESS_MASK kAccess =
    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_INFORMATION | SYNCHRONIZE;
// How long the asker may go without an answer, in each try of a hold: a held
// thread answers within a fraction of a millisecond once it has stopped, but
// under Wine one that is ending may not stop until a thread held meanwhile
// goes on; later tries wait longer, for a loaded machine. And how long a hold
// waits for an asker still busy with a thread of an earlier try.
constexpr DWORD kAnswerWaits[] = {2, 5, 10, 25, 50, 100, 250};
constexpr DWORD kBusyWait = 1000;
// How long start() waits for the asker it made to run.
constexpr DWORD kStartWait = 2000;

SRWLOCK g_lock = SRWLOCK_INIT;
// Under g_lock. Every handle the walks gave (closed once the threads run
// again: a walk goes on from the last one), and the held threads. The handles
// of a try whose asking was cancelled stay open until the asker has answered:
// it may be about to ask through one of them.
HANDLE g_walked[kMostWalked];
int g_walkedCount = 0;
HANDLE g_unanswered[kMostWalked];
int g_unansweredCount = 0;
HANDLE g_held[kMostHeld];
DWORD g_ids[kMostHeld];
bool g_ended[kMostHeld];
int g_heldCount = 0;
int g_most = 0;

// GetThreadContext waits until a thread has stopped for real, and under Wine
// one that has not started yet (held before it first ran) never does: the
// asker asks for every held thread in turn, and the hold gives up when no
// answer came for kAnswerWait. What it answers, for the first g_asking held
// threads: whether the context came, and the instruction pointer.
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
HANDLE g_ask = nullptr, g_answered = nullptr;
DWORD g_askerId = 0;
bool g_askerBusy = true;  // until it has answered that it runs
int g_asking = 0;
LONG g_answers = 0, g_cancel = 0;
bool g_ok[kMostHeld];
uintptr_t g_ip[kMostHeld], g_sp[kMostHeld];
// Tests: a pause before the next ask of the second held thread, and the asks
// made through a handle that was no longer open.
LONG g_pauseForTests = 0, g_closedAsks = 0;

DWORD WINAPI askerMain(void*) {
  SetEvent(g_answered);
  for (;;) {
    WaitForSingleObject(g_ask, INFINITE);
    const int n = g_asking;
    for (int i = 0; i < n && !__atomic_load_n(&g_cancel, __ATOMIC_ACQUIRE); ++i) {
      if (i == 1 && g_pauseForTests) Sleep((DWORD)InterlockedExchange(&g_pauseForTests, 0));
      CONTEXT c;
      memset(&c, 0, sizeof c);
      c.ContextFlags = CONTEXT_CONTROL;
      g_ok[i] = GetThreadContext(g_held[i], &c) != FALSE;
      if (!g_ok[i] && GetLastError() == ERROR_INVALID_HANDLE) InterlockedIncrement(&g_closedAsks);
      g_ip[i] = (uintptr_t)c.Rip;
      g_sp[i] = (uintptr_t)c.Rsp;
      __atomic_store_n(&g_answers, i + 1, __ATOMIC_RELEASE);
    }
    SetEvent(g_answered);
  }
}

BOOL CALLBACK makeAsker(PINIT_ONCE, PVOID, PVOID*) {
  g_ask = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (g_ask && g_answered) {
    DWORD id = 0;
    const HANDLE t = CreateThread(nullptr, 65536, askerMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (t) {
      g_askerId = id;
      CloseHandle(t);
      // Until it runs no hold can go through, and a new thread begins only
      // once no module's DllMain runs: one made just before a plugin loads
      // would make that plugin's hold wait. Every later caller of start()
      // waits here too, so the flag is not read meanwhile.
      if (WaitForSingleObject(g_answered, kStartWait) == WAIT_OBJECT_0) g_askerBusy = false;
    }
  }
  return TRUE;
}

void closeUnanswered() {
  for (int i = 0; i < g_unansweredCount; ++i) CloseHandle(g_unanswered[i]);
  g_unansweredCount = 0;
}

// Before anything is held: the asker runs and is idle.
bool askerReady() {
  if (!g_askerId) return false;
  if (g_askerBusy) {
    if (WaitForSingleObject(g_answered, kBusyWait) != WAIT_OBJECT_0) return false;
    g_askerBusy = false;
    closeUnanswered();
  }
  return true;
}

// Every held thread's stop, or false when the asker gave no answer for wait.
bool askAll(DWORD wait) {
  if (g_heldCount == 0) return true;
  g_asking = g_heldCount;
  __atomic_store_n(&g_answers, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&g_cancel, 0, __ATOMIC_RELEASE);
  SetEvent(g_ask);
  LONG seen = 0;
  for (;;) {
    if (WaitForSingleObject(g_answered, wait) == WAIT_OBJECT_0) return true;
    const LONG now = __atomic_load_n(&g_answers, __ATOMIC_ACQUIRE);
    if (now == seen) break;
    seen = now;
  }
  __atomic_store_n(&g_cancel, 1, __ATOMIC_RELEASE);
  g_askerBusy = true;  // it answers once the threads run again
  return false;
}

// Signalled once it has ended: its exit code may be any value, 259 too.
bool ended(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

bool isHeld(DWORD id) {
  for (int i = 0; i < g_heldCount; ++i)
    if (g_ids[i] == id) return true;
  return false;
}

// Walks the process's threads but this one and the asker: holding each
// (holding), or checking that each is held or has ended.
int walk(bool holding, DWORD self) {
  HANDLE last = nullptr;
  for (;;) {
    if (g_walkedCount >= kMostWalked) return kNotAllHeld;
    HANDLE h = nullptr;
    const LONG st = NtGetNextThread(GetCurrentProcess(), last, kAccess, 0, 0, &h);
    if (st == kNoMoreEntries) return 0;
    if (st < 0 || !h) return kCannotList;
    g_walked[g_walkedCount++] = h;
    last = h;
    const DWORD id = GetThreadId(h);
    if (id == self || (id && id == g_askerId)) continue;
    if (!holding) {
      if ((id && isHeld(id)) || ended(h)) continue;
      return kNotAllHeld;
    }
    if (g_heldCount >= kMostHeld || (g_most && g_heldCount >= g_most)) return kNotAllHeld;
    if (!id || SuspendThread(h) == (DWORD)-1) {
      if (ended(h)) continue;
      return kNotAllHeld;
    }
    g_ids[g_heldCount] = id;
    g_ended[g_heldCount] = false;
    g_held[g_heldCount++] = h;
  }
}

void letGo() {
  for (int i = 0; i < g_heldCount; ++i) ResumeThread(g_held[i]);
  for (int i = 0; i < g_walkedCount; ++i) {
    if (g_askerBusy && g_unansweredCount < kMostWalked)
      g_unanswered[g_unansweredCount++] = g_walked[i];
    else
      CloseHandle(g_walked[i]);
  }
  g_heldCount = 0;
  g_walkedCount = 0;
}
}  // namespace

void start() { InitOnceExecuteOnce(&g_once, makeAsker, nullptr, nullptr); }

namespace {
// One try: every thread held and stopped, or a Result with all let go.
int tryHold(DWORD self, DWORD answerWait) {
  int result = walk(true, self);
  if (result == 0 && !askAll(answerWait)) result = kNotAllHeld;
  for (int i = 0; result == 0 && i < g_heldCount; ++i) {
    if (g_ok[i]) continue;
    if (!ended(g_held[i])) result = kNotAllHeld;  // where it stands is unknown
    g_ended[i] = true;
  }
  // Every held thread has stopped for real now, so one made by a thread still
  // finishing a call when it was held shows in this walk.
  if (result == 0) result = walk(false, self);
  if (result < 0) {
    letGo();
    return result;
  }
  int held = 0;
  for (int i = 0; i < g_heldCount; ++i) held += !g_ended[i];
  return held;
}
}  // namespace

int hold() {
  start();
  AcquireSRWLockExclusive(&g_lock);
  const DWORD self = GetCurrentThreadId();
  int result = kNotAllHeld;
  for (int t = 0; t < (int)(sizeof kAnswerWaits / sizeof *kAnswerWaits); ++t) {
    if (t) Sleep(t > 2);  // the threads go on a moment
    if (!askerReady()) return kNotAllHeld;
    // Held from here on: nothing below allocates or takes a lock.
    result = tryHold(self, kAnswerWaits[t]);
    if (result >= 0 || result == kCannotList) break;
  }
  return result;
}

int heldCount() { return g_heldCount; }

bool where(int i, uintptr_t* ip) {
  if (i < 0 || i >= g_heldCount || g_ended[i]) return false;
  *ip = g_ip[i];
  return true;
}

bool stackAt(int i, uintptr_t* sp) {
  if (i < 0 || i >= g_heldCount || g_ended[i]) return false;
  *sp = g_sp[i];
  return true;
}

bool moveTo(int i, uintptr_t ip) {
  if (i < 0 || i >= g_heldCount || g_ended[i]) return false;
  CONTEXT c;
  memset(&c, 0, sizeof c);
  c.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(g_held[i], &c)) return false;
  c.Rip = ip;
  return SetThreadContext(g_held[i], &c) != FALSE;
}

void release() {
  letGo();
  ReleaseSRWLockExclusive(&g_lock);
}

void holdAtMostForTests(int most) {
  AcquireSRWLockExclusive(&g_lock);
  g_most = most;
  ReleaseSRWLockExclusive(&g_lock);
}

void pauseAskForTests(unsigned ms) { InterlockedExchange(&g_pauseForTests, (LONG)ms); }
int closedAsksForTests() { return (int)InterlockedCompareExchange(&g_closedAsks, 0, 0); }

}  // namespace threadhold
