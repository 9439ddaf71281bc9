// The UI script's frame: the clock behind a seam, the step rows the test's own.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/notices.h"
#include "core/perf.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"

namespace {
// The step functions capture nothing, so what they see goes into these file-level variables, which
// SetUp clears before each test.
std::vector<float> g_dts;
int g_recoveries = 0;
bool g_pedExists = false;

void recordDt(double, float dt) { g_dts.push_back(dt); }
void recover(double, float) { ++g_recoveries; }
bool pedExists() { return g_pedExists; }

// LoopParts takes a pointer and a count, so the rows must outlive every frame that runs them.
const app::Step kRecord[] = {{"test::recordDt", recordDt}};
const app::Step kRecovery[] = {{"test::recover", recover}};

// Each test starts from the default loop parts and replaces the clock, the ped check, the feature
// list and the recovery list. The input list keeps its default rows unless a test sets its own.
// The parts are one shared object, so TearDown puts the defaults back.
struct Loop : ::testing::Test {
  static void SetUpTestSuite() { menufx::setUp(); }
  void SetUp() override {
    g_dts.clear();
    g_recoveries = 0;
    g_pedExists = false;
    app::LoopParts& p = app::loopParts();
    p = app::defaultLoopParts();
    p.clock = menufx::clock;
    p.playerPedExists = pedExists;
    p.features = {kRecord, 1};
    p.recovery = kRecovery;
    p.recoveryCount = 1;
    // The claim comes before any frame because app::frame waits for as long as another copy owns
    // the game.
    ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  }
  void TearDown() override {
    app::loopParts() = app::defaultLoopParts();
    // The hook set by a test captures its locals by reference and would dangle once the test has
    // returned.
    fixture::onFrame = nullptr;
  }
};

TEST_F(Loop, FrameDeltaIsClampedToATenthOfASecond) {
  // The delta is now minus prev, held between 0 and 0.1. The first row's 0.25 s becomes 0.1, the
  // 16 ms frame passes unchanged, and a clock one second behind gives 0 instead of -1.
  struct Case {
    const char* what;
    double prev, now;
    float dt;
  } cases[] = {
      {"first frame, long after the end of start-up", 100.0, 100.25, 0.1f},
      {"an ordinary frame", 100.0, 100.016, 0.016f},
      {"the clock went back", 100.0, 99.0, 0.0f},
      {"a stall of any length", 100.0, 5000.0, 0.1f},
  };
  for (const Case& c : cases) {
    g_dts.clear();
    ASSERT_GE(menufx::onGame([&] {
      app::Loop loop;
      loop.prev = c.prev;
      menufx::clockNow = c.now;
      app::frame(loop);
      // prev takes the true time even when the delta was clamped, so a stall is not paid out over
      // the frames after it.
      EXPECT_EQ(loop.prev, c.now) << c.what;
    }),
              0);
    ASSERT_EQ(g_dts.size(), 1u) << c.what;
    EXPECT_NEAR(g_dts[0], c.dt, 1e-6) << c.what;
  }
}

TEST_F(Loop, AfterAReclaimTheDeltaCountsFromTheWaitsEnd) {
  instance::SharedBlock* other = menufx::record();
  ASSERT_NE(other, nullptr);
  const uint64_t m = harness::mark();
  int waited = 0;
  app::Loop loop;
  loop.prev = menufx::clockNow;
  // Another copy takes the game; it gives it up three frames later.
  other->owner = 0x5A5A0000;
  // The clock moves one second a frame while the other copy holds the game. On the third frame the
  // owner is cleared, and the check on owner stops the count there, so waited ends at 3.
  fixture::onFrame = [&] {
    menufx::clockNow += 1.0;
    if (other->owner == 0x5A5A0000 && ++waited == 3) other->owner = 0;
  };
  ASSERT_GE(menufx::onGame([&] { app::frame(loop); }), 0);
  EXPECT_EQ(waited, 3);
  // No step ran while this copy waited; the one frame after it measured from the wait's end.
  ASSERT_EQ(g_dts.size(), 1u);
  // A delta measured from the old prev would cover the whole wait and be clamped to 0.1. Exactly 0
  // shows that the clock was read again after the wait.
  EXPECT_EQ(g_dts[0], 0.0f);
  EXPECT_EQ(menufx::countMenuLines(m, "instance: another copy took over this game; this copy ("), 1);
  EXPECT_FALSE(instance::anotherCopyOwns());
}

TEST_F(Loop, RecoveryRunsOnceAtTheFirstFrameWithAPlayerPed) {
  app::Loop loop;
  // The same Loop is used by every call, because the flag that recovery has run lives in it. The
  // script wait gives each app::frame a game frame of its own.
  auto frames = [&](int n) {
    ASSERT_GE(menufx::onGame([&] {
      for (int i = 0; i < n; ++i) {
        app::frame(loop);
        hookapi::scriptWait(0);
      }
    }),
              0);
  };
  frames(3);
  EXPECT_EQ(g_recoveries, 0);
  // The feature steps do not wait for the ped: they ran in all three frames while recovery was
  // held back.
  EXPECT_EQ(g_dts.size(), 3u);
  g_pedExists = true;
  frames(1);
  EXPECT_EQ(g_recoveries, 1);
  frames(3);
  EXPECT_EQ(g_recoveries, 1);
  EXPECT_TRUE(loop.recovered);
}

TEST_F(Loop, UnloadedStopsTheStepsButNotTheHeartbeat) {
  instance::SharedBlock* other = menufx::record();
  ASSERT_NE(other, nullptr);
  const int64_t before = other->heartbeat;
  // SetUp does not reset this global, so the test clears it itself before its checks.
  app::unloaded = true;
  ASSERT_GE(menufx::onGame([] {
    app::Loop loop;
    app::frame(loop);
    app::frame(loop);
  }),
            0);
  app::unloaded = false;
  EXPECT_TRUE(g_dts.empty());
  // One beat for each of the two frames: the record still shows a live owner after an unload.
  EXPECT_EQ(other->heartbeat, before + 2);
}

namespace {
std::vector<std::string> g_ran;
void ranA(double, float) { g_ran.push_back("a"); }
void ranB(double, float) { g_ran.push_back("b"); }
void unloads(double, float) {
  g_ran.push_back("unload");
  app::unloaded = true;
}
const app::Step kA{"test::a", ranA}, kB{"test::b", ranB}, kUnload{"test::unload", unloads};
}  // namespace

// The Unload row runs from the input (the menu's own row) or from a feature
// step (a key bound to it): the steps after it in that frame do not run, in
// either list, timed or not.
TEST_F(Loop, NoStepRunsAfterTheUnloadRowInItsFrame) {
  struct Case {
    const char* what;
    std::vector<app::Step> input, features;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {"from the input", {kA, kUnload}, {kB}, {"a", "unload"}},
      {"from the input, a row after it", {kUnload, kA}, {kB}, {"unload"}},
      {"from a feature step", {kA}, {kUnload, kB}, {"a", "unload"}},
      {"the last feature step", {kA}, {kB, kUnload}, {"a", "b", "unload"}},
  };
  // Both settings are tried so that the stop holds with and without per-step timing.
  for (const bool timed : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (timed ? ", timed" : ""));
      g_ran.clear();
      perf::setEnabled(timed);
      app::LoopParts& p = app::loopParts();
      // The lists point into the case's own vectors, which live until the end of the test.
      p.input = {c.input.data(), c.input.size()};
      p.features = {c.features.data(), c.features.size()};
      // The second frame shows that the stop lasts: with {kA, kUnload} the first frame records "a"
      // and "unload", and the second adds nothing.
      ASSERT_GE(menufx::onGame([] {
        app::Loop loop;
        app::frame(loop);
        app::frame(loop);
      }),
                0);
      // The flag must be cleared before the next case, or none of its steps would run.
      app::unloaded = false;
      perf::setEnabled(false);
      perf::reset();
      EXPECT_EQ(g_ran, c.ran);
    }
}

