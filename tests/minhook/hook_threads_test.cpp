// Enabling and disabling a hook while other threads run the target.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MinHook.h"
#include "session.h"
#include "shapes.h"

namespace {

using HookThreads = MinHookTest;

ShapeFn spinOriginal;
int64_t spinDetour(int64_t a) { return spinOriginal(a) + 1000; }

struct Counts {
  std::atomic<int64_t> direct{0}, hooked{0}, wrong{0};
};

void spin(std::atomic<bool>& stop, Counts& c) {
  ShapeFn volatile fn = shape_spin;
  int64_t direct = 0, hooked = 0, wrong = 0;
  for (int64_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
    int64_t r = fn(i);
    if (r == i + 1) ++direct;
    else if (r == i + 1 + 1000) ++hooked;
    else ++wrong;
    if ((i & 0xFFF) == 0) {
      c.direct += direct;
      c.hooked += hooked;
      c.wrong += wrong;
      direct = hooked = wrong = 0;
    }
  }
  c.direct += direct;
  c.hooked += hooked;
  c.wrong += wrong;
}

// shape_spin's first three instructions lie inside the patch, so a spinning
// thread is often stopped in the middle of it: it has to be moved into the
// trampoline and back, or it runs into the jump's bytes.
TEST_F(HookThreads, ToggleWhileOtherThreadsSpinInTheTarget) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(reinterpret_cast<void*>(shape_spin), reinterpret_cast<void*>(spinDetour), &o),
            MH_OK);
  spinOriginal = reinterpret_cast<ShapeFn>(o);

  std::atomic<bool> stop{false};
  Counts counts;
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i) workers.emplace_back(spin, std::ref(stop), std::ref(counts));
  while (counts.direct.load() == 0) Sleep(1);

  int failures = 0;
  for (int round = 0; round < 60; ++round) {
    if (MH_EnableHook(reinterpret_cast<void*>(shape_spin)) != MH_OK) ++failures;
    SwitchToThread();
    if (round % 2) {
      if (MH_DisableHook(reinterpret_cast<void*>(shape_spin)) != MH_OK) ++failures;
    } else {
      // The queued path patches the same way.
      MH_QueueDisableHook(reinterpret_cast<void*>(shape_spin));
      if (MH_ApplyQueued() != MH_OK) ++failures;
    }
    SwitchToThread();
  }
  stop = true;
  for (std::thread& t : workers) t.join();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(counts.wrong.load(), 0);
  EXPECT_GT(counts.direct.load(), 0);
  EXPECT_GT(counts.hooked.load(), 0);
  EXPECT_EQ(shape_spin(41), 42);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

}  // namespace
