// The hook's native call path, a script's wait and the tick, measured in-process
// on the real tick (fake frame-count, thread-id and trampoline handlers).
#include <MinHook.h>

#include "bench/bench.h"
#include "harness.h"
#include "natives.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
constexpr uint64_t kEcho = 0xEC40;
const HMODULE kPlugin = (HMODULE)0x5000000;

__attribute__((noinline)) void echo(NativeCallContext* c) {
  c->results[0] = c->args[0] + c->args[1];
  asm volatile("" ::: "memory");
}
NativeHandler volatile g_echo = echo;

bool callsMeasured = false;
void callScript() {
  uint64_t args[32] = {1, 2}, results[16] = {};
  NativeCallContext ctx{args, results, 2, 4};
  bench::compare(
      "native through nativeInit + 2 x nativePush64 + nativeCall", 4.0, 1'000'000,
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          nativeInit(kEcho);
          nativePush64(i);
          nativePush64(2);
          nativeCall();
        }
      },
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          args[0] = i;
          g_echo(&ctx);
        }
      });
  callsMeasured = true;
}

void idle() {
  for (;;) scriptWait(0);
}

void* mainFiber = nullptr;
void* otherFiber = nullptr;
void WINAPI bounce(void*) {
  for (;;) SwitchToFiber(mainFiber);
}

// No window in front, answered without asking the window manager: under Wine
// each ask is a wineserver round trip whose jitter would drown what is measured.
HWND WINAPI noForeground() { return nullptr; }

double frameNs(int frames) {
  return bench::bestNs([](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) harness::runFrame();
  }, frames);
}
}  // namespace

int main() {
  harness::setUp();
  natives::setHandler(kEcho, (void*)&echo);

  scriptRegister(kPlugin, callScript);
  harness::runFrame();
  harness::runFrame();
  if (!callsMeasured) printf("the measuring script did not run\n");

  const double asked = frameNs(2000);
  if (MH_Initialize() != MH_OK || MH_CreateHookApi(L"user32", "GetForegroundWindow", (void*)&noForeground, nullptr) != MH_OK ||
      MH_EnableHook(MH_ALL_HOOKS) != MH_OK)
    printf("could not answer GetForegroundWindow in process: the tick figures include the window manager\n");

  // One waiting script's round trip: the frame with it against the frame
  // without it, compared with two raw fiber switches.
  const double empty = frameNs(20000);
  scriptRegister(kPlugin, idle);
  harness::runFrame();
  const double one = frameNs(20000);
  mainFiber = ConvertThreadToFiber(nullptr);
  if (!mainFiber) mainFiber = GetCurrentFiber();
  otherFiber = CreateFiber(0x10000, bounce, nullptr);
  const double raw = bench::bestNs([](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) SwitchToFiber(otherFiber);
  }, 200000);
  bench::report("scriptWait(0) round trip (frame with one waiting script minus an empty frame) vs two SwitchToFiber",
                one - empty, raw, 1.5);

  // The tick with 8 idle scripts.
  for (int i = 1; i < 8; ++i) scriptRegister(kPlugin, idle);
  harness::runFrame();
  const double eight = frameNs(20000);
  printf("tick with 8 idle scripts: %.2f us a frame (frame budget 16.7 ms: %.4f%%); empty tick %.2f us\n",
         eight / 1000, eight / 16.7e6 * 100, empty / 1000);
  printf("empty tick asking the window manager for the foreground window: %.2f us\n", asked / 1000);
  return bench::finish();
}
