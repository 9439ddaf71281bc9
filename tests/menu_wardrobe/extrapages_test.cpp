// The Extra Pieces pages (groups by body, phone cases only for the story
// character, the search rows of a long group, a filter) and their jobs:
// three quick picks, and a phone case owned, given, or never arriving.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/inventory.h"
#include "ui/menu.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapages.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pages.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/search.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
constexpr uint64_t kModel = 0x1111;
constexpr size_t kCaseRow = 1334;  // Branded Phone Case (Brewski)

struct ExtraPages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetRequests();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetPieceIndexes();
    wardrobe::resetExtraPages();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    wardrobe::showEveryPiece() = false;
    wardrobe::bothGenders() = false;
    wardrobe::pagesMode() = true;
  }
  void TearDown() override {
    drainJobs();
    wardrobe::pagesMode() = true;
    wardrobe::showEveryPiece() = false;
    wardrobe::bothGenders() = false;
    wardrobe::characterOverride() = 0;
    Fixture::TearDown();
  }
};

std::vector<const ui::Row*> rowsLabelled(const ui::Menu& m, const std::string& label) {
  std::vector<const ui::Row*> out;
  for (const ui::Row& r : m.rows)
    if (r.label == label) out.push_back(&r);
  return out;
}
ui::Menu built(void (*builder)(ui::Menu&), const std::string& filter = std::string()) {
  ui::Menu m;
  m.filter = filter;
  worldtest::onGame([&] { builder(m); });
  return m;
}
// Opens a group from the Extra Pieces page through its link, then builds it.
ui::Menu group(const std::string& link, const std::string& filter = std::string()) {
  const ui::Menu main = built(wardrobe::buildExtraPiecesPage);
  const auto links = rowsLabelled(main, link);
  EXPECT_EQ(links.size(), 1u) << link;
  if (links.empty()) return ui::Menu{};
  if (links[0]->action) links[0]->action();
  return built(wardrobe::buildExtraGroupPage, filter);
}
void onGame(std::function<void()> fn) { worldtest::onGame(std::move(fn)); }
size_t actions(const ui::Menu& m) {
  return (size_t)std::count_if(m.rows.begin(), m.rows.end(), [](const ui::Row& r) { return r.type == ui::RowType::Action; });
}

// Groups per body: phone cases and story pieces only where they belong,
// counts from the data, the search rows of a long group.
TEST_F(ExtraPages, Groups) {
  const game::Entity ped = pedOf(kModel);
  size_t cases = 0, jasonStory = 0, allStory = 0;
  for (size_t i = 0; i < wardrobe::extraRowCount(); ++i) {
    const wardrobe::ExtraRow& r = wardrobe::extraRow(i);
    cases += r.kind == 3;
    allStory += r.kind == 1;
    jasonStory += r.kind == 1 && r.gender == 1;
  }
  ASSERT_LE(jasonStory, 24u) << "the data holds a short group";
  ASSERT_GT(allStory, 24u) << "and a long one";
  // From the story Wardrobe, "every body" is the Wardrobe's own Both Genders;
  // the one of Clothing for any ped is not read there.
  struct Case {
    const char* what;
    bool story, wardrobeBoth, pedBoth;
    const char* link;
    size_t rows;
    bool search;
  };
  const Case table[] = {
      {"Jason's story pieces: a short group", true, false, false, "Story Outfit Pieces", jasonStory, false},
      {"both genders: a long group with a search", true, true, false, "Story Outfit Pieces", allStory, true},
      {"any ped's Both Genders: still the short group", true, false, true, "Story Outfit Pieces", jasonStory,
       false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    wardrobe::pagesMode() = c.story;
    wardrobe::bothGenders() = c.wardrobeBoth;
    wardrobe::showEveryPiece() = c.pedBoth;
    const ui::Menu page = group(c.link);
    EXPECT_EQ(page.title, "Story Outfit Pieces");
    EXPECT_EQ(rowsLabelled(page, "Search in Story Outfit Pieces").size(), c.search ? 1u : 0u);
    EXPECT_EQ(actions(page) - (c.search ? 1 : 0), c.rows);
    const ui::Menu main = built(wardrobe::buildExtraPiecesPage);
    const auto link = rowsLabelled(main, c.link);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0]->valueProvider(), util::format("%d", (int)c.rows));
  }
  // Phone cases: only for the story character.
  wardrobe::showEveryPiece() = true;
  wardrobe::bothGenders() = true;
  wardrobe::pagesMode() = true;
  EXPECT_EQ(rowsLabelled(built(wardrobe::buildExtraPiecesPage), "Phone Cases").size(), 1u);
  wardrobe::pagesMode() = false;
  onGame([&] { wardrobe::setClothingTarget(ped); });
  EXPECT_EQ(rowsLabelled(built(wardrobe::buildExtraPiecesPage), "Phone Cases").size(), 0u) << "never for any ped";
  wardrobe::pagesMode() = true;
  wardrobe::showEveryPiece() = true;
  const ui::Menu phones = group("Phone Cases");
  EXPECT_EQ(actions(phones), cases + 1) << "and its search";
  const std::string label = wardrobe::extraPieceLabel(kCaseRow, true);
  const auto caseRow = rowsLabelled(phones, label);
  ASSERT_FALSE(caseRow.empty()) << label;
  EXPECT_EQ(caseRow[0]->help,
            "Puts this case on the character's phone (added to their inventory first). Item 0x88C2A130.");
  // A kit source: the group table's page.
  wardrobe::showEveryPiece() = false;
  const ui::Menu masks = group("Novelty Masks");
  EXPECT_EQ(masks.title, "Novelty Masks");
  EXPECT_GT(actions(masks), 0u);
}

