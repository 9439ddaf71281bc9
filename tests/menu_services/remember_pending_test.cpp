// Remembered values whose rows are not on their pages at the restore: kept in
// settings.ini and applied when the row first shows.
#include <string>

#include "core/process.h"
#include "services/remember.h"
#include "services/settings.h"
#include "services/settingspages.h"
#include "services_fixture.h"
#include "ui/menu.h"

namespace {
using svcfx::Services;

// A shop page whose Tires row is built only in a car, with an experimental
// row and an ordinary one.
struct Pending : Services {
  bool inCar = false, tires = false, trial = false, plain = false;
  int tireRuns = 0, trialRuns = 0;
  int32_t shop = -1;
  void SetUp() override {
    Services::SetUp();
    inCar = tires = trial = plain = false;
    tireRuns = trialRuns = 0;
    shop = ui::addPage("Shop", "shop");
    ui::page(shop).builder = [this](ui::Menu& m) {
      m.addToggle("Plain", &plain, "", nullptr);
      if (inCar) m.addToggle("Tires", &tires, "", [this] { ++tireRuns; });
      m.addToggle("Trial", &trial, "", [this] { ++trialRuns; }).experimental();
    };
    ui::rebuildPage(shop);
  }
  void start(const std::string& file) {
    svcfx::writeSettings(file);
    remember::load();
    remember::walkAllPages();
    svcfx::pedExists = true;
    remember::tick(0.0);
    remember::tick(5.0);  // the restore, on foot
  }
  bool fileHas(const char* line) { return svcfx::readSettings().find(line) != std::string::npos; }
};

TEST_F(Pending, ARowBuiltOnlyInACarIsAppliedWhenItAppears) {
  start("remember_options=1\nremember.shop.Tires=1\n");
  EXPECT_FALSE(tires);
  EXPECT_TRUE(remember::pending("shop.Tires"));
  remember::tick(8.1);
  remember::tick(11.2);
  EXPECT_TRUE(fileHas("\nremember.shop.Tires=1\n")) << "checks leave a waiting key alone";
  inCar = true;
  ui::rebuildPage(shop);
  remember::tick(11.3);
  EXPECT_TRUE(tires) << "applied once its row is on the page";
  EXPECT_EQ(tireRuns, 1) << "with its change action";
  EXPECT_FALSE(remember::pending("shop.Tires"));
  EXPECT_TRUE(svcfx::hasLog("remember: shop.Tires = 1"));
  remember::tick(14.4);
  EXPECT_TRUE(fileHas("\nremember.shop.Tires=1\n"));
  // On foot again, then another car: the value holds, nothing runs twice.
  inCar = false;
  ui::rebuildPage(shop);
  remember::tick(17.5);
  inCar = true;
  ui::rebuildPage(shop);
  remember::tick(20.6);
  EXPECT_TRUE(tires);
  EXPECT_EQ(tireRuns, 1);
  EXPECT_TRUE(fileHas("\nremember.shop.Tires=1\n"));
}

TEST_F(Pending, AnExperimentalRowIsAppliedOnceExperimentalOptionsAreOn) {
  ui::experimentalOptions = false;
  start("remember_options=1\nremember.shop.Trial=1\n");
  EXPECT_FALSE(trial);
  remember::tick(8.1);
  EXPECT_TRUE(fileHas("\nremember.shop.Trial=1\n"));
  ui::experimentalOptions = true;
  remember::tick(11.2);
  EXPECT_TRUE(trial) << "applied at the check after the switch";
  EXPECT_EQ(trialRuns, 1);
  remember::tick(14.3);
  EXPECT_TRUE(fileHas("\nremember.shop.Trial=1\n"));
}

// Where the waiting value meets the other ways a value changes.
TEST_F(Pending, WhatBecomesOfAWaitingValue) {
  enum class Then {
    ChangedFirst,
    TurnEverythingOff,
    TurnEverythingOffOnFoot,
    Forget,
    SwitchedOff,
    SwitchedOffAndOn,
    ChainBeforeTheRow,
    NeverAppears
  };
  struct Case {
    const char* what;
    Then then;
    bool tiresAfter;
    bool lineAfter;  // remember.shop.Tires=1 in settings.ini at the end
  };
  const Case cases[] = {
      {"the player changes the row before it is applied", Then::ChangedFirst, false, false},
      {"Turn Everything Off before the row appears", Then::TurnEverythingOff, false, false},
      {"Turn Everything Off, and the game left on foot", Then::TurnEverythingOffOnFoot, false, false},
      {"Forget Everything before the row appears", Then::Forget, false, false},
      {"Remember Options switched off", Then::SwitchedOff, false, true},
      {"Remember Options switched off and on again on foot", Then::SwitchedOffAndOn, true, true},
      {"the undo chain's last save with the row built that frame", Then::ChainBeforeTheRow, false, true},
      {"a row that never appears", Then::NeverAppears, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    start("remember_options=1\nremember.shop.Tires=1\n");
    ASSERT_TRUE(remember::pending("shop.Tires"));
    switch (c.then) {
      case Then::ChangedFirst:
        // Built, then switched on and off again by the player within the frame:
        // a value the player set, and the check that follows drops the line.
        inCar = true;
        ui::rebuildPage(shop);
        tires = true;
        remember::check();
        tires = false;
        break;
      case Then::TurnEverythingOff:
      case Then::TurnEverythingOffOnFoot: settings::turnEverythingOff(); break;
      case Then::Forget: remember::forgetAll(); break;
      case Then::SwitchedOff: remember::setEnabled(false); break;
      case Then::SwitchedOffAndOn:
        remember::setEnabled(false);
        remember::setEnabled(true);
        EXPECT_TRUE(fileHas("\nremember.shop.Tires=1\n")) << "kept at once";
        break;
      case Then::ChainBeforeTheRow:
        inCar = true;
        ui::rebuildPage(shop);
        remember::saveBeforeUnload();
        EXPECT_FALSE(tires) << "the chain switches nothing on";
        app::unloaded = true;
        break;
      case Then::NeverAppears: break;
    }
    if (c.then == Then::TurnEverythingOff || c.then == Then::Forget || c.then == Then::SwitchedOff ||
        c.then == Then::SwitchedOffAndOn) {
      inCar = true;
      ui::rebuildPage(shop);
    }
    remember::tick(8.1);
    remember::tick(11.2);
    remember::tick(14.3);
    if (c.then == Then::NeverAppears) {
      inCar = false;
      ui::rebuildPage(shop);
      remember::tick(17.4);
    }
    app::unloaded = false;
    EXPECT_EQ(tires, c.tiresAfter);
    EXPECT_EQ(fileHas("\nremember.shop.Tires=1\n"), c.lineAfter) << svcfx::readSettings();
    TearDown();
  }
}

// A value applied in a car, its row gone on foot: Turn Everything Off
// forgets it as it does a row it switched off on its page, and Remember
// Options switched off and on keeps it. Remember Options off from the start
// keeps nothing older when switched on.
TEST_F(Pending, AnAppliedValueWhoseRowIsGone) {
  enum class Then { TurnEverythingOff, SwitchedOffAndOn, OffFromTheStart };
  struct Case {
    const char* what;
    Then then;
    bool lineAfter;
  };
  const Case cases[] = {
      {"Turn Everything Off on foot", Then::TurnEverythingOff, false},
      {"Remember Options switched off and on on foot", Then::SwitchedOffAndOn, true},
      {"Remember Options off from the start, switched on", Then::OffFromTheStart, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const bool off = c.then == Then::OffFromTheStart;
    start(off ? "remember_options=0\nremember.shop.Tires=1\nremember.shop.Plain=1\n"
              : "remember_options=1\nremember.shop.Tires=1\nremember.shop.Plain=1\n");
    inCar = true;
    ui::rebuildPage(shop);
    remember::tick(8.1);
    EXPECT_EQ(tires, !off);
    inCar = false;
    ui::rebuildPage(shop);
    remember::tick(11.2);
    EXPECT_TRUE(fileHas("\nremember.shop.Tires=1\n"));
    if (c.then == Then::TurnEverythingOff) {
      settings::turnEverythingOff();
    } else {
      remember::setEnabled(false);
      remember::setEnabled(true);
    }
    remember::tick(14.3);
    remember::tick(17.4);
    EXPECT_EQ(fileHas("\nremember.shop.Tires=1\n"), c.lineAfter) << svcfx::readSettings();
    // The row on its page keeps what it holds (the fixture's turn-off leaves it).
    EXPECT_EQ(fileHas("\nremember.shop.Plain=1\n"), !off) << svcfx::readSettings();
    TearDown();
  }
}

}  // namespace
