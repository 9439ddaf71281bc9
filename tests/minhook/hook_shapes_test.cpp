// Hooks on functions with the prologues game code uses, called through the
// detour and through the trampoline.
#include <gtest/gtest.h>

#include "MinHook.h"
#include "session.h"
#include "shape_check.h"

namespace {

using HookShapes = MinHookTest;

TEST_F(HookShapes, DetourRunsAndTrampolineBehavesAsTheOriginal) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  for (int i = 0; i < kShapes; ++i)
    if (hookableShapes()[i].anyMinHook) checkHookedShape(i);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// Many hooks at once share slot blocks; each keeps its own trampoline.
TEST_F(HookShapes, SeveralHooksEnabledTogether) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  ShapeFn fns[] = {shape_saves, shape_sub, shape_jcc, shape_call};
  for (int i = 0; i < 4; ++i) {
    void* o = nullptr;
    ASSERT_EQ(MH_CreateHook(reinterpret_cast<void*>(fns[i]), reinterpret_cast<void*>(detours[i]), &o), MH_OK);
    originals[i] = reinterpret_cast<ShapeFn>(o);
  }
  ASSERT_EQ(MH_EnableHook(MH_ALL_HOOKS), MH_OK);
  EXPECT_EQ(shape_saves(2), 7 + 1000);
  EXPECT_EQ(shape_sub(2), 7 + 1000);
  EXPECT_EQ(shape_jcc(2), 4 + 1000);
  EXPECT_EQ(shape_call(2), 103 + 1000);
  ASSERT_EQ(MH_DisableHook(MH_ALL_HOOKS), MH_OK);
  EXPECT_EQ(shape_saves(2), 7);
  EXPECT_EQ(shape_call(2), 103);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

}  // namespace
