// The weather fix over the known build's weather code and data, placed at
// their fixed addresses in this program as the stand-in game places them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "core/folders.h"
#include "core/hookapi.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/weather.h"
#include "player/weatherfix.h"
#include "player/weathermem.h"
#include "player/world.h"
#include "story_fixture.h"
#include "testgame/weather.h"
#include "testgame/weatherfix.h"
#include "ui/menu.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace worldtest;
namespace tf = tgweatherfix;

namespace {
uint8_t* base() { return (uint8_t*)hookapi::getGameBase(); }

void patchBytes(uint8_t* out) { memcpy(out, base() + tf::kPatchAt, 3); }

struct WeatherFix : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(tf::placed());
    // Every test starts from the game's own bytes (a test's fix stays on).
    DWORD old;
    ASSERT_TRUE(VirtualProtect(base() + tf::kPatchAt, 3, PAGE_EXECUTE_READWRITE, &old));
    memcpy(base() + tf::kPatchAt, "\x41\xB0\x01", 3);
  }
};

// One pass a second: the clock moves on, a game frame runs, the world ticks.
void seconds(int n) {
  for (int i = 0; i < n; ++i) {
    now += 1.0;
    menufx::frame();
    tick();
  }
}

void fixOn() {
  weatherfix::settings().fixOn = true;
  onGame([] { weatherfix::fixSwitched(); });
}

TEST_F(WeatherFix, ThePatchLetsTimedWeatherEndAndUnloadPutsTheBytesBack) {
  uint8_t b[3];
  onGame([] { tf::startTimed(3, 0); });
  EXPECT_EQ(tf::at<uint8_t>(tf::kTimedFlag), 1) << "the game's routine stores 1";
  const uint64_t m = harness::mark();
  fixOn();
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: ready on Xbox Series 1.0.2.1 (season 0 part 0, forced -1, frozen 0, "
                                      "timed 3, hold 0)"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: timed weather now ends as the script asked (patched)"), 1);
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\x88\xD8", 3), 0);
  onGame([] { tf::startTimed(3, 0); });
  EXPECT_EQ(tf::at<uint8_t>(tf::kTimedFlag), 0) << "patched, the script's own value";
  // Timed Weather Ends Properly off and on again.
  weatherfix::settings().timedEnds = false;
  onGame([] { weatherfix::timedSwitched(); });
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\xB0\x01", 3), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: timed weather back as the game has it"), 1);
  weatherfix::settings().timedEnds = true;
  onGame([] { weatherfix::timedSwitched(); });
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\x88\xD8", 3), 0);
  onGame([] { weatherfix::shutdown(); });
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\xB0\x01", 3), 0);
  EXPECT_FALSE(weatherfix::patched());
}

TEST_F(WeatherFix, AnotherFixsPatchIsLeftInPlace) {
  DWORD old;
  ASSERT_TRUE(VirtualProtect(base() + tf::kPatchAt, 3, PAGE_EXECUTE_READWRITE, &old));
  memcpy(base() + tf::kPatchAt, "\x41\x88\xD8", 3);
  const uint64_t m = harness::mark();
  fixOn();
  seconds(8);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: timed weather is already fixed (another weather fix is on)"), 1);
  onGame([] { weatherfix::shutdown(); });
  uint8_t b[3];
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\x88\xD8", 3), 0);
  memcpy(base() + tf::kPatchAt, "\x41\xB0\x01", 3);
}

