// The Clothing page for any ped: its rows by the kind of dressing target,
// Wear Their Clothes refusals and the Character Looks actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "body/failsafe.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "ui/menu.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
constexpr uint64_t kModel = 0x1111;  // two looks: 0 shirt, pants, shoes; 1 jacket, pants b, cap

// The target, the ped records, the undress state and the restore points are shared by the whole
// program, so each test starts from none of them and from the default target, the player.
struct PedPage : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetUndress();
    wardrobe::resetPedPage();
    failsafe::resetState();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  }
  void TearDown() override {
    // Runs the jobs a test left queued, until runNext() finds no more. It comes first, while the
    // target and the fixture's world are still there for them; WearTheirClothesRefusals, for one,
    // ends with a job waiting.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    Fixture::TearDown();
  }
  // Mode 1 means a chosen ped, and the default target means the player. Passing game::Entity{}
  // gives the third kind, a chosen ped that is gone.
  void choose(const game::Entity& ped) {
    wardrobe::clothingTargetRecord().mode = 1;
    wardrobe::clothingTargetRecord().ped = ped;
  }
};

// Builds the page into a menu of its own and copies the labels out, so they outlive that menu. The
// tests can then look at names and order without opening the page.
std::vector<std::string> rowsOf() {
  ui::Menu m;
  worldtest::onGame([&] { wardrobe::buildPedClothingPage(m); });
  std::vector<std::string> out;
  for (const ui::Row& r : m.rows) out.push_back(r.label);
  return out;
}
bool has(const std::vector<std::string>& rows, const char* label) {
  return std::find(rows.begin(), rows.end(), label) != rows.end();
}

TEST_F(PedPage, RowsByKind) {
  // Rows that make sense only with another ped as the target. They are checked both ways: present
  // for a chosen ped, absent for the player.
  const char* const kChosenOnly[] = {"Ped", "Select Nearest Ped", "Wear Their Clothes", "Dress Like Me",
                                     "Dress Me Like This Ped"};
  choose(pedOf(kModel));
  std::vector<std::string> rows = rowsOf();
  for (const char* label : kChosenOnly) EXPECT_TRUE(has(rows, label)) << label;
  EXPECT_FALSE(has(rows, "Character"));
  EXPECT_TRUE(has(rows, "Stay Undressed")) << "the ped's own";
  EXPECT_EQ(rows.front(), "Ped");
  EXPECT_EQ(rows.back(), "Note");
  // The player's own ped.
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  rows = rowsOf();
  for (const char* label : kChosenOnly) EXPECT_FALSE(has(rows, label)) << label;
  EXPECT_EQ(rows.front(), "Character");
  EXPECT_TRUE(has(rows, "Stay Undressed"));
  EXPECT_TRUE(has(rows, "Take Off Everything"));
  EXPECT_TRUE(has(rows, "Both Genders"));
  // A chosen ped that is gone: no Wear Their Clothes, no Stay Undressed.
  choose(game::Entity{});
  rows = rowsOf();
  EXPECT_FALSE(has(rows, "Wear Their Clothes"));
  EXPECT_FALSE(has(rows, "Stay Undressed"));
  EXPECT_TRUE(has(rows, "Select Nearest Ped"));
  // The page itself, made once.
  int32_t a = -1, b = -2;
  // a and b start out different and negative, so the checks below fail if this doesn't run. Asking
  // twice has to give the same page id.
  worldtest::onGame([&] {
    a = wardrobe::pedClothingPage();
    b = wardrobe::pedClothingPage();
  });
  EXPECT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ui::pageKey(a), "wardrobe_ped");
}

TEST_F(PedPage, WearTheirClothesRefusals) {
  // The three refusals in turn: no ped chosen, a chosen ped that is gone, and the player's own
  // ped. Each one has its own notice, and none of them may queue a job.
  worldtest::onGame([] { wardrobe::wearTheirClothes(); });
  EXPECT_TRUE(worldtest::hasNotice("Select a ped in the NPC Inspector first"));
  choose(game::Entity{});
  worldtest::onGame([] { wardrobe::wearTheirClothes(); });
  EXPECT_TRUE(worldtest::hasNotice("No ped to copy: select one first"));
  choose(worldtest::me());
  worldtest::onGame([] { wardrobe::wearTheirClothes(); });
  EXPECT_TRUE(worldtest::hasNotice("That's you: pick another ped"));
  EXPECT_EQ(jobs::queued(), 0u);
  // Another ped: its pieces go to the job, Stay Undressed goes off first.
  choose(pedOf(kModel));
  // The player's own flag. It has to go off before the clothes go on, since the two contradict
  // each other.
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::wearTheirClothes(); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you put another ped's clothes on"), 1);
  EXPECT_EQ(logCount("wardrobe: wear "), 1);
  EXPECT_TRUE(failsafe::triedThisSession(1)) << "a restore point kept first";
  // Left waiting on purpose: this test is about what happens before the job, and TearDown runs it.
  ASSERT_EQ(jobs::queued(), 1u);
}

