// The menu in the stand-in game under Wine, installed as a player installs it.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
using e2e::winPath;
// The plugin under each name, and its data folder beside it.
void installMenu(const e2e::Game& g, std::initializer_list<const wchar_t*> names) {
  e2e::installMenu(g, winPath(MENU_ASI), winPath(MENU_DATA), names);
}

const wchar_t* const kLongRun = L"--load-hook --frames 100000 --fps 60";
}  // namespace

TEST(MenuE2e, ReadyAfterTheHooksLines) {
  e2e::Game g = e2e::makeGame("menu-ready", {});
  installMenu(g, {L"Lumicade"});
  e2e::Run r = e2e::run(g, L"testgame.exe", kLongRun, 90000, L"", "v0.13.1-alpha ready");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int loaded = find(log, "plugin Lumicade.asi loaded");
  const int ready = find(log, "[Lumicade] v0.13.1-alpha ready (game 1794606036, Torvalen ");
  EXPECT_GE(loaded, 0);
  EXPECT_GT(ready, loaded);
  EXPECT_EQ(count(log, "[Lumicade] instance: "), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(MenuE2e, PerfLogTimesTheFrameAndAsksTheHookToo) {
  e2e::Game g = e2e::makeGame("menu-perf", {});
  installMenu(g, {L"Lumicade"});
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "perf_log=1\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", kLongRun, 120000, L"", "a frame on average");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int asked = find(log, "[Lumicade] perf: perf_log=1: Lumicade's per-frame steps are timed and logged every 10 s");
  const int hook = find(log, "perf: on (a plugin asked): the game thread's share and the overlay's repaints, every 10 s");
  const int report = find(log, "[Lumicade] perf: ");
  const int line = find(log, " frames in 10 s (");
  EXPECT_GE(asked, 0);
  EXPECT_GT(hook, asked);
  EXPECT_GT(line, hook);
  EXPECT_EQ(report, asked);
  if (line >= 0) {
    EXPECT_NE(log[line].find("a second): Lumicade "), std::string::npos) << log[line];
  }
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(MenuE2e, LearnsTheCameraRotationUnitsEarlyInPlay) {
  for (const bool radians : {false, true}) {
    const char* line = radians ? "[Lumicade] camera rotations are radians" : "[Lumicade] camera rotations are degrees";
    e2e::Game g = e2e::makeGame(radians ? "menu-units-rad" : "menu-units-deg", {});
    installMenu(g, {L"Lumicade"});
    const std::wstring args = std::wstring(kLongRun) + (radians ? L" --story cam-radians 1" : L"");
    e2e::Run r = e2e::run(g, L"testgame.exe", args, 90000, L"", line + 11);
    ASSERT_FALSE(r.timedOut) << line;
    auto log = e2e::hookLog(g);
    EXPECT_GT(find(log, line), find(log, "v0.13.1-alpha ready"));
    EXPECT_EQ(count(log, "camera rotations are"), 1);
    if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
  }
}

// The stand-in's --drop-native leaves exactly that native unbound for the hook.
TEST(MenuE2e, TheStandInLeavesADroppedNativeUnbound) {
  for (const bool drop : {false, true}) {
    e2e::Game g = e2e::makeGame(drop ? "drop-screen" : "drop-none", {"asker"});
    const std::wstring args =
        std::wstring(L"--load-hook --frames 100000 --fps 200") + (drop ? L" --drop-native GET_SCREEN_COORD_FROM_WORLD_COORD" : L"");
    e2e::Run r = e2e::run(g, L"testgame.exe", args, 60000, L"", "asker: ");
    ASSERT_FALSE(r.timedOut);
    const auto log = e2e::hookLog(g);
    EXPECT_GE(find(log, drop ? "asker: GET_SCREEN_COORD_FROM_WORLD_COORD unbound, GET_ENTITY_COORDS bound"
                             : "asker: GET_SCREEN_COORD_FROM_WORLD_COORD bound, GET_ENTITY_COORDS bound"),
              0)
        << e2e::joined(log);
  }
  e2e::Game g = e2e::makeGame("drop-bad", {});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--frames 5 --drop-native NO_SUCH_NATIVE");
  EXPECT_EQ(r.exitCode, 2u);
}

TEST(MenuE2e, OneCopyRunsTheGame) {
  e2e::Game g = e2e::makeGame("menu-copies", {"oldcopy", "waitcopy"});
  installMenu(g, {L"Lumicade", L"Lumicade2"});
  // A second hook, loaded later and off; the owner's scan 5 s on sees it.
  e2e::copyFile(e2e::hookFile(), g.dir + L"\\TorvalenOld.dll");
  e2e::Run r = e2e::run(g, L"testgame.exe", std::wstring(kLongRun) + L" --load-at 30 TorvalenOld.dll", 120000, L"",
                        "waiting copy ticks 8");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  // Whichever copy's UI script ran first owns the game; the other waits.
  EXPECT_EQ(count(log, "already runs this game"), 1);
  const int waits = find(log, "[Lumicade] instance: another Lumicade (");
  const std::string a = "(Lumicade.asi) already runs this game; this copy (Lumicade2.asi) waits and does nothing";
  const std::string b = "(Lumicade2.asi) already runs this game; this copy (Lumicade.asi) waits and does nothing";
  EXPECT_TRUE(waits >= 0 && (log[waits].find(a) != std::string::npos || log[waits].find(b) != std::string::npos));
  EXPECT_EQ(count(log, "v0.13.1-alpha ready"), 1);
  const int stopped = find(log, "[Lumicade] instance: oldcopy.asi at ");
  EXPECT_GE(stopped, 0);
  if (stopped >= 0) {
    EXPECT_NE(log[stopped].find("is another copy of Lumicade (older, or built from it): its scripts are stopped, so "
                                "nothing runs twice. Keep one of the two in the mods folder."),
              std::string::npos);
  }
  EXPECT_EQ(count(log, "is another copy of Lumicade (older, or built from it)"), 1);
  EXPECT_EQ(count(log, "[Lumicade] oldcopy.asi is another copy of Lumicade: stopped it so nothing runs twice. Remove "
                       "one of them from the mods folder."),
            1);
  // The two plugins' scripts are alike: the stopped one never ticks, the other one goes on.
  EXPECT_EQ(count(log, "old copy ticks"), 0);
  EXPECT_GE(find(log, "waiting copy ticks 8"), 0);
  EXPECT_EQ(count(log, "waitcopy.asi at "), 1);
  EXPECT_EQ(count(log, "Lumicade2.asi at ") + count(log, "Lumicade.asi at "), 1);
  EXPECT_EQ(count(log, "(it waits, so it does nothing)"), 2);
  const int twice = find(log, "[Lumicade] instance: Torvalen is loaded 2 times (");
  EXPECT_GE(twice, 0);
  if (twice >= 0) {
    EXPECT_NE(log[twice].find("TorvalenOld.dll"), std::string::npos) << log[twice];
  }
  EXPECT_EQ(count(log, "instance: Torvalen is loaded"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// The menu's module stays loaded through a reload (one of its threads holds
// it), so no detach runs then: the unload handler undid it before the hook
// freed it, and the new copy takes the game at once.
TEST(MenuE2e, APinnedReloadUndoesBeforeTheFreeAndLeavesTheNewCopyAlone) {
  e2e::Game g = e2e::makeGame("menu-pinned", {"pinner"});
  installMenu(g, {L"Lumicade"});
  e2e::Run r = e2e::run(g, L"testgame.exe", kLongRun, 120000, L"", "pinner: the old copy is freed");
  ASSERT_FALSE(r.timedOut);
  // Give the new copy time to show a wrong takeover, bounded by its lines.
  auto log = e2e::hookLog(g);
  const int pinned = find(log, "pinner: Lumicade pinned, asking for a reload");
  const int unloaded = find(log, "plugins unloaded (", pinned);
  const int second = find(log, "v0.13.1-alpha ready", unloaded);
  EXPECT_GE(pinned, 0);
  EXPECT_GT(unloaded, pinned);
  EXPECT_GT(second, unloaded);
  EXPECT_EQ(count(log, "v0.13.1-alpha ready"), 2);
  EXPECT_GE(find(log, "pinner: the old copy is still loaded; letting it go"), 0);
  EXPECT_GE(find(log, "pinner: the old copy is freed"), 0);
  // The old copy gave the game up in its unload handler.
  EXPECT_EQ(count(log, "already runs this game"), 0);
  EXPECT_EQ(count(log, "takes over"), 0);
  EXPECT_EQ(count(log, "another copy took over this game"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
