// The Training Levels, Criminal Profile and Relationship pages as built:
// their rows with the characters found or not, and without the natives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/folders.h"
#include "core/i18n.h"
#include "player/criminal.h"
#include "player/profile_game.h"
#include "player/relation.h"
#include "player/training.h"
#include "profile_fixture.h"
#include "testgame/profile.h"
#include "ui/menu.h"

using namespace profilefx;

namespace {
struct Pages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    // Pages are registered by the tests themselves, so they are dropped before and after each one;
    // a page left from an earlier test would otherwise be found by its name.
    ui::resetPages();
  }
  void TearDown() override { ui::resetPages(); }
};

std::vector<std::string> labels(int32_t page) {
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}

TEST_F(Pages, TrainingCharacterPageReadyAndNot) {
  int32_t root = -1;
  onGame([&] { root = trainingMenu::registerPage(); });
  // Registering the root page also registers one page for each character, which are looked up here
  // by name.
  const int32_t jason = ui::findPage("training_jason"), lucia = ui::findPage("training_lucia");
  ASSERT_GE(jason, 0);
  ASSERT_GE(lucia, 0);
  EXPECT_FALSE(ui::page(root).remember);
  EXPECT_FALSE(ui::page(jason).remember);
  // Nothing located yet: the not-ready variant, with the held lock.
  trainingMenu::lock(0, 1).locked = true;
  // The lock held is Jason's Cardio (character 0, skill 1). While the data isn't located only a
  // held lock gets a row, so that it can still be switched off; the other training rows are left
  // out.
  onGame([&] { ui::buildPage(jason); });
  const std::vector<std::string> notReady = {"Training data is not ready.", "Lock Current Cardio", "Max Health",
                                             "Max Stamina", "Muscle / Weight", "Health", "Updating body appearance"};
  EXPECT_EQ(labels(jason), notReady);
  EXPECT_EQ(ui::page(jason).rows[0].help, "Training controls appear when the game loads this character's data.");
  EXPECT_EQ(ui::page(jason).rows[1].help, "Turn off this saved lock.");
  trainingMenu::lock(0, 1).locked = false;
  onGame([] {
    for (int i = 0; i < 20 && trainingMenu::available() != 3; ++i) {
      trainingMenu::tick(1000.0 + i);
    }
  });
  // The tick searches only with a lock or the page shown: hold one.
  trainingMenu::lock(1, 2).locked = true;
  onGame([] {
    // The search is spread over ticks, so it gets up to 20 and stops once both characters are
    // found. The times go on from the first loop's, so the clock never runs backwards.
    for (int i = 0; i < 20 && trainingMenu::available() != 3; ++i) trainingMenu::tick(1100.0 + i);
  });
  // Stops here if the ticks ran out, as the row numbers used below hold only for the ready page.
  ASSERT_EQ(trainingMenu::available(), 3);
  onGame([&] {
    ui::buildPage(lucia);
    ui::buildPage(jason);
  });
  const std::vector<std::string> ready = {
      "Strength Level", "Strength Workouts", "Strength Points", "Lock Current Strength", "Cardio Level",
      "Cardio Workouts", "Cardio Points", "Lock Current Cardio", "Focus Level", "Focus Points", "Lock Current Focus",
      "Max Out Training", "Max Health", "Max Stamina", "Muscle / Weight", "Health", "Updating body appearance"};
  EXPECT_EQ(labels(jason), ready);
  EXPECT_EQ(ui::page(jason).rows[0].intMax, 4);
  EXPECT_EQ(ui::page(lucia).rows[0].intMax, 5) << "Lucia's strength goes to 5";
  // The fixture makes Jason the player, so Lucia's page is one row shorter than his.
  EXPECT_EQ(labels(lucia).size(), ready.size() - 1) << "Health only for the character played";
  std::string levels, health;
  onGame([&] {
    levels = ui::Row::valueText(ui::page(root).rows[0]);
    // Rows count from 0, so row 12 of the ready page is Max Health, after the eleven training rows
    // and Max Out Training.
    health = ui::Row::valueText(ui::page(jason).rows[12]);
  });
  EXPECT_EQ(levels, "2 / 2 / 2");
  EXPECT_EQ(health, "200");
  // Another build: the help says which build it needs.
  profilegame::useBuild(0x5E0A1B2C);
  onGame([] { trainingMenu::tick(5000.0); });
  // Built again only after a tick on the other build, since a page keeps the rows and help of its
  // last build.
  onGame([&] { ui::buildPage(jason); });
  EXPECT_EQ(ui::page(jason).rows[0].help, "Training levels require GTA VI game build 1.0.2.1.");
}

