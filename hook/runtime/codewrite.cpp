// codeWrite: code written with every other thread of the process held, under
// the lock the hook's MinHook calls take too.
#include "codewrite.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "core.h"
#include "plugmem.h"
#include "torvalen.h"

namespace codewrite {
namespace {
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION g_lock;

BOOL CALLBACK initLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  return TRUE;
}

// The thread list comes from NtQuerySystemInformation into a buffer made
// before any thread is held (the Toolhelp snapshot allocates from the
// process heap, whose lock a held thread may own).
using QueryFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG kProcessInformation = 5;
constexpr LONG kLengthMismatch = (LONG)0xC0000004;
// SYSTEM_PROCESS_INFORMATION (x64): next entry at 0, thread count at 4, the
// process id at 0x50, the threads from 0x100, 0x50 bytes each with the
// process and thread ids at 0x28 and 0x30.
constexpr size_t kProcessId = 0x50, kThreads = 0x100, kThreadSize = 0x50, kClientProcess = 0x28,
                 kClientThread = 0x30;
constexpr int kMostHeld = 4096;

// Under the lock.
uint8_t* g_buffer = nullptr;
ULONG g_bufferSize = 0;
DWORD g_ids[kMostHeld];
HANDLE g_held[kMostHeld];
int g_heldCount = 0;
int g_most = 0;

QueryFn query() {
  static QueryFn fn = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  return fn;
}

// The list into g_buffer; grown only while nothing is held.
bool list(bool holding) {
  QueryFn fn = query();
  if (!fn) return false;
  for (int tries = 0; tries < 4; ++tries) {
    if (!g_buffer) {
      const ULONG size = g_bufferSize ? g_bufferSize : 1u << 20;
      g_buffer = (uint8_t*)VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
      if (!g_buffer) return false;
      g_bufferSize = size;
    }
    ULONG needed = 0;
    const LONG st = fn(kProcessInformation, g_buffer, g_bufferSize, &needed);
    if (st >= 0) return true;
    if (st != kLengthMismatch || holding) return false;
    VirtualFree(g_buffer, 0, MEM_RELEASE);
    g_buffer = nullptr;
    g_bufferSize = (needed > g_bufferSize ? needed : g_bufferSize) * 2;
  }
  return false;
}

// GetThreadContext waits until the thread stops for real, and a thread that
// has not started yet (its maker held before it ran) never does: a thread of
// our own asks, and the writer waits for it 250 ms at most.
HANDLE g_asker = nullptr, g_ask = nullptr, g_answered = nullptr;
DWORD g_askerId = 0;
HANDLE g_askAbout = nullptr;
alignas(16) CONTEXT g_answer;
BOOL g_answerOk = FALSE;
bool g_askerBusy = false;

DWORD WINAPI askerMain(void*) {
  for (;;) {
    WaitForSingleObject(g_ask, INFINITE);
    memset(&g_answer, 0, sizeof g_answer);
    g_answer.ContextFlags = CONTEXT_CONTROL;
    g_answerOk = GetThreadContext(g_askAbout, &g_answer);
    SetEvent(g_answered);
  }
}

// Before anything is held: the asker is there and idle.
bool askerReady() {
  if (!g_asker) {
    g_ask = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!g_ask || !g_answered) return false;
    g_asker = CreateThread(nullptr, 65536, askerMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &g_askerId);
    if (!g_asker) return false;
  }
  if (g_askerBusy) {
    if (WaitForSingleObject(g_answered, 1000) != WAIT_OBJECT_0) return false;
    g_askerBusy = false;
  }
  return true;
}

// The thread's instruction pointer, or false when it did not stop in time.
bool instructionPointer(HANDLE thread, uintptr_t* ip) {
  g_askAbout = thread;
  SetEvent(g_ask);
  if (WaitForSingleObject(g_answered, 250) != WAIT_OBJECT_0) {
    g_askerBusy = true;  // it answers once the threads run again
    return false;
  }
  *ip = (uintptr_t)g_answer.Rip;
  return g_answerOk != FALSE;
}

bool isHeld(DWORD id) {
  for (int i = 0; i < g_heldCount; ++i)
    if (g_ids[i] == id) return true;
  return false;
}

