// Holding every other thread for a code change, under Wine, where it can
// hang for good: threads made in bursts while hooks are enabled and disabled
// through the MinHook API and while code is written through codeWrite, with
// a thread that allocates and frees without pause; and a plugin whose
// DllMain (the loader lock held) installs a code hook while another thread
// writes code. Each case runs in a copy of this program that is ended when
// it does not finish in time, so a hang fails the case instead of the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "torvalen.h"

// Two small routines the threads run: hold_add (hooked through MinHook: the
// jump covers its first instructions) and hold_value (its immediate
// rewritten through codeWrite: 1 or 2).
extern "C" int64_t hold_add(int64_t);
extern "C" int64_t hold_value(void);
asm(".text\n"
    ".globl hold_add\n"
    ".p2align 4\n"
    "hold_add:\n"
    "  lea 1(%rcx), %rax\n"
    "  nop\n"
    "  nop\n"
    "  nop\n"
    "  ret\n"
    ".globl hold_value\n"
    ".p2align 4\n"
    "hold_value:\n"
    "  movl $1, %eax\n"
    "  ret\n");

namespace {

constexpr int kRounds = 10000;
// The copy is watched by its progress, not by its whole time (a slow machine
// or a slower hold takes longer but keeps counting rounds): how long it may
// take to its first round (a Wine process start on a loaded machine, or the
// whole of a copy that counts no rounds), and how long one round may take (a
// few milliseconds under Wine with our hold, about 20 with an installed
// MinHook's, a refused hold tried again half a second at most; a copy whose
// round stays the same this long has its threads held for good). Once its
// rounds are done the copy reports kRounds, and then has a round's time to
// end. The rounds: even ones through the MinHook API, odd ones through
// codeWrite.
constexpr DWORD kStartWatch = 30000, kRoundWatch = 10000;

// The copy writes the round it is at into a page shared with the program that
// started it, which watches it: a held copy can't report for itself, its own
// threads are held too.
const char* kCopyVar = "TORVALEN_HOLD_COPY";
volatile LONG* g_round = nullptr;

bool inCopy() { return GetEnvironmentVariableA(kCopyVar, nullptr, 0) != 0; }

volatile LONG* sharedRound(bool make, const char* name) {
  const HANDLE m = make ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name)
                        : OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (!m) return nullptr;
  return (volatile LONG*)MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 4096);
}

void progress(int round, ULONGLONG t0) {
  if (!g_round) {
    char name[64] = {};
    GetEnvironmentVariableA(kCopyVar, name, sizeof name);
    g_round = sharedRound(false, name);
  }
  if (g_round) InterlockedExchange(g_round, round);
  if (round % 1000) return;
  printf("round %d at %llu ms\n", round, (unsigned long long)(GetTickCount64() - t0));
  fflush(stdout);
}

// Runs this test again in a copy of the program and fails when the copy did
// not pass, or stayed too long at one point: before its first round, in one
// round, or after its last.
void runInCopy(const char* test) {
  char name[64];
  snprintf(name, sizeof name, "torvalen-hold-%lu", GetCurrentProcessId());
  volatile LONG* round = sharedRound(true, name);
  ASSERT_TRUE(round);
  *round = -1;
  wchar_t self[MAX_PATH];
  ASSERT_TRUE(GetModuleFileNameW(nullptr, self, MAX_PATH));
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=";
  for (const char* c = test; *c; ++c) line += (wchar_t)*c;
  SetEnvironmentVariableA(kCopyVar, name);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL made = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kCopyVar, nullptr);
  ASSERT_TRUE(made);
  const ULONGLONG t0 = GetTickCount64();
  ULONGLONG since = t0;
  LONG seen = -1;
  DWORD waited = WAIT_TIMEOUT;
  std::string stuck;
  while (stuck.empty() && (waited = WaitForSingleObject(pi.hProcess, 100)) == WAIT_TIMEOUT) {
    const ULONGLONG now = GetTickCount64();
    const LONG at = *round;
    if (at != seen) seen = at, since = now;
    const DWORD watch = at < 0 ? kStartWatch : kRoundWatch;
    if (now - since <= watch) continue;
    const std::string ms = std::to_string(watch) + " ms";
    if (at < 0)
      stuck = "the copy neither ended nor began a round in " + ms;
    else if (at >= kRounds)
      stuck = "the copy did not end in " + ms + " after its last round";
    else
      stuck = "round " + std::to_string(at) + (at % 2 ? " (codeWrite)" : " (MinHook)") + " did not end in " + ms;
  }
  DWORD code = 1;
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  WaitForSingleObject(pi.hProcess, 5000);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ::testing::Test::RecordProperty("ms", (int)(GetTickCount64() - t0));
  EXPECT_EQ(stuck, "") << test << ": the threads were held for good";
  EXPECT_EQ(code, 0u) << test;
}