TEST_F(WeatherFix, ABrokenAnchorOrAnotherBuildKeepsTheFixOff) {
  int n = 0;
  const tf::Anchor& a = tf::anchors(&n)[0];
  int32_t d;
  memcpy(&d, base() + a.rva + a.at, 4);
  const int32_t broken = d + 4;
  memcpy(base() + a.rva + a.at, &broken, 4);
  uint64_t m = harness::mark();
  fixOn();
  memcpy(base() + a.rva + a.at, &d, 4);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: off: the instruction at 0x2370F62 points at 0xAB461D4, not 0xAB461D0"),
            1);
  EXPECT_TRUE(hasNotice("Fix Game Weather isn't available: the weather code isn't where 1.0.2.1 has it"));
  EXPECT_FALSE(weatherfix::settings().fixOn);
  EXPECT_EQ(weatherfix::missionRunning(), -1);

  // Another build: the image's time stamp changed for the check.
  weatherfix::resetState();
  ui::clearNotices();
  uint8_t* image = base();
  uint32_t* stamp = (uint32_t*)(image + *(int32_t*)(image + 0x3C) + 8);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(stamp, 4, PAGE_READWRITE, &old));
  const uint32_t known = *stamp;
  *stamp = 0x5E0A1B2C;
  m = harness::mark();
  fixOn();
  *stamp = known;
  VirtualProtect(stamp, 4, old, &old);
  EXPECT_TRUE(hasNotice("Fix Game Weather isn't available: only for Xbox Series 1.0.2.1 (Rockstar fixed the weather in "
                        "1.0.2.2)"));
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: off: game build 1577720620 isn't Xbox Series 1.0.2.1"), 1);
  EXPECT_FALSE(weatherfix::settings().fixOn);
  EXPECT_EQ(weatherfix::missionRunning(), -1);
}

TEST_F(WeatherFix, AfterAMissionAForcedWeatherGoesAfterTwentySecondsOfRunningClock) {
  fixOn();
  tf::at<uint8_t>(tf::kMissionA) = 1;
  seconds(6);
  EXPECT_EQ(weatherfix::missionRunning(), 1);
  tf::at<uint8_t>(tf::kMissionA) = 0;
  tf::at<int32_t>(tf::kForced) = 7;
  // A paused clock does not count.
  tgweather::configure("clock-paused", "1");
  const uint64_t m = harness::mark();
  seconds(40);
  EXPECT_EQ(tf::at<int32_t>(tf::kForced), 7);
  tgweather::configure("clock-paused", "0");
  seconds(15);
  EXPECT_EQ(tf::at<int32_t>(tf::kForced), 7);
  seconds(8);
  EXPECT_EQ(tf::at<int32_t>(tf::kForced), -1);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: let go of a stuck weather (after a mission): forced 7 -> -1"), 1);
  onGame([] { EXPECT_EQ(weatherfix::fixedThisSessionText().rfind("0 season changes, 1 weathers let go, 0 holds cleared (", 0), 0u); });
}

