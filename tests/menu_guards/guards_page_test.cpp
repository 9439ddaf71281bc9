// The Bodyguards page built in-process: its rows with no guards, the guard
// rows and their "Down", Hold Position behind Experimental Options, and
// Toughness applied to the guards there are.
#include <gtest/gtest.h>

#include "guards_fixture.h"
#include "player/bodyguards.h"
#include "testgame/peds_combat.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_fixture.h"

using namespace worldtest;

namespace {
// The page is registered again for each test after resetPages, so index belongs to the current
// test and must not be kept across tests.
struct GuardsPage : guardstest::GuardsFixture {
  int32_t index = -1;
  void SetUp() override {
    guardstest::GuardsFixture::SetUp();
    ui::resetPages();
    index = bodyguards::registerPage();
  }
  // Builds the rows afresh and returns the page's own menu, not a copy. A reference to a row taken
  // before another built() call should be taken again after it.
  ui::Menu& built() {
    onGame([&] { ui::buildPage(index); });
    return ui::page(index);
  }
  std::string value(const ui::Row& r) {
    std::string v;
    onGame([&] { v = ui::Row::valueText(r); });
    return v;
  }
};

TEST_F(GuardsPage, SeventeenRowsWithNoGuardsAndTheSquadCount) {
  ui::Menu& m = built();
  ASSERT_EQ(m.rows.size(), 17u);
  EXPECT_EQ(m.rows[4].label, "Spawn Squad");
  EXPECT_EQ(value(m.rows[4]), "0 / 7");
  EXPECT_EQ(m.rows[16].label, "Orders");
  EXPECT_EQ(value(m.rows[16]), "Following you");
}

// Two guards add two rows to the fixed 17, numbered in hiring order from row index 17.
TEST_F(GuardsPage, GuardRowsShowHealthAndDistanceThenDown) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(2, 5); });
  ui::Menu& m = built();
  ASSERT_EQ(m.rows.size(), 19u);
  EXPECT_EQ(m.rows[17].label, "1. Cs The Hitman");
  EXPECT_EQ(m.rows[18].label, "2. Cs Hitman");
  EXPECT_EQ(value(m.rows[4]), "2 / 7");
  EXPECT_EQ(value(m.rows[17]).rfind("HP 400  ", 0), 0u) << value(m.rows[17]);
  // The row's text follows the ped itself: it reads "Down" before any tick has run. The squad's
  // count is checked after the tick that finds the guard dead.
  setState(bodyguards::guards()[0].ped, [](entities::State& s) { s.dead = true, s.health = 0; });
  EXPECT_EQ(value(m.rows[17]), "Down");
  onGame([] { bodyguards::tick(now); });
  EXPECT_EQ(value(ui::page(index).rows[4]), "1 / 7");
  EXPECT_EQ(built().rows.size(), 19u);  // the down guard keeps its row
  // 41 steps of 0.25 s make 10.25 s, just past the 10 s a down guard is kept, so one guard row
  // goes and 18 remain.
  onGame([] {
    for (int i = 0; i < 41; ++i) bodyguards::tick(now += 0.25);
  });
  EXPECT_EQ(built().rows.size(), 18u);
}

TEST_F(GuardsPage, HoldPositionIsRefusedWhileExperimentalOptionsAreOff) {
  ui::experimentalOptions = false;
  ui::Menu& m = built();
  ui::Row& hold = m.rows[9];
  ASSERT_EQ(hold.label, "Hold Position");
  onGame([&] { ui::Row::activate(hold); });
  EXPECT_FALSE(bodyguards::holding);
  EXPECT_TRUE(hasNotice("Experimental options are off (Settings > Experimental Options)"));
  ui::experimentalOptions = true;
  // The page is built again after the option changes, and the row is taken from the new build.
  ui::Row& again = built().rows[9];
  onGame([&] { ui::Row::activate(again); });
  EXPECT_TRUE(bodyguards::holding);
  EXPECT_EQ(value(built().rows[16]), "Holding position");
}

TEST_F(GuardsPage, InvincibleToughnessReachesTheGuardsThereAre) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(1, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 1u);
  // The level changes after the hire, so the guard can get it through applyToughness alone. Level
  // 3 shows as the invincible flag and no ragdoll, with health at 200.
  bodyguards::toughness = 3;
  onGame([] { bodyguards::applyToughness(); });
  entities::State s{};
  setState(bodyguards::guards()[0].ped, [&](entities::State& x) { s = x; });
  EXPECT_TRUE(s.invincible);
  EXPECT_EQ(s.health, 200);
  pedscombat::PedInfo info;
  ASSERT_TRUE(pedscombat::info({bodyguards::guards()[0].ped.a, bodyguards::guards()[0].ped.b}, &info));
  EXPECT_FALSE(info.canRagdoll);
}
}  // namespace