// The frame's tail neither: with per-step timing on, a frame 11 s into the
// period logs the period, unless a step of it ran Unload.
TEST_F(Loop, TheUnloadFrameLogsNoTimingPeriod) {
  for (const bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "a step runs Unload" : "no Unload");
    perf::reset();
    perf::setEnabled(true);
    // Both variants have two rows in the second frame and differ only in whether the last one
    // unloads.
    const app::Step first[] = {kA}, second[] = {kA, unload ? kUnload : kB};
    const uint64_t m = harness::mark();
    ASSERT_GE(menufx::onGame([&] {
      app::Loop loop;
      // The first frame opens the period at 100 and the second comes at 111, past the 10 s mark,
      // so a report is due in that frame. It counts both frames.
      menufx::clockNow = 100.0;
      app::loopParts().features = {first, 1};
      app::frame(loop);
      menufx::clockNow = 111.0;
      app::loopParts().features = {second, 2};
      app::frame(loop);
    }),
              0);
    app::unloaded = false;
    perf::setEnabled(false);
    perf::reset();
    EXPECT_EQ(menufx::countMenuLines(m, "perf: 2 frames in 11 s"), unload ? 0 : 1);
  }
}

TEST_F(Loop, UiScriptStartsOnceLogsReadyAndTimesWithPerfLog) {
  // perf_log=1 in the data folder's settings.ini, read at start-up.
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + L"settings.ini", "perf_log=1\n"));
  // Empty lists leave nothing to time, which is why the report ends right after "Most: ".
  app::loopParts().features = {nullptr, 0};
  app::loopParts().input = {nullptr, 0};
  ui::clearNotices();
  const uint64_t m = harness::mark();
  bool reported = false;
  // Half a second a frame makes 10 s after 20 steps of the clock. The frames at both ends count,
  // so the line says 21 frames and 2.1 a second.
  fixture::onFrame = [&] { menufx::clockNow += 0.5; };
  HMODULE module = (HMODULE)0x7100000;
  hookapi::scriptRegister(module, app::uiScript);
  for (int i = 0; i < 200 && !reported; ++i) {
    menufx::frame();
    reported = menufx::countMenuLines(m, "perf: 21 frames in 10 s (2.1 a second): Lumicade ") == 1;
  }
  EXPECT_TRUE(reported);
  // Registered again while the first script is still running: the second entry must log its line
  // and stop without a second "ready".
  hookapi::scriptRegister(module, app::uiScript);
  for (int i = 0; i < 3; ++i) menufx::frame();
  hookapi::scriptUnregister(module);
  menufx::frame();
  // Start-up switched timing on in the menu and in the hook, so both are switched off here. The
  // settings file goes too, or a later start-up in this data folder would read it.
  perf::setEnabled(false);
  perf::reset();
  hookapi::setPerfLog(0);
  DeleteFileW((util::dataFolder() + L"settings.ini").c_str());

  const std::vector<std::string> lines = harness::linesSince(m);
  // Gives the index of the first line holding the text, or -1. The comparisons below chain from
  // perfLine being at least 0, so a missing line fails them as well as a wrong order.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return int(i);
    return -1;
  };
  const int perfLine = at("[Lumicade] perf: perf_log=1: Lumicade's per-frame steps are timed and logged every 10 s");
  const int hookPerf = at("perf: on (a plugin asked): the game thread's share and the overlay's repaints, every 10 s");
  const int ready = at("[Lumicade] v0.13.1-alpha ready (game 1794606036, Torvalen ");
  EXPECT_GE(perfLine, 0);
  EXPECT_GT(hookPerf, perfLine);
  EXPECT_GT(ready, hookPerf);
  // The report holds no rows: the list after "Most: " is empty.
  const int report = at("[Lumicade] perf: 21 frames");
  ASSERT_GE(report, 0);
  // "Most: " is six characters long. The assertion above keeps a report index of -1 from being
  // used here.
  EXPECT_EQ(lines[report].substr(lines[report].size() - 6), "Most: ");
  EXPECT_EQ(menufx::countMenuLines(m, "UI script started a second time in this copy: the second one stops"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "v0.13.1-alpha ready"), 1);
  // The layer's name and the key of Open / Close Menu under it.
  EXPECT_EQ(menufx::countMenuLines(m, "Torvalen 000D00, VIctory): F7 opens the menu"), 1);
  // The known build: no "untested game build" notice.
  for (const ui::Notice& n : ui::noticeList()) EXPECT_EQ(n.text.find("untested game build"), std::string::npos);
  if (HasFailure())
    for (const std::string& l : lines) ADD_FAILURE() << l;
}
}  // namespace

