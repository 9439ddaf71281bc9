// Once the hook stands down: no writes, no new code hooks, features 0.
#include <windows.h>
#include <gtest/gtest.h>

#include <MinHook.h>

#include "core.h"
#include "hooks.h"
#include "testgame/engine.h"
#include "testlog.h"
#include "torvalen.h"

TEST(StandingDown, RefusesWritesAndHooks) {
  core::adopt(GetModuleHandleW(nullptr), L"");
  ASSERT_EQ(MH_Initialize(), MH_OK);
  uint64_t cell = 1, two = 2;
  void* tramp = nullptr;
  // These two checks show that writes and features work beforehand, so the refusals below can only
  // come from standing down.
  EXPECT_EQ(memWrite(&cell, &two, sizeof two), 1);
  EXPECT_EQ(getHookFeature("logLine"), 1);

  core::standDown();
  // Marked after standDown, so lines it may log itself do not count; the refusals must add none.
  const uint64_t mark = testlog::mark();
  uint64_t three = 3;
  EXPECT_EQ(memWrite(&cell, &three, sizeof three), 0);
  EXPECT_EQ(cell, 2u);
  uint64_t out = 0;
  EXPECT_EQ(memRead(&cell, &out, sizeof out), 1);  // reading still works
  EXPECT_EQ(out, 2u);
  EXPECT_EQ(hookInstall((HMODULE)0x1000, (void*)&tgEngineNewobj, (void*)&tgEngineNewobj, &tramp, nullptr, 0), 0);
  // The refused install must leave no entry behind.
  EXPECT_EQ(hooks::count(), 0u);
  EXPECT_EQ(getHookFeature("logLine"), 0);
  EXPECT_EQ(getHookFeature("noSuchExport"), -1);
  EXPECT_EQ(testlog::since(mark).size(), 0u) << testlog::joined(mark);
}