// Threads made in bursts of 16 (at most 64 alive), each running both
// routines 100 times and checking their results, and a thread that
// allocates and frees without pause.
struct Bursts {
  std::atomic<bool> stop{false};
  std::atomic<int> live{0}, made{0};
  std::atomic<int64_t> calls{0}, wrong{0}, allocations{0};
  std::thread maker, allocator;

  static DWORD WINAPI runner(void* p) {
    auto* b = (Bursts*)p;
    int64_t wrong = 0;
    for (int64_t i = 0; i < 100; ++i) {
      const int64_t a = hold_add(i), v = hold_value();
      wrong += (a != i + 1 && a != i + 1001) + (v != 1 && v != 2);
    }
    b->calls += 100;
    b->wrong += wrong;
    --b->live;
    return 0;
  }

  void start() {
    maker = std::thread([this] {
      while (!stop.load()) {
        for (int i = 0; i < 8; ++i) {
          ++live;
          const HANDLE t = CreateThread(nullptr, 65536, runner, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
          if (!t) {
            --live;
            continue;
          }
          ++made;
          CloseHandle(t);
        }
        while (live.load() > 0 && !stop.load()) Sleep(0);
        Sleep(20);
      }
    });
    allocator = std::thread([this] {
      const HANDLE heap = GetProcessHeap();
      for (uint32_t i = 0; !stop.load(); ++i) {
        void* a = std::malloc(16 + (i * 37u) % 4000);
        void* b = HeapAlloc(heap, 0, 32 + (i * 91u) % 70000);
        auto* c = new std::vector<int>(1 + i % 50, 7);
        if (a) memset(a, 1, 16);
        std::free(a);
        HeapFree(heap, 0, b);
        delete c;
        ++allocations;
      }
    });
  }
  void finish() {
    stop = true;
    maker.join();
    allocator.join();
    while (live.load() > 0) Sleep(1);
  }
};

int64_t (*addOriginal)(int64_t) = nullptr;
int64_t addDetour(int64_t a) { return addOriginal(a) + 1000; }

// Round by round, a hook enabled or disabled through the MinHook API (also
// queued) or hold_value's immediate written through codeWrite, each holding
// every other thread, while threads are made in bursts: no hold may last for
// good, none may be refused for other reasons than the hold's, and no thread
// may see a half-changed routine.
TEST(Hold, ThreadsMadeInBurstsWhileHooksChangeAndCodeIsWritten) {
  if (!inCopy()) return runInCopy("Hold.ThreadsMadeInBurstsWhileHooksChangeAndCodeIsWritten");
  ASSERT_EQ(MH_Initialize(), MH_OK);
  void* target = (void*)&hold_add;
  ASSERT_EQ(MH_CreateHook(target, (void*)&addDetour, (void**)&addOriginal), MH_OK);
  uint8_t* code = (uint8_t*)&hold_value;
  uint8_t one[5], two[5];
  memcpy(one, code, sizeof one);
  memcpy(two, code, sizeof two);
  two[1] = 2;
  Bursts bursts;
  bursts.start();
  while (bursts.calls.load() < 1000) Sleep(1);
  struct Count {
    int ok = 0, refused = 0, inside = 0, other = 0;
  } hooks, writes;
  bool enabled = false;
  const ULONGLONG t0 = GetTickCount64();
  for (int i = 0; i < kRounds; ++i) {
    progress(i, t0);
    if (i % 2) {
      const int r = codeWrite(code, i % 4 == 1 ? two : one, sizeof one);
      if (r >= 0)
        ++writes.ok;
      else if (r == -4)
        ++writes.refused;  // a thread could not be held, did not stop in time or appeared meanwhile
      else if (r == -2)
        ++writes.inside;
      else
        ++writes.other;
      continue;
    }
    MH_STATUS st;
    if (!enabled) {
      st = MH_EnableHook(target);
    } else if (i % 8 == 2) {
      st = MH_DisableHook(target);
    } else {
      MH_QueueDisableHook(target);
      st = MH_ApplyQueued();
    }
    if (st == MH_OK) {
      ++hooks.ok;
      enabled = !enabled;
    } else if (st == MH_ERROR_MEMORY_ALLOC) {
      ++hooks.refused;  // not every thread could be held: nothing changed
    } else {
      ++hooks.other;
    }
  }
  const ULONGLONG took = GetTickCount64() - t0;
  progress(kRounds, t0);
  bursts.finish();
  if (enabled) {
    EXPECT_EQ(MH_DisableHook(target), MH_OK);
  }
  EXPECT_GE(codeWrite(code, one, sizeof one), 0);
  EXPECT_EQ(hold_add(41), 42);
  EXPECT_EQ(hold_value(), 1);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
  printf("MinHook: %d changes, %d refused; codeWrite: %d writes, %d refused, %d inside; %d threads made, "
         "%lld calls, %lld allocations, %llu ms\n",
         hooks.ok, hooks.refused, writes.ok, writes.refused, writes.inside, bursts.made.load(),
         (long long)bursts.calls.load(), (long long)bursts.allocations.load(), (unsigned long long)took);
  EXPECT_EQ(bursts.wrong.load(), 0);
  EXPECT_EQ(hooks.other, 0);
  EXPECT_EQ(writes.other, 0);
  // Under this churn no change of either kind was refused in the runs
  // measured (5000 of each): a hold that refuses more than 1 in 100 fails.
  constexpr int kMostRefused = kRounds / 2 / 100;
  EXPECT_LE(hooks.refused, kMostRefused);
  EXPECT_LE(writes.refused, kMostRefused);
  EXPECT_GT(bursts.made.load(), 100);
  EXPECT_GT(bursts.allocations.load(), 1000);
}

}  // namespace

