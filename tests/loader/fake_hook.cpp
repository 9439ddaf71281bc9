// A stand-in for Torvalen.dll: remembers the thread it was loaded on.
#include <windows.h>

#ifdef FAKE_HOOK_WITH_DEP
extern "C" __declspec(dllimport) int fakeDepValue();
#endif

namespace {
DWORD g_attachThread = 0;
}

extern "C" __declspec(dllexport) DWORD fakeHookAttachThread() { return g_attachThread; }

#ifdef FAKE_HOOK_WITH_DEP
extern "C" __declspec(dllexport) int fakeHookDepValue() { return fakeDepValue(); }
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_attachThread = GetCurrentThreadId();
  return TRUE;
}