TEST_F(WeatherFix, AHoldTwoDaysAheadIsClearedOneWithinADayKept) {
  fixOn();
  seconds(6);
  const int64_t expected = tgweather::epochSeconds() + 21600;  // the calendar's quarter day
  tf::at<int32_t>(tf::kHold) = (int32_t)(expected + 3600);
  seconds(2);
  EXPECT_NE(tf::at<int32_t>(tf::kHold), 0);
  const uint64_t m = harness::mark();
  tf::at<int32_t>(tf::kHold) = (int32_t)(expected + 2 * 86400);
  seconds(2);
  EXPECT_EQ(tf::at<int32_t>(tf::kHold), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: cleared a weather hold +1727"), 1);
}

// Experimental Options off during play: Fix Game Weather holds nothing: its
// patch comes out as its switch-off takes it out, no pass clears a hold, and
// its status says it is off; the row stays on, and on again the fix works.
TEST_F(WeatherFix, ExperimentalOptionsOffHoldNothingOfTheFix) {
  fixOn();
  seconds(6);
  ASSERT_TRUE(weatherfix::patched());
  ui::experimentalOptions = false;
  seconds(2);
  uint8_t b[3];
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\xB0\x01", 3), 0) << "the game's own bytes";
  EXPECT_FALSE(weatherfix::patched());
  const int64_t expected = tgweather::epochSeconds() + 21600;
  tf::at<int32_t>(tf::kHold) = (int32_t)(expected + 2 * 86400);
  seconds(4);
  EXPECT_NE(tf::at<int32_t>(tf::kHold), 0) << "no pass while they are off";
  onGame([] { EXPECT_EQ(weatherfix::statusText(), "Off"); });
  EXPECT_TRUE(weatherfix::settings().fixOn) << "the row stays on";

  ui::experimentalOptions = true;
  seconds(2);
  EXPECT_TRUE(weatherfix::patched());
  EXPECT_EQ(tf::at<int32_t>(tf::kHold), 0);
  onGame([] { EXPECT_EQ(weatherfix::statusText(), "Working"); });
}

TEST_F(WeatherFix, FollowTheStoryNeverGoesBackAPickedSeasonGoesBothWays) {
  tf::at<uint32_t>(tf::kSeason) = 2;  // Early Summer
  ASSERT_EQ(tf::configure("story-season", "2"), 1);
  fixOn();
  seconds(20);
  EXPECT_EQ(tf::at<uint32_t>(tf::kSeason), 2u) << "the story is in spring: the season stays";
  onGame([] { EXPECT_EQ(weatherfix::storySeasonText(), "Early Spring"); });
  const uint64_t m = harness::mark();
  weatherfix::settings().seasonPick = 3;  // Early Spring, backwards
  seconds(12);
  EXPECT_EQ(tf::at<uint32_t>(tf::kSeason), 1u);
  EXPECT_EQ(tf::at<uint32_t>(tf::kPart), 0u);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: season Early Summer -> Early Spring (picked; 0x"), 1);
  weatherfix::settings().seasonPick = 8;  // Late Autumn, forwards
  seconds(12);
  EXPECT_EQ(tf::at<uint32_t>(tf::kSeason), 3u);
  EXPECT_EQ(tf::at<uint32_t>(tf::kPart), 1u);
  // Follow the Story moves forwards.
  weatherfix::settings().seasonPick = 0;
  tf::at<uint32_t>(tf::kSeason) = 0;
  tf::at<uint32_t>(tf::kPart) = 0;
  seconds(12);
  EXPECT_EQ(tf::at<uint32_t>(tf::kSeason), 1u);
  EXPECT_EQ(menufx::countMenuLines(m, "(as the story stands; 0x"), 1);
}

TEST_F(WeatherFix, ASeasonThatKeepsChangingBackIsLeftForTenMinutes) {
  ASSERT_EQ(tf::configure("season-refuse", "1"), 1);
  weatherfix::settings().seasonPick = 5;
  fixOn();
  const uint64_t m = harness::mark();
  seconds(100);
  EXPECT_EQ(menufx::countMenuLines(m, " NOT TAKEN"), 8);
  EXPECT_EQ(menufx::countMenuLines(m, "weather fix: the season was set 8 times in 10 minutes and keeps changing back: "
                                      "waiting 10 minutes"),
            1);
  tf::configure("season-refuse", "0");
}
// Another build for the length of fn: the image's time stamp changed.
void asAnotherBuild(const std::function<void()>& fn) {
  uint8_t* image = base();
  uint32_t* stamp = (uint32_t*)(image + *(int32_t*)(image + 0x3C) + 8);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(stamp, 4, PAGE_READWRITE, &old));
  const uint32_t known = *stamp;
  *stamp = 0x5E0A1B2C;
  fn();
  *stamp = known;
  VirtualProtect(stamp, 4, old, &old);
}

TEST_F(WeatherFix, SnowWritesTheGamesSnowLevelAndUnloadPutsItBack) {
  const uint64_t m = harness::mark();
  onGame([] { weather::snowOn(5); });
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), 1.0f);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow level ready (override now -0.01)"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow level 1.00 (game snow level 1.00)"), 1);
  onGame([] { weather::snowOn(3); });
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), 0.8f);
  onGame([] { weather::shutdown(); });
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), -0.01f);
}

// Snow kept through a reload: the chain's unload step gives the game its own
// snow level back, and the next copy, taking the snow over, holds its level
// again (its restore leaves a taken-over row alone); its Turn Everything Off
// gives the level back.
TEST_F(WeatherFix, SnowKeptThroughAReloadHoldsItsSnowLevelInTheNextCopy) {
  const std::wstring state = util::dataFolder() + L"state.ini";
  DeleteFileW(state.c_str());
  onGame([] { weather::snowOn(3); });
  ASSERT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), 0.8f);
  onGame([] {
    weather::turnOffExcept([](const void*) { return true; });
    weather::handOver();
    weather::shutdown();
  });
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), -0.01f);
  weather::resetState();
  onGame(weather::takeOver);
  EXPECT_EQ(weather::state().snowActive, 3);
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), 0.8f);
  onGame(weather::resetIfActive);
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), -0.01f);
  DeleteFileW(state.c_str());
}

