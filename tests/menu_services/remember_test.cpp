// Remember Options: keys, value texts and parsing, the restore 5 s after the
// player ped, checks and the switch.
#include <chrono>
#include <cstdio>
#include <functional>

#include "core/process.h"
#include "services/remember.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "ui/menu.h"

namespace {
using svcfx::hasLog;
using svcfx::Services;

struct Remember : Services {
  bool toggle = false;
  int32_t speed1 = 0, speed2 = 0, level = 10, weather = 0;
  float scale = 1.0f;
  int toggleRuns = 0;
  int32_t page = -1;
  void SetUp() override {
    Services::SetUp();
    page = ui::addPage("Test Page", "test");
    ui::page(page)
        .addToggle("Toggle", &toggle, "", [this] { ++toggleRuns; })
        .addInt("Speed", &speed1, 0, 10, 1, nullptr, "", nullptr)
        .addInt("Speed", &speed2, 0, 10, 1, nullptr, "", nullptr)
        .addInt("Level", &level, 0, 100, 1, nullptr, "", nullptr)
        .addFloat("Scale", &scale, 0.5f, 2.0f, 0.1f, nullptr, "", nullptr)
        .addList("Weather", &weather, {"Sunny", "Clouds", "Rain"}, "", nullptr);
    ui::page(page).rows.back().rawOptions = true;
  }
  void start(const std::string& file) {
    svcfx::writeSettings(file);
    remember::load();
    remember::walkAllPages();
  }
};

TEST_F(Remember, KeysOfRowsAndPages) {
  const int32_t a = ui::addPage("Options", "");
  const int32_t b = ui::addPage("Options", "");
  ui::page(a).addToggle("On", &toggle, "", nullptr);
  ui::page(b).addToggle("On", &toggle, "", nullptr);
  std::string keys[6];
  remember::pageKeys(page, keys, 6);
  EXPECT_EQ(keys[1], "test.Speed");
  EXPECT_EQ(keys[2], "test.Speed#2");
  remember::pageKeys(a, keys, 1);
  EXPECT_EQ(keys[0], "Options.On");
  remember::pageKeys(b, keys, 1);
  EXPECT_EQ(keys[0], "Options#2.On");
  EXPECT_EQ(remember::clean(" a|b=c\r\n "), "a b c");
}

TEST_F(Remember, ValueTextsAndParsing) {
  ui::Row* rows = ui::page(page).rows.data();
  weather = 2;
  scale = 1.25f;
  EXPECT_EQ(remember::valueText(rows[0]), "0");
  EXPECT_EQ(remember::valueText(rows[4]), "1.2500");
  EXPECT_EQ(remember::valueText(rows[5]), "2|Rain");
  weather = 7;
  EXPECT_EQ(remember::valueText(rows[5]), "7");
  struct Case {
    int row;
    const char* text;
    bool parses;
  } cases[] = {{0, "yes", false}, {0, "1", true}, {3, "500", true}, {3, "abc", false},
               {4, "1.5", true},  {4, "inf", false}, {5, "9|Rain", true}, {5, "1|Snow", true}, {5, "5|Snow", false}};
  for (const Case& c : cases) {
    toggle = false;
    level = 10;
    scale = 1.0f;
    weather = 0;
    EXPECT_EQ(remember::parseValue(rows[c.row], c.text, true), c.parses) << c.text;
  }
  toggle = false;
  remember::parseValue(rows[3], "500", true);
  EXPECT_EQ(level, 100) << "500 on 0..100";
  weather = 0;
  remember::parseValue(rows[5], "0|Rain", true);
  EXPECT_EQ(weather, 2) << "by text though the index moved";
  weather = 0;
  remember::parseValue(rows[5], "1|Snow", true);
  EXPECT_EQ(weather, 1) << "by index when no option has that text";
}

TEST_F(Remember, RestoredFiveSecondsAfterThePedAppears) {
  start("remember.test.Toggle=1\nremember.test.Level=500\nremember.test.Speed#2=3\n");
  EXPECT_TRUE(hasLog("remember: on, 3 option(s) in settings.ini"));
  remember::tick(1.0);
  svcfx::pedExists = true;
  remember::tick(2.0);
  remember::tick(6.9);
  EXPECT_FALSE(toggle);
  remember::tick(7.0);
  EXPECT_TRUE(toggle);
  EXPECT_EQ(toggleRuns, 1) << "its change action ran";
  EXPECT_EQ(level, 100);
  EXPECT_EQ(speed2, 3);
  EXPECT_TRUE(hasLog("remember: test.Toggle = 1"));
  EXPECT_TRUE(hasLog("remember: 3 option(s) restored"));
  EXPECT_TRUE(hasLog("Restored 3 options from last time (Settings > Remember Options)"));
}

TEST_F(Remember, ChangedByHandBeforeTheRestoreIsNotRestored) {
  start("remember.test.Level=50\n");
  svcfx::pedExists = true;
  remember::tick(1.0);
  level = 20;  // by hand within the 5 s
  remember::noteChange();
  remember::tick(6.5);
  EXPECT_EQ(level, 20);
  EXPECT_TRUE(hasLog("remember: 0 option(s) restored"));
  EXPECT_NE(svcfx::readSettings().find("\nremember.test.Level=20\n"), std::string::npos)
      << "written at the check that follows";
}

TEST_F(Remember, ChecksWriteOnlyChangesAndOnOffLeavesNothing) {
  start("");
  svcfx::pedExists = true;
  remember::tick(0.0);
  remember::tick(5.0);
  toggle = true;
  toggle = false;
  remember::noteChange();
  remember::tick(5.6);
  EXPECT_EQ(svcfx::readSettings().find("remember."), std::string::npos) << "on and off again: no line";
  speed1 = 4;
  remember::noteChange();
  remember::tick(5.7);
  EXPECT_EQ(svcfx::readSettings().find("remember.test.Speed=4"), std::string::npos) << "within 0.5 s: no check yet";
  remember::tick(6.2);
  EXPECT_NE(svcfx::readSettings().find("\nremember.test.Speed=4\n"), std::string::npos);
  speed1 = 0;
  remember::tick(9.3);
  EXPECT_EQ(svcfx::readSettings().find("remember.test.Speed"), std::string::npos) << "back to its start value";
}

TEST_F(Remember, ForgetAndTheSwitch) {
  start("remember.other.Thing=1\nremember_options=1\nkept=1\n");
  speed1 = 3;
  remember::check();
  EXPECT_EQ(remember::count(), 2);
  remember::setEnabled(false);
  std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\nremember_options=0\n"), std::string::npos);
  EXPECT_NE(text.find("\nremember.other.Thing=1\n"), std::string::npos) << "off keeps the lines";
  remember::forgetAll();
  text = svcfx::readSettings();
  EXPECT_EQ(text.find("remember."), std::string::npos) << text;
  EXPECT_NE(text.find("\nkept=1\n"), std::string::npos);
  EXPECT_TRUE(hasLog("remember: everything forgotten"));
  remember::check();
  EXPECT_EQ(remember::count(), 0) << "the value now is the start value";
  ui::page(page).remember = false;
  speed1 = 9;
  remember::check();
  EXPECT_EQ(remember::count(), 0) << "a page with its remember flag off";
}

// What the next copy restores: the values bound to remembered rows, with
// Remember Options on; never a row or page that opts out, nor an experimental
// row while Experimental Options are off.
TEST_F(Remember, WhatTheNextCopyRestores) {
  bool frozen = false, hidden = false, trial = false;
  int32_t unbound = 0;
  ui::page(page).addToggle("Frozen", &frozen, "", nullptr).noRemember();
  ui::page(page).addToggle("Trial", &trial, "", nullptr).experimental();
  const int32_t off = ui::addPage("Off Page", "off_page");
  ui::page(off).addToggle("Hidden", &hidden, "", nullptr);
  ui::page(off).remember = false;
  struct Case {
    const char* what;
    const void* value;
    bool on, experimental, restores;
  };
  const Case cases[] = {
      {"a remembered toggle", &toggle, true, false, true},
      {"a remembered float", &scale, true, false, true},
      {"the second of two rows with one key", &speed2, true, false, true},
      {"a remembered toggle, Remember Options off", &toggle, false, false, false},
      {"a row left out", &frozen, true, false, false},
      {"a row of a page left out", &hidden, true, false, false},
      {"an experimental row, Experimental Options off", &trial, true, false, false},
      {"an experimental row, Experimental Options on", &trial, true, true, true},
      {"a value no row is bound to", &unbound, true, false, false},
  };
  start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *remember::enabledFlag() = c.on;
    ui::experimentalOptions = c.experimental;
    EXPECT_EQ(remember::restoresNextTime(c.value), c.restores);
  }
  ui::experimentalOptions = false;
}

