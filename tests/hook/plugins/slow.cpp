// Takes 6 ms of every frame.
#include "plugin.h"

static void script() {
  for (;;) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    // Spins instead of sleeping, so the thread stays busy. With a 10 MHz counter, 6 ms is 60,000
    // ticks.
    do QueryPerformanceCounter(&b);
    while ((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart < 6.0);
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