TEST_F(PedPage, NextLookWrapsToZero) {
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  // No look yet: look 0.
  worldtest::onGame([] { wardrobe::nextCharacterLook(); });
  // The look goes on in a job, so the record and the clothes can be checked only after the queue
  // has run dry.
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_EQ(logCount(" in look 0 after "), 1);
  // Stops here if there is no record, since the lines below read through the pointer.
  ASSERT_NE(wardrobe::findPedRecord(ped), nullptr);
  EXPECT_EQ(wardrobe::findPedRecord(ped)->putOnLook, 0);
  worldtest::onGame([] { wardrobe::nextCharacterLook(); });
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_EQ(wardrobe::findPedRecord(ped)->putOnLook, 1);
  // Checks the clothes as well as the record: the jacket belongs to look 1, the shirt checked
  // further down to look 0.
  EXPECT_TRUE(wears(ped, h("tg_jackets_a")));
  int32_t look = -2;
  worldtest::onGame([&] { look = wardrobe::targetLook(); });
  EXPECT_EQ(look, 1);
  // The last of two: back to 0.
  worldtest::onGame([] { wardrobe::nextCharacterLook(); });
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  // With looks 0 and 1 the step goes 0, 1 and back to 0, never to a look 2 that the model doesn't
  // have.
  EXPECT_EQ(wardrobe::findPedRecord(ped)->putOnLook, 0);
  EXPECT_TRUE(wears(ped, h("tg_shirts_a")));
  // A model without looks of its own.
  choose(pedOf(0x1112));
  worldtest::onGame([] { wardrobe::nextCharacterLook(); });
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_EQ(logCount(" has no looks of its own"), 1);
}

TEST_F(PedPage, ALookOnAChosenPedKeepsNoPoint) {
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  // Three flags are in play: the one in the ped's record, the one on the clothing target and the
  // player's own. A look put on a chosen ped clears the first two and leaves the third.
  worldtest::onGame([&] { wardrobe::pedRecord(ped).stayUndressed = true; });
  wardrobe::clothingTargetRecord().stayUndressed = true;
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::putCharacterLook(1); });
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  EXPECT_FALSE(wardrobe::clothingTargetRecord().stayUndressed);
  EXPECT_TRUE(wardrobe::stayUndressed()) << "the player's is not this ped's";
  EXPECT_FALSE(failsafe::triedThisSession(1)) << "no restore point for another ped";
  // The look itself was not refused: its job is waiting.
  EXPECT_EQ(jobs::waitingNames().size(), 1u);
  // On the player: a point first, the player's Stay Undressed off.
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  worldtest::onGame([] { wardrobe::putCharacterLook(0); });
  EXPECT_TRUE(failsafe::triedThisSession(1));
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you put a look on"), 1);
}

TEST_F(PedPage, UnavailableRow) {
  // With this setting at 0 the read fails and leaves its reason in lastWardrobeError(), which the
  // row shows as its help.
  setting("inv-wardrobes", "0");
  worldtest::onGame([] { wardrobe::readCharacterWardrobe(); });
  ui::Menu m;
  worldtest::onGame([&] { wardrobe::addUnavailableRow(m); });
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_EQ(m.rows[0].label, "Wardrobe");
  EXPECT_EQ(ui::Row::valueText(m.rows[0]), "unavailable");
  EXPECT_EQ(m.rows[0].help, wardrobe::lastWardrobeError());
  EXPECT_FALSE(m.rows[0].help.empty());
  setting("inv-wardrobes", "1");
  // The row goes by the last read, so the wardrobe is read again after the setting changes. A good
  // read adds no row at all.
  worldtest::onGame([] { wardrobe::readCharacterWardrobe(); });
  ui::Menu read;
  worldtest::onGame([&] { wardrobe::addUnavailableRow(read); });
  EXPECT_TRUE(read.rows.empty());
  setting("inv-wardrobes", "0");
}

}  // namespace