TEST_F(WeatherFix, OnAnotherBuildTheSnowLevelIsNeverWritten) {
  const uint64_t m = harness::mark();
  asAnotherBuild([] {
    onGame([] { weather::snowOn(5); });
    onGame([] { weather::snowOn(4); });
    onGame([] { weather::shutdown(); });
  });
  EXPECT_FLOAT_EQ(tf::at<float>(tf::kSnowLevel), -0.01f);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow level off: game build 1577720620 isn't 1.0.2.1"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow without the snow level (not 1.0.2.1)"), 2);
}
TEST_F(WeatherFix, TimedScriptWeatherEndsOnlyOncePatched) {
  auto timedRun = [] {
    tf::configure("timed-weather-at", std::to_string(fixture::frames() + 1));
    for (int i = 0; i < 125; ++i) menufx::frame();
    return tf::at<int32_t>(tf::kTimed);
  };
  EXPECT_EQ(timedRun(), 3) << "the game's routine keeps it for good";
  tf::at<int32_t>(tf::kTimed) = -1;
  tf::at<uint8_t>(tf::kTimedActive) = 0;
  fixOn();
  EXPECT_TRUE(weatherfix::patched());
  EXPECT_EQ(timedRun(), -1) << "patched: it ends when the script asked";
  onGame([] { weatherfix::shutdown(); });
}
TEST_F(WeatherFix, LetGoNowAndTheRowTextsSayWhoHasTheWeather) {
  onGame([] { EXPECT_EQ(weatherfix::statusText(), "Off"); });
  fixOn();
  struct Case {
    const char* name;
    uint8_t mission;
    bool menuWeather;
    int32_t forced;
    const char* notice;
    const char* status;
    const char* lock;
  };
  const Case cases[] = {
      {"mission", 1, false, 4, "A mission or activity has the weather: try again in free roam",
       "Waiting: a mission or activity has the weather", "Held by a script"},
      {"menu weather", 0, true, -1, "Your Time & Weather settings have the weather: use Back to Normal Weather there",
       "Waiting: your Time & Weather settings are in force", "Lumicade's weather"},
      {"forced", 0, false, 4, "Weather handed back to the weather cycle", "Working", "Held by a script"},
      {"free", 0, false, -1, "The weather isn't stuck: it follows the season", "Working", "None: following the season"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::clearNotices();
    weather::resetState();
    if (c.menuWeather) onGame([] { weather::setWeather(0); });
    tf::at<uint8_t>(tf::kMissionA) = c.mission;
    if (!c.menuWeather) tf::at<int32_t>(tf::kForced) = c.forced;
    onGame([&] {
      EXPECT_EQ(weatherfix::statusText(), c.status);
      EXPECT_EQ(weatherfix::weatherLockText(), c.lock);
      weatherfix::letGoNow();
    });
    EXPECT_TRUE(hasNotice(c.notice)) << (notices().empty() ? "" : notices().back());
  }
  EXPECT_EQ(tf::at<int32_t>(tf::kForced), -1);
  onGame([] { EXPECT_EQ(weatherfix::fixedThisSessionText().rfind("0 season changes, 1 weathers let go, 0 holds cleared (Let go of a stuck weather, 0 s ago)", 0), 0u); });
  tf::at<uint8_t>(tf::kMissionA) = 0;
}

// The fix's code store while another thread runs those very bytes over and
// over: every run stores the game's 1 or the script's own 0, never what a
// half-written instruction does (0xD8 from 41 B0 D8, or a store through R9
// from 41 88 01).
TEST_F(WeatherFix, TheBytesChangeWhileAnotherThreadRunsThem) {
  uint8_t* const at = base() + tf::kPatchAt;
  auto* const routine = (void (*)(uint64_t, uint64_t, uint64_t, volatile uint8_t*))(void*)(base() + tf::kTimedRoutine);
  volatile uint8_t spare = 0x5A;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> runs{0}, bad{0};
  std::thread runner([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      routine(0, 0, 0, &spare);
      const uint8_t stored = tf::at<uint8_t>(tf::kTimedFlag);
      if ((stored != 0 && stored != 1) || spare != 0x5A) {
        bad.fetch_add(1);
        spare = 0x5A;
      }
      runs.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (runs.load() < 1000) Sleep(0);
  int failed = 0;
  for (int i = 0; i < 1000000; ++i) {
    const bool fix = i % 2 == 0;
    if (!weathermem::swapCode(at, fix ? "\x41\xB0\x01" : "\x41\x88\xD8", fix ? "\x41\x88\xD8" : "\x41\xB0\x01", 3))
      ++failed;
  }
  stop = true;
  runner.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(bad.load(), 0u) << "of " << runs.load() << " runs";
  uint8_t b[3];
  patchBytes(b);
  EXPECT_EQ(memcmp(b, "\x41\xB0\x01", 3), 0);
}

// Single steps over the fix's code store: after every instruction the three
// bytes are looked at; they go from the old instruction to the new one in one
// step, never through a mix of the two (which a copy that writes them in two
// stores shows, whatever the other threads' timing).
namespace stepping {
const uint8_t* watched = nullptr;
volatile LONG active = 0, on = 0;
int steps = 0, mixed = 0;
LONG CALLBACK onStep(EXCEPTION_POINTERS* e) {
  if (e->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || GetCurrentThreadId() != (DWORD)active)
    return EXCEPTION_CONTINUE_SEARCH;
  if (on) {
    ++steps;
    if (memcmp(watched, "\x41\xB0\x01", 3) && memcmp(watched, "\x41\x88\xD8", 3)) ++mixed;
    e->ContextRecord->EFlags |= 0x100;  // the trap flag again, for the next instruction
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}
void run(const std::function<void()>& store) {
  steps = mixed = 0;
  void* handler = AddVectoredExceptionHandler(1, onStep);
  active = (LONG)GetCurrentThreadId();
  on = 1;
  __asm__ volatile("pushfq; orq $0x100, (%%rsp); popfq" ::: "memory", "cc");
  store();
  on = 0;  // the one step after this store is the last
  active = 0;
  RemoveVectoredExceptionHandler(handler);
}
}  // namespace stepping

TEST_F(WeatherFix, TheCodeStoreChangesTheBytesInOneInstruction) {
  uint8_t* const at = base() + tf::kPatchAt;
  stepping::watched = at;
  struct Case {
    const char *from, *expect, *to;
    bool ok;
  } cases[] = {{"\x41\xB0\x01", "\x41\xB0\x01", "\x41\x88\xD8", true},
               {"\x41\x88\xD8", "\x41\x88\xD8", "\x41\xB0\x01", true},
               {"\x41\x88\xD8", "\x41\xB0\x01", "\x41\x88\xD8", false}};  // not what was expected: left
  for (const Case& c : cases) {
    memcpy(at, c.from, 3);
    const uint64_t around = *(const uint64_t*)((uintptr_t)at & ~(uintptr_t)7);
    bool ok = !c.ok;
    stepping::run([&] { ok = weathermem::exchange(at, c.expect, c.to, 3); });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(memcmp(at, c.ok ? c.to : c.from, 3), 0);
    EXPECT_GT(stepping::steps, 3);
    EXPECT_EQ(stepping::mixed, 0) << "of " << stepping::steps << " steps";
    // The other five bytes of the word stay as they were.
    const uint64_t now = *(const uint64_t*)((uintptr_t)at & ~(uintptr_t)7);
    EXPECT_EQ(now & ~(0xFFFFFFull << 8), around & ~(0xFFFFFFull << 8));
  }
  memcpy(at, "\x41\xB0\x01", 3);
  // Three bytes across two aligned words are refused.
  EXPECT_FALSE(weathermem::exchange(base() + tf::kPatchAt + 6, "\x67\xBD\x4D", "\x00\x00\x00", 3));
}
}  // namespace
