// Three scripts that fault a few frames apart, a fourth that would log later,
// and calls of a native that faults in its handler.
#include "plugin.h"

static void waitFrames(int n) {
  for (int i = 0; i < n; ++i) scriptWait(0);
}
static void crash() { *(volatile int*)nullptr = 1; }

static void first() {
  for (int i = 0; i < 5; ++i) {
    nativeInit(kTestFault);
    uint64_t r = nativeCall()[0];
    say("faulty: fault native call %d gives %llu", i + 1, (unsigned long long)r);
  }
  waitFrames(2);
  crash();
}
static void second() {
  waitFrames(6);
  crash();
}
static void third() {
  waitFrames(10);
  crash();
}
static void fourth() {
  waitFrames(20);
  say("faulty: the fourth script still runs");
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    scriptRegister(h, first);
    scriptRegister(h, second);
    scriptRegister(h, third);
    scriptRegister(h, fourth);
  }
  return TRUE;
}
