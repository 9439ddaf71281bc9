// The Time & Weather, Mission and Fix Game Weather pages walked by the menu
// driver in the stand-in game (a go ends with Enter on its last row); each run ends a few frames after the driver
// is done, so the stand-in writes its state dump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "e2e.h"
// after windows.h
#include <tlhelp32.h>

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// What a run leaves behind, one string per line. Both vectors are read from the game's folder
// after the process has ended, so the tests check a finished run.
struct Played {
  std::vector<std::string> log, dump;
};

// Builds a fresh game folder under the given name, installs the menu, writes the actions where the
// driver reads them and runs the game at 60 fps, so "wait 60" in a script is about a second. The
// 100000 frames and the 180000 timeout are only ceilings.
Played play(const std::string& name, const wchar_t* exe, const std::string& actions, const std::wstring& more = L"") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  const e2e::DriverRun d = e2e::runDriver(g, exe, L"--load-hook --fps 60 --frames 100000 " + more, 180000);
  const e2e::Run& r = d.run;
  // These are EXPECT, not ASSERT: a run that hung or stopped early still returns its log and dump,
  // which the tests print when something failed.
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  return {e2e::hookLog(g), e2e::dump(g)};
}

// How often the native was called with exactly these argument words; 0 none.
long long times(const std::vector<std::string>& dump, const char* native, const std::string& words) {
  // Only the first matching line counts. The spaces round the name stop a native whose name merely
  // begins or ends the same from matching.
  for (const std::string& l : dump) {
    if (l.rfind("call ", 0) != 0 || l.find(std::string(" ") + native + " ") == std::string::npos) continue;
    const size_t w = l.find(" words");
    // The words run to the end of the line and must match whole: "17 37 0 0" does not match a line
    // with a fifth word. Empty words match only a line ending right after " words".
    if (w == std::string::npos || l.substr(w + 6) != (words.empty() ? "" : " " + words)) continue;
    const size_t t = l.find(" times ");
    return t == std::string::npos ? 0 : atoll(l.c_str() + t + 7);
  }
  return 0;
}
}  // namespace

