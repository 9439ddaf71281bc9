// The hook's native call path, a script's wait and the tick, measured in-process
// on the real tick (fake frame-count, thread-id and trampoline handlers).
#include <MinHook.h>

#include <algorithm>
#include <cstring>

#include "bench/bench.h"
#include "harness.h"
#include "natives.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
constexpr uint64_t kEcho = 0xEC40;
// A native of the table (hash, bool; one result word), as the menu's natives
// are: the same handler behind it.
constexpr uint64_t kListed = 0x15B993B9A8320786ull;
const HMODULE kPlugin = (HMODULE)0x5000000;

__attribute__((noinline)) void echo(NativeCallContext* c) {
  c->results[0] = c->args[0] + c->args[1];
  asm volatile("" ::: "memory");
}
NativeHandler volatile g_echo = echo;

void idle() {
  for (;;) scriptWait(0);
}

bool callsMeasured = false;
bool spinCalls = false;  // "calls": only the call loop, for a profiler
void callScript() {
  if (spinCalls) {
    for (uint64_t i = 0; i < 1'000'000'000; ++i) {
      nativeInit(kEcho);
      nativePush64(i);
      nativePush64(2);
      nativeCall();
    }
    return;
  }
  uint64_t args[32] = {1, 2}, results[16] = {};
  NativeCallContext ctx{args, results, 2, 4};
  auto direct = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      args[0] = i;
      g_echo(&ctx);
    }
  };
  auto through = [](uint64_t id) {
    return [id](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) {
        nativeInit(id);
        nativePush64(i);
        nativePush64(2);
        nativeCall();
      }
    };
  };
  // Many short turns: on a shared machine some of them run undisturbed.
  bench::compare("native through nativeInit + 2 x nativePush64 + nativeCall", 4.0, 1'000'000, through(kEcho), direct,
                 31);
  bench::compare("the same for a native of the table (one result word)", 4.0, 1'000'000, through(kListed), direct, 31);
  callsMeasured = true;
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

int main(int argc, char** argv) {
  spinCalls = argc > 1 && !strcmp(argv[1], "calls");
  harness::setUp();
  natives::setHandler(kEcho, (void*)&echo);
  natives::setHandler(kListed, (void*)&echo);
  natives::buildIndexes();

  scriptRegister(kPlugin, callScript);
  harness::runFrame();
  harness::runFrame();
  if (spinCalls) return 0;
  if (!callsMeasured) printf("the measuring script did not run\n");

  const double asked = frameNs(2000);
  if (MH_Initialize() != MH_OK || MH_CreateHookApi(L"user32", "GetForegroundWindow", (void*)&noForeground, nullptr) != MH_OK ||
      MH_EnableHook(MH_ALL_HOOKS) != MH_OK)
    printf("could not answer GetForegroundWindow in process: the tick figures include the window manager\n");

  if (argc > 1 && !strcmp(argv[1], "waits")) {  // only frames with 8 waiting scripts, for a profiler
    for (int i = 0; i < 8; ++i) scriptRegister(kPlugin, idle);
    for (int i = 0; i < 2'000'000; ++i) harness::runFrame();
    return 0;
  }

  // A waiting script's round trip: the script pass with 8 of them against the
  // pass without, shared out, compared with two raw fiber switches. The pass
  // alone, on the game thread as the tick runs it: the rest of the tick (keys,
  // the window manager's answers) varies by more than one round trip costs.
  // Eight scripts, not one, and the two kinds measured in turns. The whole
  // frames are measured alongside for the tick's figures.
  mainFiber = ConvertThreadToFiber(nullptr);
  if (!mainFiber) mainFiber = GetCurrentFiber();
  otherFiber = CreateFiber(0x10000, bounce, nullptr);
  auto switches = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) SwitchToFiber(otherFiber);
  };
  double empty = 1e300, eight = 1e300, raw = 1e300, emptyPass = 1e300, eightPass = 1e300;
  auto frames = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) harness::runFrame();
  };
  auto passes = [](uint64_t n) {
    core::gameTid = GetCurrentThreadId();
    for (uint64_t i = 0; i < n; ++i) scripts::runPass();
    core::gameTid = 0;
  };
  for (int run = 0; run < 15; ++run) {
    raw = std::min(raw, bench::timeNs(switches, 100000));
    for (int i = 0; i < 8; ++i) scriptRegister(kPlugin, idle);
    harness::runFrame();  // makes their fibers
    eightPass = std::min(eightPass, bench::timeNs(passes, 20000));
    if (run < 9) eight = std::min(eight, bench::timeNs(frames, 20000));
    scriptUnregister(kPlugin);
    harness::runFrame();
    emptyPass = std::min(emptyPass, bench::timeNs(passes, 20000));
    if (run < 9) empty = std::min(empty, bench::timeNs(frames, 20000));
  }
  bench::report("scriptWait(0) round trip (script pass with 8 waiting scripts minus an empty pass, over 8) vs two SwitchToFiber",
                (eightPass - emptyPass) / 8, raw, 1.5);
  printf("the same from whole frames (8 waiting scripts minus none, over 8): %.2f ns\n", (eight - empty) / 8);

  // The tick with 8 idle scripts.
  printf("tick with 8 idle scripts: %.2f us a frame (frame budget 16.7 ms: %.4f%%); empty tick %.2f us\n",
         eight / 1000, eight / 16.7e6 * 100, empty / 1000);
  printf("empty tick asking the window manager for the foreground window: %.2f us\n", asked / 1000);
  return bench::finish();
}