TEST_F(Pages, CriminalRowsAndTheirKeys) {
  int32_t page = -1;
  // The three values are the condition, the score and the code. A score of -30.4 is shown as -30
  // and falls in the Hardened band, profile 1. It is set before the page is registered, so the
  // sliders start from it.
  tgprofile::profileOf(0) = {0, -30.4f, -1};
  onGame([&] {
    page = criminal::registerPage();
    ui::buildPage(page);
  });
  const std::vector<std::string> rows = {"Jason Now", "Jason's Profile", "Jason's Score", "Lock Jason's Profile",
                                         "Lucia Now", "Lucia's Profile", "Lucia's Score", "Lock Lucia's Profile"};
  EXPECT_EQ(labels(page), rows);
  EXPECT_EQ(ui::page(page).rows[3].key, "Lock Jason's Profile");
  // The profile and score rows show what the game has now, so they are not remembered; the lock is
  // the player's own choice and is.
  EXPECT_FALSE(ui::page(page).rows[1].remember);
  EXPECT_FALSE(ui::page(page).rows[2].remember);
  EXPECT_TRUE(ui::page(page).rows[3].remember);
  EXPECT_EQ(criminal::character(0).score, -30.0f);
  EXPECT_EQ(criminal::character(0).profileIndex, 1);
  std::string now;
  onGame([&] { now = ui::Row::valueText(ui::page(page).rows[0]); });
  EXPECT_EQ(now, "Hardened (-30)");
  for (const ui::Row& r : ui::page(page).rows) EXPECT_EQ(r.availability, 0) << r.label;
}

// In another language the rows keep their English keys: a favorite or
// binding made in English finds them there.
TEST_F(Pages, CriminalRowKeysAreEnglishInEveryLanguage) {
  // A destructor puts the English table back, so it also happens when an ASSERT leaves the test
  // early; later tests compare English labels.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  // The table translates the patterns, not the finished labels: "%s Now" becomes "%s jetzt", and
  // the name is put in afterwards to give "Jason jetzt". The key is made from the English pattern.
  i18n::setTable("de-DE", {{i18n::textKey("%s Now"), "%s jetzt"},
                           {i18n::textKey("%s's Profile"), "Profil von %s"},
                           {i18n::textKey("%s's Score"), "Wertung von %s"}});
  int32_t page = -1;
  onGame([&] {
    page = criminal::registerPage();
    ui::buildPage(page);
  });
  const struct {
    size_t row;
    const char *key, *shown;
  } cases[] = {{0, "Jason Now", "Jason jetzt"},
               {1, "Jason's Profile", "Profil von Jason"},
               {2, "Jason's Score", "Wertung von Jason"},
               {5, "Lucia's Profile", "Profil von Lucia"}};
  for (const auto& c : cases) {
    // Checked before indexing, as a missing row would otherwise read past the end of the list.
    ASSERT_LT(c.row, ui::page(page).rows.size());
    EXPECT_EQ(ui::page(page).rows[c.row].label, c.shown);
    EXPECT_EQ(ui::page(page).rows[c.row].key, c.key);
  }
}

TEST_F(Pages, RelationshipRows) {
  int32_t page = -1;
  onGame([&] {
    page = relation::registerPage();
    ui::buildPage(page);
  });
  // The extra parentheses keep the commas inside the braces from being taken as further macro
  // arguments.
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Now", "Relationship", "Set Relationship", "Lock Relationship"}));
  EXPECT_EQ(relation::state().toSet, 45) << "the game's value";
  std::string now;
  onGame([&] { now = ui::Row::valueText(ui::page(page).rows[0]); });
  EXPECT_EQ(now, "45 (the story allows 30 to 60)");
  EXPECT_EQ(ui::page(page).rows[2].availability, 1);
  // Both the feature's state and the pages are reset before the build changes, so the second
  // registration starts from nothing instead of reusing what the known build gave.
  relation::resetState();
  ui::resetPages();
  profilegame::useBuild(0x5E0A1B2C);
  onGame([&] {
    page = relation::registerPage();
    ui::buildPage(page);
  });
  // Starts at 1 because row 0 only shows the value; the three rows that would use or change the
  // relationship must all report 2 on another build.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(ui::page(page).rows[i].availability, 2) << i;
}
}  // namespace