// Float arguments appear in the dump as their bit patterns and integers in hex, so 3E800000 is
// 0.25 and 17 37 is 23:55.
TEST(WorldDriver, SlowMotionClockAndForceMissionFail) {
  const Played p = play("world-time", L"testgame.exe",
                        "open\n"
                        "go World > Time & Weather > Slow Motion Preset\n"
                        "right 2\n"
                        "wait 30\n"
                        "left 2\n"
                        "wait 30\n"
                        "go World > Time & Weather > Time of Day\n"
                        "right 11\n"
                        "down\n"
                        "right 12\n"
                        "go Mission > Force Mission Fail (Wasted)\n"
                        "wait 220\n"
                        "select\n"
                        "wait 20\n"
                        "select\n"
                        "wait 5\n");
  // The preset stays on for at least the 30 frames of the wait; 25 leaves some slack for the
  // frames in which the row changes.
  EXPECT_GE(times(p.dump, "SET_TIME_SCALE", "3E800000"), 25) << "0.25x held every frame";
  EXPECT_EQ(times(p.dump, "SET_TIME_SCALE", "3F800000"), 1) << "1.0x sent once";
  // From 12:30, eleven steps give 23:30. Minute then needs five of its twelve presses to reach 55;
  // the other seven must neither wrap round nor send the time again.
  EXPECT_EQ(times(p.dump, "SET_CLOCK_TIME", "17 37 0 0"), 1) << "23:55, Minute stopping at 55";
  EXPECT_EQ(times(p.dump, "SET_CLOCK_TIME", "17 1E 0 0"), 1) << "23:30: the rows move from the game's 12:30";
  // The Enter that ends "go" asks first. 220 frames are about 3.7 s, so the next press asks again,
  // and the one 20 frames later confirms.
  EXPECT_EQ(count(p.log, "[Lumicade] Press Force Mission Fail again within 3 s to confirm"), 2)
      << "3.5 s apart only asks again";
  EXPECT_EQ(times(p.dump, "SET_ENTITY_HEALTH", "100000001 2 0 0 0 0 0"), 1) << "the second press within 3 s";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

TEST(WorldDriver, WintersFogFromItsPageAndBlizzardSnowInMemory) {
  const Played p = play("world-weather", L"testgame.exe",
                        "open\n"
                        "go World > Time & Weather > More Weather Types > Winter > Fog\n"
                        "wait 5\n"
                        "go World > Time & Weather > Snow\n"
                        "right 5\n"
                        "wait 5\n");
  EXPECT_EQ(times(p.dump, "SET_WEATHER_TYPE", "C8702166 1 1 0 0 2 0"), 1);
  EXPECT_GE(find(p.log, "[Lumicade] weather: Fog (am_fog_w 0xC8702166): game now 0xC8702166 -> 0xC8702166"), 0);
  EXPECT_EQ(times(p.dump, "SET_WIND_SPEED", "41400000"), 1) << "Blizzard's gale";
  EXPECT_GE(find(p.log, "[Lumicade] weather: snow level ready (override now -0.01)"), 0);
  EXPECT_GE(find(p.log, "[Lumicade] weather: snow level 1.00 (game snow level 1.00)"), 0);
  EXPECT_GE(find(p.dump, "snow-level 1.00"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// Runs the same rows against an executable with another build number. Each feature has to decline
// with exactly one line, so a message repeated every frame fails too.
TEST(WorldDriver, AnotherBuildHasNoWeatherFixAndNoSnowLevel) {
  const Played p = play("world-unknown", L"testgame-unknown.exe",
                        "open\n"
                        "go World > Time & Weather > Fix Game Weather > Fix Game Weather\n"
                        "wait 5\n"
                        "go World > Time & Weather > Snow\n"
                        "right 5\n"
                        "wait 5\n");
  EXPECT_EQ(count(p.log, "[Lumicade] Fix Game Weather isn't available: only for Xbox Series 1.0.2.1 (Rockstar fixed "
                         "the weather in 1.0.2.2)"),
            1);
  EXPECT_EQ(count(p.log, "[Lumicade] weather fix: off: game build 1577720620 isn't Xbox Series 1.0.2.1"), 1);
  EXPECT_EQ(count(p.log, "[Lumicade] weather: snow level off: game build 1577720620 isn't 1.0.2.1"), 1);
  // The dump shows that nothing was written: the snow level is still the -0.01 that the
  // world-weather run reads before raising it.
  EXPECT_GE(find(p.dump, "snow-level -0.01"), 0);
  EXPECT_GE(find(p.dump, "weatherfix placed 1 patch 41 B0 01"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// Enter at the end of "go" asks, the first select starts the job and the second finds it already
// running. "wait-idle" holds the script until the job is done, without which the run could end
// halfway through the map.
TEST(WorldDriver, RevealMapAsksFirstThenSpreadsItsFogCallsOverFrames) {
  const Played p = play("world-reveal", L"testgame.exe",
                        "open\n"
                        "go World > Reveal Map\n"
                        "select\n"
                        "select\n"
                        "wait-idle\n");
  EXPECT_EQ(count(p.log, "[Lumicade] Press Reveal Map again to clear the fog from the whole map. It can't be undone"), 1);
  EXPECT_EQ(count(p.log, "[Lumicade] Revealing the map..."), 1);
  EXPECT_EQ(count(p.log, "[Lumicade] Already revealing the map: give it a few seconds"), 1);
  // The total fits a 25 m grid with both edges included: 14300 / 25 + 1 = 573 by 18300 / 25 + 1 =
  // 733, which makes 420009.
  EXPECT_GE(find(p.log, "[Lumicade] world: reveal map: 420009 points over 14300 x 18300 m in "), 0);
  EXPECT_GE(find(p.log, "[Lumicade] Map revealed: open the pause map"), 0);
  EXPECT_GE(find(p.dump, "fog points 420009 frames "), 0);
  EXPECT_EQ(e2e::after(p.dump, "call 0x0815AC2C9CD55EF4 _0x0815AC2C9CD55EF4 count 2 times "), 1);
  const long long frames = e2e::after(p.dump, "fog points 420009 frames ");
  const long long most = e2e::after(p.dump, "most-in-a-frame ");
  // Two limits are needed: the frame count alone would still pass if one frame took nearly all the
  // points, so no frame may reach a fifth of them (84001).
  EXPECT_GE(frames, 10) << "spread over many frames";
  EXPECT_LT(most, 420009 / 5);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}