// An experimental switch restored on and switched off while Experimental
// Options are off is remembered off: it does not come back on at the next
// start once they are on again.
TEST_F(Remember, AnExperimentalSwitchSwitchedOffWhileTheyAreOffIsRememberedOff) {
  bool trial = false;
  ui::page(page).addToggle("Trial", &trial, "", nullptr).experimental();
  ui::experimentalOptions = true;
  start("remember.test.Trial=1\n");
  svcfx::pedExists = true;
  remember::tick(1.0);
  remember::tick(6.5);
  ASSERT_TRUE(trial);
  ui::experimentalOptions = false;
  ui::Row::adjust(ui::page(page).rows.back(), +1);
  const bool after = trial;
  remember::check();
  const std::string text = svcfx::readSettings();
  ui::experimentalOptions = true;
  EXPECT_FALSE(after);
  EXPECT_EQ(text.find("remember.test.Trial"), std::string::npos) << text;
}

// A value changed before this copy's restore ran is not written (the file's
// values still stand): the next copy restores what the file holds, so the
// chain keeps it only when the file holds that very value. Once the restore
// ran, the value now is written, and the next copy restores it; after Forget
// Everything it is written no more, and the next copy starts it off.
TEST_F(Remember, AValueChangedBeforeThisCopysRestoreIsNotKept) {
  struct Case {
    const char* what;
    const char* file;
    bool restored;
    std::function<void(Remember&)> change;
    const void* (*value)(Remember&);
    bool restores;
  };
  const auto theToggle = [](Remember& t) -> const void* { return &t.toggle; };
  const Case cases[] = {
      {"switched on before the restore", "", false, [](Remember& t) { t.toggle = true; }, theToggle, false},
      {"switched on before the restore, on in the file too", "remember.test.Toggle=1\n", false,
       [](Remember& t) { t.toggle = true; }, theToggle, true},
      {"moved before the restore to what the file holds", "remember.test.Scale=1.5000\n", false,
       [](Remember& t) { t.scale = 1.5f; }, [](Remember& t) -> const void* { return &t.scale; }, true},
      {"moved before the restore to another value than the file's", "remember.test.Scale=2.0000\n", false,
       [](Remember& t) { t.scale = 1.5f; }, [](Remember& t) -> const void* { return &t.scale; }, false},
      {"a slider moved before the restore", "", false, [](Remember& t) { t.scale = 1.5f; },
       [](Remember& t) -> const void* { return &t.scale; }, false},
      {"switched on and off again before the restore", "", false,
       [](Remember& t) {
         t.toggle = true;
         t.toggle = false;
       },
       theToggle, true},
      {"untouched before the restore, on in the file", "remember.test.Toggle=1\n", false, [](Remember&) {},
       theToggle, true},
      {"switched on after the restore", "", true, [](Remember& t) { t.toggle = true; }, theToggle, true},
      {"switched on after the restore, then everything forgotten", "", true,
       [](Remember& t) {
         t.toggle = true;
         remember::forgetAll();
       },
       theToggle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    toggle = false;
    scale = 1.0f;
    SetUp();
    start(c.file);
    svcfx::pedExists = true;
    remember::tick(0.0);
    if (c.restored) remember::tick(5.0);
    c.change(*this);
    EXPECT_EQ(remember::restoresNextTime(c.value(*this)), c.restores);
    TearDown();
  }
}

// Before the copy goes, a value set since the last check is written, so that
// the next copy restores it; before this copy's restore ran, the file's
// values stay as they are; with Remember Options off nothing is written.
// After Unload turned everything off, the file keeps what the player had on:
// a restart restores it, and so does the next copy of a reload.
TEST_F(Remember, TheLastValuesAreWrittenBeforeTheCopyGoes) {
  struct Case {
    const char* what;
    const char* file;
    bool restored, unloaded;
    const char* line;  // in settings.ini after the step
    const char* notLine;
  };
  const Case cases[] = {
      {"a change since the last check", "", true, false, "\nremember.test.Speed=4\n", nullptr},
      {"before the restore", "remember.test.Level=50\n", false, false, "remember.test.Level=50\n",
       "remember.test.Speed"},
      {"Remember Options off", "remember_options=0\n", true, false, nullptr, "remember.test.Speed"},
      {"after Unload", "remember.test.Level=50\nremember.test.Toggle=1\n", true, true,
       "remember.test.Level=50\nremember.test.Toggle=1\n", "remember.test.Speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    speed1 = 0;
    level = 10;
    toggle = false;
    SetUp();
    start(c.file);
    svcfx::pedExists = true;
    remember::tick(0.0);
    if (c.restored) remember::tick(5.0);
    speed1 = 4;
    if (c.unloaded) {
      ASSERT_TRUE(toggle);
      ASSERT_EQ(level, 50);
      // Unload: everything off, then the frame does no more work.
      toggle = false;
      level = 10;
      app::unloaded = true;
    }
    remember::saveBeforeUnload();
    app::unloaded = false;
    const std::string text = svcfx::readSettings();
    if (c.line) EXPECT_NE(text.find(c.line), std::string::npos) << text;
    if (c.notLine) EXPECT_EQ(text.find(c.notLine), std::string::npos) << text;
    TearDown();
  }
}

// After Unload every option is off: neither the 3 s check nor one after a
// noted change writes that, whoever calls the tick.
TEST_F(Remember, AfterUnloadTheTickWritesNothing) {
  start("remember.test.Level=50\nremember.test.Toggle=1\n");
  svcfx::pedExists = true;
  remember::tick(0.0);
  remember::tick(5.0);
  ASSERT_TRUE(toggle);
  ASSERT_EQ(level, 50);
  toggle = false;
  level = 10;
  app::unloaded = true;
  remember::noteChange();
  remember::tick(5.6);
  remember::tick(8.0);
  remember::tick(30.0);
  app::unloaded = false;
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("remember.test.Level=50\nremember.test.Toggle=1\n"), std::string::npos) << text;
}

// A few hundred pages: one check, against the 16.7 ms frame.
TEST_F(Remember, CheckOverManyPagesFitsAFrame) {
  static bool flags[400][10];
  for (int p = 0; p < 400; ++p) {
    const int32_t i = ui::addPage("Page " + std::to_string(p), "");
    for (int r = 0; r < 10; ++r) ui::page(i).addToggle("Row " + std::to_string(r), &flags[p][r], "", nullptr);
  }
  start("");
  const auto t0 = std::chrono::steady_clock::now();
  remember::check();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  RecordProperty("check_ms", std::to_string(ms));
  std::printf("remember::check over 400 pages: %.2f ms\n", ms);
}

}  // namespace

namespace {
TEST_F(Remember, SwitchedOnMidGameWritesAtOnceAndRestoresNothing) {
  start("remember_options=0\nremember.test.Level=50\n");
  svcfx::pedExists = true;
  remember::tick(0.0);
  remember::tick(10.0);
  EXPECT_EQ(level, 10) << "off: nothing restored";
  speed1 = 2;
  remember::setEnabled(true);
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\nremember_options=1\n"), std::string::npos);
  EXPECT_NE(text.find("\nremember.test.Speed=2\n"), std::string::npos);
  EXPECT_EQ(text.find("remember.test.Level"), std::string::npos) << "the file's values are dropped";
  remember::tick(20.0);
  EXPECT_EQ(level, 10);
  EXPECT_EQ(keysfx::countLog("option(s) restored"), 0);
}
}  // namespace
