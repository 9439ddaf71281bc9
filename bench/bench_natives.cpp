// The hook's native call path, a script's wait and the tick, measured in-process
// on the real tick (fake frame-count, thread-id and trampoline handlers).
#include <MinHook.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "bench/bench.h"
#include "common/guard/guard.h"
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

// The floor of a native call: four calls of the exports' shape (not inlined)
// that keep the id and the arguments, and the guard's thunk calling the
// handler with its context; no checks, no table.
struct alignas(16) FloorFrame {
  uint64_t id;
  uint32_t count;
  uint64_t args[32];
  uint64_t results[16];
} floorFrame;
__attribute__((noipa)) void floorInit(uint64_t id) {
  floorFrame.id = id;
  floorFrame.count = 0;
}
__attribute__((noipa)) void floorPush(uint64_t v) { floorFrame.args[floorFrame.count++ & 31] = v; }
__attribute__((noipa)) uint64_t* floorCall() {
  NativeCallContext c{floorFrame.args, floorFrame.results, floorFrame.count, 4};
  guard::Landing landing;
  torvalen_guard_thunk((guard::Fn)(void*)g_echo, &c, &landing);
  return floorFrame.results;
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
  auto floor = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      floorInit(kEcho);
      floorPush(i);
      floorPush(2);
      floorCall();
    }
  };
  // Many short turns, the three kinds in turn: on a shared machine some of
  // them run undisturbed. The call is read against its floor (target), and
  // both against the handler called directly. Measured under Wine on a
  // loaded machine: the call 6.3-6.9 x a direct call, the floor 4.7-5.0 x,
  // so 1.28-1.46 x the floor.
  for (auto [name, id] : {std::pair{"native through nativeInit + 2 x nativePush64 + nativeCall", kEcho},
                          std::pair{"the same for a native of the table (one result word)", kListed}}) {
    auto api = through(id);
    constexpr uint64_t n = 1'000'000;
    bench::timeNs(api, n / 10), bench::timeNs(floor, n / 10), bench::timeNs(direct, n / 10);
    double apiNs = 1e300, floorNs = 1e300, directNs = 1e300;
    for (int r = 0; r < 31; ++r) {
      apiNs = std::min(apiNs, bench::timeNs(api, n));
      floorNs = std::min(floorNs, bench::timeNs(floor, n));
      directNs = std::min(directNs, bench::timeNs(direct, n));
    }
    printf("%s: %.2f ns, %.2f x a direct handler call (%.2f ns); the floor (four export-shaped calls and the guard"
           " thunk alone): %.2f ns, %.2f x\n",
           name, apiNs, apiNs / directNs, directNs, floorNs, floorNs / directNs);
    char row[160];
    snprintf(row, sizeof row, "%s vs the floor", name);
    bench::report(row, apiNs, floorNs, 1.25);
  }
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
