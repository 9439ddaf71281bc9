// A stand-in for the system's xinput1_4.dll: records every call and answers 0x4000 + ordinal.
#include <windows.h>

#include <cstdint>

#include "tests/loader/xinput_calls.h"

namespace {

// Records each stub call's ordinal and arguments in one shared table, which a test reads back
// through stubSeen. Each stub widens its arguments to 64 bits and hands them to record, which
// fills a slot and makes the answer.
constexpr int kMaxSeen = 256;
xcalls::SeenCall g_seen[kMaxSeen];
LONG g_count = 0;

DWORD record(int ordinal, uint64_t a0, uint64_t a1 = 0, uint64_t a2 = 0, uint64_t a3 = 0,
              uint64_t a4 = 0) {
  // The increment returns the new count, so the first call gets slot 0 and calls on different
  // threads get different slots.
  LONG i = InterlockedIncrement(&g_count) - 1;
  if (i < kMaxSeen) g_seen[i] = {ordinal, {a0, a1, a2, a3, a4}};
  return 0x4000u + ordinal;
}

uint64_t ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

extern "C" {

// Copies at most max calls but returns the number stored: with 10 stored and max 4, four are
// copied and 10 returned.
__declspec(dllexport) int stubSeen(xcalls::SeenCall* out, int max) {
  int n = g_count < kMaxSeen ? g_count : kMaxSeen;
  for (int i = 0; i < n && i < max; ++i) out[i] = g_seen[i];
  return n;
}

DWORD WINAPI stubGetState(DWORD u, void* s) { return record(2, u, ptr(s)); }
DWORD WINAPI stubSetState(DWORD u, void* v) { return record(3, u, ptr(v)); }
DWORD WINAPI stubGetCapabilities(DWORD u, DWORD f, void* c) { return record(4, u, f, ptr(c)); }
// Going through uint32_t stops sign extension: -1 is recorded as 0xFFFFFFFF.
void WINAPI stubEnable(BOOL e) { record(5, static_cast<uint32_t>(e)); }
DWORD WINAPI stubGetBatteryInformation(DWORD u, BYTE t, void* b) {
  return record(7, u, t, ptr(b));
}
DWORD WINAPI stubGetKeystroke(DWORD u, DWORD r, void* k) { return record(8, u, r, ptr(k)); }
DWORD WINAPI stubGetAudioDeviceIds(DWORD u, void* r, void* rc, void* c, void* cc) {
  return record(10, u, ptr(r), ptr(rc), ptr(c), ptr(cc));
}
DWORD WINAPI stubOrd100(DWORD a, void* p) { return record(100, a, ptr(p)); }
DWORD WINAPI stubOrd101(DWORD a, DWORD b, void* p) { return record(101, a, b, ptr(p)); }
DWORD WINAPI stubOrd102(DWORD a) { return record(102, a); }
DWORD WINAPI stubOrd103(DWORD a) { return record(103, a); }
DWORD WINAPI stubOrd104(DWORD a, void* p) { return record(104, a, ptr(p)); }
DWORD WINAPI stubOrd108(DWORD a, DWORD b, DWORD c, void* p) { return record(108, a, b, c, ptr(p)); }

}  // extern "C"