// For the plugin below: it calls this from its DllMain (the loader lock held)
// and then installs its hook while the writer started here writes code.
namespace dllmain {
HANDLE inDllMain = nullptr;
}
extern "C" __declspec(dllexport) void holdTestInDllMain(void) {
  SetEvent(dllmain::inDllMain);
  Sleep(200);  // the writer is inside codeWrite by now
}
extern "C" __declspec(dllexport) void* holdTestTarget(void) { return (void*)&hold_add; }

namespace {
TEST(Hold, ADllMainInstallsAHookWhileAnotherThreadWritesCode) {
  if (!inCopy()) return runInCopy("Hold.ADllMainInstallsAHookWhileAnotherThreadWritesCode");
  // As at start-up, before plugins load: the hold's helper thread runs (a
  // thread begins only once no DllMain runs), and MinHook is up.
  codewrite::start();
  ASSERT_EQ(MH_Initialize(), MH_OK);
  dllmain::inDllMain = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  uint8_t* code = (uint8_t*)&hold_value;
  uint8_t same[5];
  memcpy(same, code, sizeof same);
  std::atomic<bool> stop{false}, running{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    running = true;
    WaitForSingleObject(dllmain::inDllMain, 10000);
    while (!stop.load())
      if (codeWrite(code, same, sizeof same) >= 0) ++written;
  });
  // The writer runs before the plugin's DllMain does.
  while (!running.load()) Sleep(1);
  HMODULE plugin = LoadLibraryW(L"hold_dllmain.dll");
  ASSERT_TRUE(plugin) << GetLastError();
  auto hookId = (int (*)())(void*)GetProcAddress(plugin, "holdHookId");
  ASSERT_TRUE(hookId);
  const ULONGLONG until = GetTickCount64() + 300;
  while (GetTickCount64() < until) Sleep(10);
  stop = true;
  writer.join();
  EXPECT_GT(hookId(), 0);
  EXPECT_EQ(hold_add(1), 2 + 500);
  EXPECT_GT(written.load(), 0);
  EXPECT_EQ(hookRemove(hookId()), 1);
  EXPECT_EQ(hold_add(1), 2);
  FreeLibrary(plugin);
}
}  // namespace
