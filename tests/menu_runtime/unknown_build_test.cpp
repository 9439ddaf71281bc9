// Start-up under a game build the menu was not made for, with the one-copy
// record's name already taken by a mutex.
#include <gtest/gtest.h>

#include "builds/buildtable.h"
#include "app/app.h"
#include "core/create.h"
#include "core/hookapi.h"
#include "core/instance.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "services/settingspages.h"
#include "ui/menu.h"

// Named mutexes and file mappings share one namespace in Windows, so the mutex makes the record's
// shared memory fail with error 6, an invalid handle. The menu must log that and still get ready.
TEST(UnknownBuild, NoticeNotLogAndTheMenuRunsWithoutTheRecord) {
  // Taken before the script first runs, because the name must already be in use by then.
  HANDLE squatter = CreateMutexW(nullptr, FALSE, instance::recordName().c_str());
  ASSERT_NE(squatter, nullptr);
  menufx::setUp();
  const uint64_t m = harness::mark();
  const HMODULE module = (HMODULE)0x7100000;
  hookapi::scriptRegister(module, app::uiScript);
  bool ready = false;
  // Start-up may need several frames: up to 100 are run, and the loop stops at the ready line.
  for (int i = 0; i < 100 && !ready; ++i) {
    menufx::frame();
    ready = menufx::countMenuLines(m, "v0.13.1-alpha ready (game 1577720620, Torvalen ") == 1;
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(menufx::countMenuLines(m, "instance: no shared memory (Windows error 6): running without the one-copy "
                                      "check"),
            1);
  EXPECT_EQ(instance::statusText(), "no check");
  int notices = 0;
  for (const ui::Notice& n : ui::noticeList())
    notices += n.text == "Lumicade v0.13.1-alpha: untested game build 1577720620 (made for Xbox Series 1.0.2.1)";
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(menufx::countMenuLines(m, "untested game build"), 0);
  hookapi::scriptUnregister(module);
  menufx::frame();
  CloseHandle(squatter);
}

TEST(UnknownBuild, TheNewestTableAfterOneWarning) {
  menufx::setUp();
  const uint64_t m = harness::mark();
  const engine::BuildTable* first = nullptr;
  const engine::BuildTable* second = nullptr;
  // Asked twice in one turn: the second ask must return the same table and log nothing more.
  ASSERT_GE(menufx::onGame([&] {
    first = engine::buildTable();
    second = engine::buildTable();
  }),
            0);
  EXPECT_EQ(menufx::countMenuLines(m, "engine: game build 1577720620 has no table in src/builds/; using 1794606036 "
                                      "(Xbox Series 1.0.2.1). Check the numbers before trusting them."),
            1);
  // A shorter text than above, so a second warning about another table would be counted too.
  EXPECT_EQ(menufx::countMenuLines(m, "has no table"), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // 0x6AF783D4 is 1794606036, the build the log line names as the one used.
  EXPECT_EQ(first->buildId, 0x6AF783D4u);
  EXPECT_EQ(first->combatAttributes[34], 113);
  EXPECT_EQ(first->combatFloats[10], 69);
  EXPECT_EQ(first->downedHealth, 20);
  EXPECT_EQ(first->wantedLevelNative, 0xF6740262543ACD06ull);
}

TEST(UnknownBuild, ACreateFallsBackToTheHooksSpawn) {
  menufx::setUp();
  const uint64_t m = harness::mark();
  game::Entity e;
  bool made = false;
  // e starts as the zero pair, and a create that fails must leave it so.
  ASSERT_GE(menufx::onGame([&] { made = game::createPed(0x1111, game::makeVector3(1, 2, 3), 0, &e); }, 2000), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "create ped 0x0000000000001111: only build 1.0.2.1 is known; trying "
                                      "Torvalen's spawnPed"),
            1);
  // The hook's spawn is asked, and on a build it does not know it declines too.
  int hookLines = 0;
  // rfind with position 0 matches only at the start of a line; each match adds 1.
  for (const std::string& l : harness::linesSince(m)) hookLines += l.rfind("spawnPed: off: game build 1577720620", 0) == 0;
  EXPECT_EQ(hookLines, 1);
  EXPECT_FALSE(made);
  EXPECT_TRUE(e.zero());
  EXPECT_FALSE(game::isMenuSpawned(e));
}

TEST(UnknownBuild, DiagnosticsShowsTheNumberUntested) {
  menufx::setUp();
  ui::Menu m;
  settings::buildDiagnostics(m);
  // Fatal, because the row at index 1 is read next.
  ASSERT_GE(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[1].key, "Game Build");
  EXPECT_EQ(ui::Row::valueText(m.rows[1]), "1577720620 (untested)");
}