enum Round { kNothingNew, kNew, kFailed };

// Holds every listed thread of this process not held yet (onlyLook: none may
// be left: kFailed when one is).
Round holdListed(DWORD pid, DWORD self, bool onlyLook) {
  const uint8_t* at = g_buffer;
  for (;;) {
    uintptr_t process = 0;
    memcpy(&process, at + kProcessId, sizeof process);
    if ((DWORD)process == pid) break;
    ULONG next = 0;
    memcpy(&next, at, 4);
    if (!next) return kFailed;  // this process is not in the list
    at += next;
    if (at + kThreads > g_buffer + g_bufferSize) return kFailed;
  }
  ULONG threads = 0;
  memcpy(&threads, at + 4, 4);
  Round result = kNothingNew;
  for (ULONG i = 0; i < threads; ++i) {
    const uint8_t* t = at + kThreads + i * kThreadSize;
    if (t + kThreadSize > g_buffer + g_bufferSize) return kFailed;
    uintptr_t owner = 0, thread = 0;
    memcpy(&owner, t + kClientProcess, sizeof owner);
    memcpy(&thread, t + kClientThread, sizeof thread);
    if ((DWORD)owner != pid) return kFailed;  // not the layout this reads
    const DWORD id = (DWORD)thread;
    if (id == self || id == g_askerId || isHeld(id)) continue;
    if (onlyLook) return kFailed;
    if (g_heldCount >= kMostHeld || (g_most && g_heldCount >= g_most)) return kFailed;
    const HANDLE h =
        OpenThread(THREAD_GET_CONTEXT | THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, FALSE, id);
    if (!h) {
      if (GetLastError() == ERROR_INVALID_PARAMETER) continue;  // it ended since the list
      return kFailed;
    }
    if (SuspendThread(h) == (DWORD)-1) {
      DWORD code = 0;
      const bool ended = GetExitCodeThread(h, &code) && code != STILL_ACTIVE;
      CloseHandle(h);
      if (ended) continue;
      return kFailed;
    }
    g_ids[g_heldCount] = id;
    g_held[g_heldCount++] = h;
    result = kNew;
  }
  return result;
}

void resumeAll() {
  for (int i = 0; i < g_heldCount; ++i) {
    ResumeThread(g_held[i]);
    CloseHandle(g_held[i]);
  }
  g_heldCount = 0;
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

void lock() {
  InitOnceExecuteOnce(&g_once, initLock, nullptr, nullptr);
  EnterCriticalSection(&g_lock);
}
void unlock() { LeaveCriticalSection(&g_lock); }

void holdAtMostForTests(int most) {
  Hold hold;
  g_most = most;
}

int write(void* address, const void* bytes, size_t length) {
  if (!address || !bytes || length == 0 || length > 64) return kRefused;
  uint8_t in[64];
  memcpy(in, bytes, length);
  Hold hold;
  if (!list(false)) return kCannotList;
  if (!askerReady()) return kNotAllHeld;
  const DWORD pid = GetCurrentProcessId(), self = GetCurrentThreadId();
  // Hold every listed thread, then list again with them held: a thread made
  // meanwhile (before its maker was held) runs free, and the write is
  // refused for a later try. It is not held now: its maker is held, and a
  // thread that has not started yet never answers for its context.
  Round round = holdListed(pid, self, false);
  if (round != kFailed) round = list(true) ? holdListed(pid, self, true) : kFailed;
  int result = round == kNothingNew ? g_heldCount : kNotAllHeld;
  const uintptr_t from = (uintptr_t)address, to = from + length;
  for (int i = 0; i < g_heldCount && result >= 0; ++i) {
    uintptr_t ip = 0;
    if (!instructionPointer(g_held[i], &ip))
      result = kNotAllHeld;  // where it stands is unknown
    else if (ip >= from && ip < to)
      result = kThreadInside;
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
  resumeAll();
  return result;
}

}  // namespace codewrite

TORVALEN_API int codeWrite(void* address, const void* bytes, int length) {
  if (core::standingDown() || !address || !bytes || length < 1 || length > 64) return codewrite::kRefused;
  uint8_t in[64];
  plugmem::in(in, bytes, (size_t)length);
  return codewrite::write(address, in, (size_t)length);
}
