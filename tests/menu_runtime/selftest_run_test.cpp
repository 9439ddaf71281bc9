// The self test's run against the stand-in's world, with the weapon-set
// native dropped: a line per test, the call the build lacks a FAIL.
#include <gtest/gtest.h>

#include <string>

#include "core/create.h"
#include "harness.h"
#include "menu_fixture.h"
#include "services/featurecalls.h"
#include "services/selftest.h"
#include "testgame/tasks.h"
#include "world_natives.h"

namespace {
constexpr uint64_t kGiveWeaponCollection = 0x338DA2FB7665FB50ull;

std::vector<settings::PedModel> standInPeds() {
  return {{0x6B13B6B43F959856ull, "Story", true}, {0x2000, "Ambient Male", false}, {0x1111, "Ambient Male", true}};
}

TEST(SelfTestRun, EveryTestLogsALineAndAMissingCallFails) {
  menufx::setUp();
  worldfx::bind();
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  settings::resetFeatureCalls();
  settings::featureCalls().pedModels = standInPeds;
  worldfx::drop(kGiveWeaponCollection);
  const uint64_t m = harness::mark();
  ASSERT_GE(menufx::onGame(selftest::run, 1000000), 0);
  worldfx::restore(kGiveWeaponCollection);
  settings::resetFeatureCalls();
  game::clearMenuSpawned();

  EXPECT_EQ(menufx::countMenuLines(m, "selftest: start (v0.13.1-alpha)"), 1);
  struct Case {
    const char* line;
  } cases[] = {
      {"selftest: PASS  an accepted ped model is known  -- 0x0000000000001111 "},
      {"selftest: PASS  create ped A"},
      {"selftest: PASS  create ped B"},
      {"selftest: PASS  nearby scan finds the test peds  -- "},
      {"selftest: FAIL  weapon set call accepted  -- not in this game build"},
      {"selftest: PASS  TASK_COMBAT_PED: A fights B"},
      {"selftest: PASS  delete ped A"},
      {"selftest: PASS  delete ped B"},
  };
  for (const Case& c : cases) EXPECT_EQ(menufx::countMenuLines(m, c.line), 1) << c.line;
  const int lines = menufx::countMenuLines(m, "selftest: PASS  ") + menufx::countMenuLines(m, "selftest: FAIL  ");
  EXPECT_EQ(lines, selftest::passed() + selftest::failed());
  EXPECT_EQ(menufx::countMenuLines(m, "selftest: done, " + std::to_string(selftest::passed()) + " passed, " +
                                          std::to_string(selftest::failed()) + " failed"),
            1);
}

}  // namespace