// The menu's own step table: input, then the features, then the drawing
// steps, each label at its row of the frame's 48.
TEST(LoopSteps, TheMenusRowsAreTheFramesFortyEightInOrder) {
  static const char* const kRows[48] = {
      "pads::tick",        "ui::tick",           "keybinds::tick",         "search::tick",
      "favorites::tick",   "bookmarks::tickHotkeys", "models::validateSome", "game::learnRotationUnits",
      "game::trackAim",    "player::tick",       "trainingMenu::tick",     "criminal::tick",
      "relation::tick",    "heat::tick",         "remember::tick",         "updates::tick",
      "weapons::tick",     "aimassist::tick",    "vehicles::tick",         "wardrobe::tick",
      "teleport::tick",    "speedometer::tick",  "visuals::tick",          "peds::tick",
      "wearlook::tick",    "failsafe::tick",     "game::transformTick",    "npc::tick",
      "bodyguards::tick",  "world::tick",        "sandbox::tick",          "noclip::tick",
      "animals::tick",     "freecam::tick",      "spooner::tick",          "vspawn::tickLate",
      "firstperson::tick", "selftest::tick",     "lab::tick",              "bodyshape::tick",
      "addons::tick",      "npc::drawHud",       "freecam::drawHud",       "noclip::drawHud",
      "spooner::drawHud",  "visuals::draw",      "aimassist::draw",        "speedometer::draw",
  };
  // Read from the defaults, not from loopParts(), so nothing that the tests above replaced can
  // show up here.
  const app::LoopParts parts = app::defaultLoopParts();
  std::vector<std::string> got;
  for (size_t i = 0; i < parts.input.count; ++i) got.push_back(parts.input.rows[i].label);
  for (size_t i = 0; i < parts.features.count; ++i) got.push_back(parts.features.rows[i].label);
  // The split matters as well as the order: 2 input rows, then 46 in the feature list, which also
  // holds the drawing steps.
  EXPECT_EQ(parts.input.count, 2u);
  EXPECT_EQ(got, std::vector<std::string>(std::begin(kRows), std::end(kRows)));
  for (size_t i = 0; i < parts.features.count; ++i) EXPECT_TRUE(parts.features.rows[i].run) << parts.features.rows[i].label;
}
