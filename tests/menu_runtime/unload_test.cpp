// Entry and the undo chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/instance.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"

namespace {
std::vector<std::string> g_ran;
void stepA(bool ending) { g_ran.push_back(ending ? "a ending" : "a"); }
void stepB(bool ending) { g_ran.push_back(ending ? "b ending" : "b"); }
void stepC(bool ending) { g_ran.push_back(ending ? "c ending" : "c"); }
const app::UndoStep kSteps[] = {{"a", stepA}, {"b", stepB}, {"c", stepC}};

struct Unload : ::testing::Test {
  static void SetUpTestSuite() { menufx::setUp(); }
  void SetUp() override {
    g_ran.clear();
    app::resetUndo();
  }
  void TearDown() override {
    app::useUndoSteps(nullptr, 0);
    app::setModule(nullptr);
  }
};

TEST_F(Unload, TheChainRunsOnceInOrderFromTheUnloadHandler) {
  app::useUndoSteps(kSteps, 3);
  app::onUnload();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"a", "b", "c"}));
  // The detach that follows later (a pinned module) runs nothing again.
  app::detach(false);
  app::onUnload();
  EXPECT_EQ(g_ran.size(), 3u);
  EXPECT_TRUE(app::undone());
}

TEST_F(Unload, DetachRunsTheChainWhenTheHandlerDidNot) {
  app::useUndoSteps(kSteps, 3);
  app::detach(true);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"a ending", "b ending", "c ending"}));
  app::detach(true);
  EXPECT_EQ(g_ran.size(), 3u);
}

TEST_F(Unload, LoadedAndFreedBeforeAFrameDoesAndLogsNothing) {
  instance::release();
  const uint64_t m = harness::mark();
  const HMODULE module = (HMODULE)0x7300000;
  app::attach(module);
  EXPECT_EQ(app::module(), (void*)module);
  app::detach(false);
  for (int i = 0; i < 3; ++i) fixture::frame();
  // Neither script ran (a UI script would log, a second worker would too).
  EXPECT_EQ(menufx::countMenuLines(m, ""), 0);
  if (HasFailure())
    for (const std::string& l : harness::linesSince(m)) ADD_FAILURE() << l;
  EXPECT_EQ(instance::statusText(), "no check");
}
}  // namespace