// A filter keeps the rows whose lower-cased name holds it.
TEST_F(ExtraPages, Filter) {
  wardrobe::bothGenders() = true;
  const ui::Menu all = group("Story Outfit Pieces");
  const ui::Menu some = group("Story Outfit Pieces", "LUCIA story piece 3");
  size_t lucia1 = 0;
  for (const ui::Row& r : all.rows)
    if (r.label.rfind("Lucia Story Piece 3", 0) == 0) ++lucia1;
  ASSERT_GT(lucia1, 0u);
  EXPECT_EQ(actions(some) - 2, lucia1) << "less Search and Clear Search";
  EXPECT_EQ(rowsLabelled(some, "Clear Search").size(), 1u);
}

// Three picks made quickly: the first two are skipped, the last goes on.
TEST_F(ExtraPages, ThreeQuickPicks) {
  const game::Entity ped = pedOf(kModel);
  wardrobe::pagesMode() = false;
  std::string label;
  onGame([&] {
    wardrobe::setClothingTarget(ped);
    label = wardrobe::pedLabel(ped);
  });
  const wardrobe::ExtraRow& a = wardrobe::extraRow(1383);
  const wardrobe::ExtraRow& b = wardrobe::extraRow(1388);
  const wardrobe::ExtraRow& c = wardrobe::extraRow(1378);
  setting("clothing-extra", util::format("%08X:%08X:tanktops:1", c.item, c.pack));
  onGame([&] {
    wardrobe::putOnExtraPiece(a.item, a.pack, "First");
    wardrobe::putOnExtraPiece(b.item, b.pack, "Second");
    wardrobe::putOnExtraPiece(c.item, c.pack, "Third");
  });
  EXPECT_EQ(jobs::queued(), 3u);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: First on " + label + ": skipped for a newer pick"), 1);
  EXPECT_EQ(logCount("wardrobe: Second on " + label + ": skipped for a newer pick"), 1);
  EXPECT_EQ(logCount("wardrobe: Third on " + label + ": skipped"), 0);
  EXPECT_TRUE(worldtest::hasNotice(label + ": Third"));
}

// Phone cases: one held already goes on without a give; one given first;
// one the game never adds; and no story character here.
TEST_F(ExtraPages, PhoneCases) {
  const wardrobe::ExtraRow& row = wardrobe::extraRow(kCaseRow);
  const uint32_t held = row.item, given = wardrobe::extraRow(kCaseRow + 1).item, never = 0x0BADCA5E;
  setting("inv-phone-case-owned", util::format("0x%08X", (unsigned)held));
  setting("inv-phone-case", util::format("0x%08X", (unsigned)given));
  struct Case {
    uint32_t item;
    const char* label;
    const char* notice;
    const char* givenLog;  // null: no give
  };
  const Case cases[] = {
      {held, "Held Case", "Jason's phone: Held Case", nullptr},
      {given, "New Case", "Jason's phone: New Case", "given, in the inventory"},
      {never, "Bad Case", "Jason: the game wouldn't add Bad Case", "given, never arrived"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string prefix = util::format("wardrobe: phone case %08X for Jason: ", (unsigned)c.item);
    onGame([&] { wardrobe::changePhoneCase(c.item, c.label); });
    EXPECT_EQ(jobs::waitingNames(), std::vector<std::string>{"Changing the phone case"});
    drainJobs();
    EXPECT_TRUE(worldtest::hasNotice(c.notice));
    EXPECT_EQ(logCount(prefix), c.givenLog ? 1 : 0);
    if (c.givenLog) {
      EXPECT_EQ(logCount(prefix + c.givenLog), 1);
    }
    EXPECT_EQ(wardrobe::isGivenItem(c.item), c.givenLog != nullptr);
    const bool on = c.item != never;
    EXPECT_EQ(logCount(util::format("wardrobe: phone case %08X on Jason's phone: equip -> 1", (unsigned)c.item)),
              on ? 1 : 0);
  }
  // The cases are on the phone in the game's inventory.
  bool heldOn = false, givenOn = false;
  worldtest::onGame([&] {
    const uint32_t inv = wardrobe::inventoryIdOf(wardrobe::characterPed());
    uint8_t guid[16];
    heldOn = wardrobe::itemGuidOf(inv, held, tginventory::kPhoneType, guid);
    givenOn = wardrobe::itemGuidOf(inv, given, tginventory::kPhoneType, guid);
  });
  EXPECT_TRUE(heldOn);
  EXPECT_TRUE(givenOn);
  wardrobe::characterOverride() = 2;  // Lucia isn't in the world
  onGame([&] { wardrobe::changePhoneCase(held, "Held Case"); });
  drainJobs();
  EXPECT_TRUE(worldtest::hasNotice("Lucia isn't here"));
}

}  // namespace
