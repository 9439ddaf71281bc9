#include "freeze.h"

#include <windows.h>
#include <tlhelp32.h>

namespace freeze {
namespace {

void listThreads(std::vector<unsigned long>& ids) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return;
  DWORD pid = GetCurrentProcessId(), self = GetCurrentThreadId();
  THREADENTRY32 te;
  te.dwSize = sizeof te;
  if (Thread32First(snap, &te)) {
    do {
      if (te.dwSize >= offsetof(THREADENTRY32, th32OwnerProcessID) + sizeof te.th32OwnerProcessID &&
          te.th32OwnerProcessID == pid && te.th32ThreadID != self)
        ids.push_back(te.th32ThreadID);
      te.dwSize = sizeof te;
    } while (Thread32Next(snap, &te));
  }
  CloseHandle(snap);
}

}  // namespace

void suspendOthers(Frozen& f, MoveIp move, void* ctx) {
  f.ids.clear();
  f.ids.reserve(64);
  listThreads(f.ids);
  f.threads.clear();
  f.threads.reserve(f.ids.size());
  // From here on nothing allocates or frees: a suspended thread may hold the heap lock.
  for (DWORD id : f.ids) {
    HANDLE h = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT |
                              THREAD_QUERY_INFORMATION,
                          FALSE, id);
    if (!h) continue;
    if (SuspendThread(h) == static_cast<DWORD>(-1)) {
      CloseHandle(h);
      continue;
    }
    // GetThreadContext also waits until the suspension has taken effect.
    CONTEXT c;
    c.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(h, &c)) {
      uintptr_t ip = move(static_cast<uintptr_t>(c.Rip), ctx);
      if (ip != c.Rip) {
        c.Rip = ip;
        SetThreadContext(h, &c);
      }
    }
    f.threads.push_back(h);
  }
}

void resumeAll(Frozen& f) {
  for (void* h : f.threads) {
    ResumeThread(h);
    CloseHandle(h);
  }
  f.threads.clear();
}

}  // namespace freeze
