// The sub-pages of the Clothing page for any ped: the nearest ped, Wearing
// Now and its fingerprint, the Category page, Stay Undressed for one ped,
// copying clothes, Character Looks and the outfit slots of any ped.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/custody.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pages.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/pieces.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;  // two looks: 0 shirt, pants, shoes; 1 jacket, pants b, cap

// Covers more shared state than the target alone: ped records, undress state, both page modules
// and the lookup caches. The caches are reset before and after a test, so that nothing looked up
// in one world is used in the next.
struct PedPages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetUndress();
    wardrobe::resetPedPage();
    wardrobe::resetPedPages();
    wardrobe::resetLookupCaches();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    // First, so that jobs still waiting run while their ped, the target and the caches are there.
    drainJobs();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    wardrobe::resetLookupCaches();
    Fixture::TearDown();
  }
  // Sets the target directly, without the page or the NPC Inspector. Mode 1 with game::Entity{}
  // stands for a chosen ped that is gone.
  void choose(const game::Entity& ped) {
    wardrobe::clothingTargetRecord().mode = 1;
    wardrobe::clothingTargetRecord().ped = ped;
  }
};

// A row copied out as plain text, with its value already turned into what the menu shows, so it
// can be checked after the menu that built it is gone.
struct Shown {
  std::string label, help, value, key;
};
// Runs one page builder on an empty menu. The filter is set before the builder runs, because the
// builder reads it to decide which rows to add.
std::vector<Shown> build(void (*builder)(ui::Menu&), const std::string& filter = "") {
  ui::Menu m;
  m.filter = filter;
  worldtest::onGame([&] { builder(m); });
  std::vector<Shown> out;
  for (const ui::Row& r : m.rows) out.push_back({r.label, r.help, ui::Row::valueText(r), r.key});
  return out;
}
// Returns the first row with that label, or null. The pointer leads into the list passed in, so it
// is good only until that list is assigned again: tests that reuse "rows" finish with a row before
// the next build().
const Shown* row(const std::vector<Shown>& rows, const std::string& label) {
  for (const Shown& r : rows)
    if (r.label == label) return &r;
  return nullptr;
}
// A row of a temporary list would be freed before it is read.
const Shown* row(std::vector<Shown>&&, const std::string&) = delete;
// Notices and rows name a ped by this label, so the expected texts are put together from it and
// not from a fixed name.
std::string labelOf(const game::Entity& ped) {
  std::string out;
  worldtest::onGame([&] { out = wardrobe::pedLabel(ped); });
  return out;
}
// The order inside a Piece is item, then category; both are 32-bit hashes, so swapping them would
// compile.
tgclothing::Piece piece(const char* name, const char* category) { return {h(name), h(category)}; }

TEST_F(PedPages, SelectNearestPed) {
  // Nobody has been made near the player yet, so the search finds no one: it says so and leaves
  // the target on the player.
  worldtest::onGame([] { wardrobe::selectNearestPed(); });
  EXPECT_TRUE(worldtest::hasNotice("Nobody within 40 m"));
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 0) << "nothing changes";
  const game::Entity ped = pedOf(kModel);
  ui::page(wardrobe::pedClothingPage());
  worldtest::onGame([] {
    // Registered first, so that pedSubPage() has a category page to return.
    wardrobe::registerPedClothingPages();
    // A search typed for the previous ped. Choosing another one has to clear it, or the new ped's
    // category page would open already filtered.
    ui::page(wardrobe::pedSubPage("wardrobe_live_category")).filter = "shirt";
    wardrobe::selectNearestPed();
  });
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  EXPECT_EQ(wardrobe::clothingTargetRecord().ped, ped);
  game::Entity inspected;
  // Read on its own, since the NPC Inspector keeps its own selection beside the clothing target.
  // Choosing here has to move both.
  worldtest::onGame([&] { inspected = npc::selected(); });
  EXPECT_EQ(inspected, ped) << "the NPC Inspector's ped too";
  EXPECT_TRUE(ui::page(wardrobe::pedSubPage("wardrobe_live_category")).filter.empty());
  EXPECT_TRUE(worldtest::hasNotice("Clothing: now " + labelOf(ped)));
}

TEST_F(PedPages, RegisteredOnceAndTheClothingPageIsForAChosenPed) {
  int32_t before = 0, after = 0;
  worldtest::onGame([&] {
    // Called twice with the page count taken after each: the second call has to add nothing.
    wardrobe::registerPedClothingPages();
    before = ui::pageCount();
    wardrobe::registerPedClothingPages();
    after = ui::pageCount();
  });
  EXPECT_EQ(before, after);
  const char* const ids[] = {"wardrobe_live_wearing", "wardrobe_live_clothing", "wardrobe_live_body",
                             "wardrobe_live_category", "wardrobe_live_outfits", "wardrobe_live_looks",
                             "wardrobe_outfit_save",   "wardrobe_outfit_delete", "wardrobe_extra",
                             "wardrobe_extra_group"};
  for (const char* id : ids) {
    const int32_t page = wardrobe::pedSubPage(id);
    // Stops at an id that has no page, since pageKey() below is asked about that page.
    ASSERT_GE(page, 0) << id;
    EXPECT_EQ(ui::pageKey(page), id);
    EXPECT_EQ(ui::findPage(id), page) << "one page of each";
  }
  // Opening the page itself dresses a chosen ped, whatever the mode was.
  worldtest::onGame([] { ui::buildPage(wardrobe::pedClothingPage()); });
  // The target started in mode 0. It is the opening of the page that switches it to a chosen ped,
  // even with none chosen yet.
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  EXPECT_EQ(ui::page(wardrobe::pedClothingPage()).rows.front().label, "Ped");
}

TEST_F(PedPages, WearingNow) {
  choose(game::Entity{});
  std::vector<Shown> rows = build(wardrobe::buildPedWearingPage);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Ped");
  EXPECT_EQ(rows[0].help, "No ped selected.");
  EXPECT_EQ(rows[0].value, "none");
  // A ped of the model in look 0 with a piece the menu put on, and one the
  // game builds into it.
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  worldtest::onGame([&] {
    // Five pieces in three kinds. The top and the head are the base body and end up in the Body
    // row as 2 parts. The shirt and the cap can be taken off, and the last one is built in. Those
    // three make the "3" that Wearing shows.
    tgclothing::setPieces(w(ped), {piece("tg_basetops_a", "basetops"), piece("tg_heads_a", "heads"),
                                   piece("tg_shirts_a", "shirts"), piece("tg_hats_a", "hats"),
                                   {0x5EED0001, h("teef")}});
    // The record's "added" list is what tells the cap from the ped's own clothes: it reads "Put
    // On", while the shirt, which is part of look 0, reads "Own".
    wardrobe::pedRecord(ped).added.push_back(h("tg_hats_a"));
  });
  rows = build(wardrobe::buildPedWearingPage);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Ped");
  EXPECT_EQ(rows[0].value, labelOf(ped));
  EXPECT_EQ(rows[1].label, "Wearing");
  EXPECT_EQ(rows[1].value, "3");
  const Shown* shirt = row(rows, "Test Shirt (Black)");
  ASSERT_NE(shirt, nullptr);
  EXPECT_EQ(shirt->value, "Own");
  EXPECT_EQ(shirt->help, util::format("shirts. Select to take it off. Item 0x%08X.", (unsigned)h("tg_shirts_a")));
  ASSERT_NE(row(rows, "Test Cap"), nullptr);
  EXPECT_EQ(row(rows, "Test Cap")->value, "Put On");
  // The order at the end of the page is fixed: pieces that can't be removed, then Body as the last
  // row. The size check above keeps this index in range.
  const Shown& builtIn = rows[rows.size() - 2];
  EXPECT_EQ(builtIn.value, "Not removable");
  EXPECT_NE(builtIn.help.find("the game builds it into the body"), std::string::npos);
  EXPECT_EQ(rows.back().label, "Body");
  EXPECT_EQ(rows.back().value, "2 parts");
  std::string count;
  // The value on the Clothing page has to agree with the Wearing row: body parts are left out,
  // built-in pieces are counted.
  worldtest::onGame([&] { count = wardrobe::wearingCountValue(); });
  EXPECT_EQ(count, "3") << "removable and built-in pieces";
  // A ped without a base body: its clothes, no body parts.
  choose(pedOf(0x1114));
  rows = build(wardrobe::buildPedWearingPage);
  EXPECT_NE(row(rows, "Test Shirt B (White)"), nullptr);
  EXPECT_EQ(row(rows, "Body"), nullptr);
  EXPECT_EQ(rows[1].value, "2");
  // Nothing that comes off.
  choose(ped);
  // Only the base body is left, so nothing counts as worn and the page explains that in one row
  // with the value 0.
  worldtest::onGame([&] { tgclothing::setPieces(w(ped), {piece("tg_basetops_a", "basetops")}); });
  rows = build(wardrobe::buildPedWearingPage);
  ASSERT_NE(row(rows, "Wearing Now"), nullptr);
  EXPECT_EQ(row(rows, "Wearing Now")->help, "Nothing that comes off.");
  EXPECT_EQ(row(rows, "Wearing Now")->value, "0");
}

TEST_F(PedPages, FingerprintFollowsWhatIsWorn) {
  // Two peds of one model, so that later they can wear exactly the same and differ only in who
  // they are.
  const game::Entity ped = pedOf(kModel), other = pedOf(kModel);
  choose(ped);
  // Called on the spot, so that the page id can be a const that the print lambda below copies.
  const int32_t live = [] {
    int32_t p = -1;
    worldtest::onGame([&] {
      wardrobe::registerPedClothingPages();
      p = wardrobe::pedSubPage("wardrobe_live_wearing");
    });
    return p;
  }();
  // Takes the fingerprint of the Wearing Now page anew at each call, so each use below compares
  // what is worn at that moment.
  auto print = [live] {
    uint64_t v = 0;
    worldtest::onGame([&] { v = wardrobe::wearingFingerprint(live); });
    return v;
  };
  const uint64_t first = print();
  // 0 is kept apart from a real fingerprint; the last check of this test wants a non-zero one even
  // for a ped that is gone.
  EXPECT_NE(first, 0u);
  EXPECT_EQ(print(), first) << "nothing changed";
  // The game puts a piece on: the print changes, and the page shows it.
  worldtest::onGame([&] {
    // setPieces replaces the whole set, so the shades are added to a copy of what is worn. Passing
    // the shades alone would undress the ped and change the print for another reason.
    std::vector<tgclothing::Piece> now = tgclothing::worn(w(ped));
    now.push_back(piece("tg_shades_a", "shades"));
    tgclothing::setPieces(w(ped), now);
  });
  const uint64_t more = print();
  EXPECT_NE(more, first);
  const std::vector<Shown> wearing = build(wardrobe::buildPedWearingPage);
  EXPECT_NE(row(wearing, "Test Shades"), nullptr);
  // Another ped wearing the same, and the ped gone.
  worldtest::onGame([&] { tgclothing::setPieces(w(other), tgclothing::worn(w(ped))); });
  // This ped now wears the same pieces as the first one, so a different print shows that the ped
  // itself goes into it.
  choose(other);
  EXPECT_NE(print(), more);
  choose(game::Entity{});
  EXPECT_NE(print(), 0u);
}

// Selects the link of that label on a page of category links (Clothing, Hair & Body).
void followLink(void (*builder)(ui::Menu&), const std::string& label) {
  // The ASSERT at the end needs a function that returns void, and it leaves only this helper: the
  // calling test carries on, so the tests check the rows they get afterwards as well.
  bool found = false;
  worldtest::onGame([&] {
    // Before the action runs, because the link leads to the category page, which has to be
    // registered by then.
    wardrobe::registerPedClothingPages();
    ui::Menu m;
    builder(m);
    for (ui::Row& r : m.rows)
      if (r.label == label && r.action) {
        // Run while the menu that holds the row still exists, and inside the same onGame call that
        // built it.
        r.action();
        found = true;
      }
  });
  ASSERT_TRUE(found) << label;
}

TEST_F(PedPages, CategoryPage) {
  const game::Entity ped = pedOf(kModel);  // a woman's body
  choose(ped);
  // An index past the end of the categories. The page has to come out empty instead of reading
  // beyond the list.
  wardrobe::liveCategory() = 43;
  EXPECT_TRUE(build(wardrobe::buildPedCategoryPage).empty()) << "past the last category";
  followLink(wardrobe::buildLiveClothingPage, "Shirts & Blouses");
  std::vector<Shown> rows = build(wardrobe::buildPedCategoryPage);
  // The search row and at least one piece. The first row is read by index just below.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Search in Shirts & Blouses");
  EXPECT_EQ(row(rows, "Clear Search"), nullptr);
  const Shown* worn = row(rows, "Test Shirt (Black)");
  ASSERT_NE(worn, nullptr) << "look 0 wears it";
  EXPECT_EQ(worn->value, "Wearing");
  // The help changes with the state: a worn piece offers to come off, while one that isn't worn
  // offers to go on, as the men's shirt does further down.
  EXPECT_EQ(worn->help, util::format("Wearing it now: select to take it off. Item 0x%08X.", (unsigned)h("tg_shirts_a")));
  EXPECT_EQ(row(rows, "Test Shirt B (White)"), nullptr) << "a men's piece on a woman's body";
  // Both Genders: tagged, and found by the tag.
  wardrobe::showEveryPiece() = true;
  // Now the men's shirt is listed too, with the tag as part of its label. That is why the search
  // for "(Men's)" below can find it.
  rows = build(wardrobe::buildPedCategoryPage);
  const Shown* men = row(rows, "Test Shirt B (White) (Men's)");
  ASSERT_NE(men, nullptr);
  EXPECT_EQ(men->value, "Put On");
  EXPECT_EQ(men->help, util::format("Select to put it on. Item 0x%08X. Men's.", (unsigned)h("tg_shirts_b")));
  rows = build(wardrobe::buildPedCategoryPage, "(Men's)");
  // Three rows: the search row, Clear Search, which appears only with a filter, and the one piece
  // that matches.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].label, "Clear Search");
  EXPECT_EQ(rows[2].label, "Test Shirt B (White) (Men's)");
  // The women's dress, with its catalogue note.
  followLink(wardrobe::buildLiveClothingPage, "Dresses, Rompers & Jumpsuits");
  rows = build(wardrobe::buildPedCategoryPage);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].label, "Search in Dresses, Rompers & Jumpsuits");
  const Shown* dress = row(rows, "Test Dress (Women's)");
  ASSERT_NE(dress, nullptr);
  // The help is put together in order: the tag first, then the note from the catalogue.
  EXPECT_NE(dress->help.find(" Women's. Part of a story outfit."), std::string::npos) << dress->help;
  // Enter puts it on the target through a job.
  worldtest::onGame([&] {
    // The row's action is taken from a freshly built menu and run at once, since the rows in
    // "rows" are text copies without actions.
    ui::Menu m;
    wardrobe::buildPedCategoryPage(m);
    for (ui::Row& r : m.rows)
      if (r.label == "Test Dress (Women's)") r.action();
  });
  // The job may be counted as queued or as waiting, so the two are added: either one shows that
  // Enter handed the work to a job and didn't dress the ped directly.
  EXPECT_EQ(jobs::queued() + jobs::waitingNames().size() > 0, true);
  drainJobs();
  EXPECT_TRUE(wears(ped, h("tg_dress_a")));
  // A link of Hair & Body past its first category.
  followLink(wardrobe::buildLiveBodyPage, "Tattoos");
  // Hair & Body links begin further down the category list, so this shows that a link there leads
  // to its own category and not to the one at the same position under Clothing.
  rows = build(wardrobe::buildPedCategoryPage);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].label, "Search in Tattoos");
  EXPECT_NE(row(rows, "Test Tattoo"), nullptr);
}

TEST_F(PedPages, StayUndressedForOnePed) {
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  const std::string label = labelOf(ped);
  // The row has already switched this flag by the time its action runs. The call takes the
  // target's flag as the wanted state and copies it to the ped's record, so the test sets it
  // first.
  wardrobe::clothingTargetRecord().stayUndressed = true;
  worldtest::onGame([&] { wardrobe::toggleTargetStayUndressed(ped); });
  ASSERT_NE(wardrobe::findPedRecord(ped), nullptr);
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->stayUndressed);
  // Taking the clothes off is the work of jobs. Until they have run, only the flag has changed.
  drainJobs();
  EXPECT_FALSE(wears(ped, h("tg_shirts_a")));
  EXPECT_FALSE(wears(ped, h("tg_pants_a")));
  EXPECT_FALSE(worldtest::hasNotice("Stay Undressed off for " + label));
  // Off: the flag and its notice; what it has on stays.
  worldtest::onGame([&] { tgclothing::setPieces(w(ped), {piece("tg_shirts_a", "shirts")}); });
  // The same call with the flag off. It has to end Stay Undressed without touching the shirt just
  // put on, so no job may be queued.
  wardrobe::clothingTargetRecord().stayUndressed = false;
  worldtest::onGame([&] { wardrobe::toggleTargetStayUndressed(ped); });
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed off for " + label));
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(wears(ped, h("tg_shirts_a")));
  // Put Clothes Back clears it, then dresses the ped again.
  wardrobe::clothingTargetRecord().stayUndressed = true;
  // Both copies of the flag are set, the target's and the record's. Put Clothes Back has to clear
  // both, or the ped would be undressed again after its clothes return.
  worldtest::onGame([&] { wardrobe::pedRecord(ped).stayUndressed = true; });
  worldtest::onGame([] { wardrobe::putClothesBackOnTarget(); });
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  EXPECT_FALSE(wardrobe::clothingTargetRecord().stayUndressed);
  // The dressing job itself is left for TearDown to run.
  EXPECT_EQ(jobs::queued(), 1u);
}

TEST_F(PedPages, RowActionsRefuseWithoutATarget) {
  // Each action that works on the target has to refuse by itself when the chosen ped is gone. The
  // table calls them directly, without going through the page and its rows.
  struct Case {
    int32_t mode;
    void (*action)();
    const char* notice;
  } cases[] = {
      {1, wardrobe::takeOffEverythingOnTarget, "No ped to dress: select one first"},
      {1, wardrobe::putClothesBackOnTarget, "No ped to dress: select one first"},
      {1, wardrobe::dressLikeMe, "No ped to dress: select one first"},
      {1, wardrobe::dressMeLikePed, "No ped to dress: select one first"},
      {1, wardrobe::putTargetOriginalLook, "No ped to dress: select one first"},
  };
  for (const Case& c : cases) {
    // Back to the default first, which also drops the ped; only then is the mode set. The result
    // is a chosen ped that is none.
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    wardrobe::clothingTargetRecord().mode = c.mode;
    worldtest::onGame([&] {
      // The five cases expect the same text, so a notice left by one action would let the next one
      // pass without having refused.
      ui::clearNotices();
      c.action();
    });
    EXPECT_TRUE(worldtest::hasNotice(c.notice)) << c.notice;
    // The refusal has to come before any work is queued.
    EXPECT_EQ(jobs::queued(), 0u);
  }
}

TEST_F(PedPages, CopyingClothes) {
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  // Taken before the clothes change; the job's name at the end is compared with it.
  const std::string label = labelOf(ped);
  // The player is the story character: Dress Me Like This Ped refuses.
  worldtest::onGame([] { wardrobe::dressMeLikePed(); });
  EXPECT_TRUE(worldtest::hasNotice("Jason and Lucia dress from their wardrobe: become a model in Model Changer first"));
  // A ped wearing nothing to copy, and the player wearing nothing.
  worldtest::onGame([&] {
    tgclothing::setPieces(w(ped), {});
    tgclothing::setPieces(w(worldtest::me()), {});
  });
  // The player wears nothing at this point, so there is nothing to give the ped. The call has to
  // refuse instead of stripping the ped to match.
  worldtest::onGame([] { wardrobe::dressLikeMe(); });
  EXPECT_TRUE(worldtest::hasNotice("You aren't wearing anything to copy"));
  EXPECT_EQ(jobs::queued(), 0u);
  // The player's clothes go to a job named for the ped.
  worldtest::onGame([] { tgclothing::setPieces(w(worldtest::me()), {piece("tg_shirts_a", "shirts")}); });
  worldtest::onGame([] { wardrobe::dressLikeMe(); });
  // Read before the queue is run, while the job is still waiting and its name can be seen.
  const std::vector<std::string> names = jobs::waitingNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "Dressing " + label);
}

TEST_F(PedPages, WearTheirClothesNotice) {
  // r is the number of pieces that would not go on: 0 gives the plain notice, 1 the singular
  // "piece", 2 the plural. A negative r gives no notice.
  struct Case {
    int r;
    const char* notice;  // null: none
  } cases[] = {
      {0, "Lucia: Ped's clothes"},
      {1, "Lucia: Ped's clothes, except 1 piece the game wouldn't put on (Torvalen.log)"},
      {2, "Lucia: Ped's clothes, except 2 pieces the game wouldn't put on (Torvalen.log)"},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so that the last one can check that the list of notices is empty.
    worldtest::onGame([&] {
      ui::clearNotices();
      wardrobe::wearTheirClothesNotice("Lucia", "Ped's clothes", c.r);
    });
    if (c.notice) EXPECT_TRUE(worldtest::hasNotice(c.notice)) << c.r;
    else EXPECT_TRUE(worldtest::notices().empty()) << c.r;
  }
}

TEST_F(PedPages, ClothingPageValues) {
  std::string name, looks, wearing;
  // Refreshes the three strings together after a change of target, so the checks below read values
  // that belong to the same ped.
  auto values = [&] {
    worldtest::onGame([&] {
      name = wardrobe::targetNameValue();
      looks = wardrobe::targetLooksValue();
      wearing = wardrobe::wearingCountValue();
    });
  };
  // With no ped the looks read "-". Further down a ped whose model has none reads "0", so the two
  // can be told apart.
  choose(game::Entity{});
  values();
  EXPECT_EQ(name, "none");
  EXPECT_EQ(looks, "-");
  EXPECT_EQ(wearing, "0");
  const game::Entity ped = pedOf(kModel), plain = pedOf(0x1112);
  choose(ped);
  values();
  EXPECT_EQ(name, labelOf(ped));
  EXPECT_EQ(looks, "2");
  choose(plain);
  values();
  EXPECT_EQ(looks, "0") << "no looks of its own";
}

// Character Looks.
TEST_F(PedPages, CharacterLooks) {
  choose(game::Entity{});
  std::vector<Shown> rows = build(wardrobe::buildPedLooksPage);
  // Without a ped the page is the Ped row alone: no looks and no Next Look.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].help, "No ped selected.");
  // No looks of its own.
  choose(pedOf(0x1112));
  rows = build(wardrobe::buildPedLooksPage);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].label, "Character Looks");
  EXPECT_EQ(rows[1].value, "0");
  // A model with two looks: "2 looks", then "1 of 1" once look 1 is on.
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  rows = build(wardrobe::buildPedLooksPage);
  // Ped, Next Look, Look 0, Look 1 and Note. With two looks, look n stands at row n + 2, which is
  // why rows[3] below is look 1.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].label, "Next Look");
  EXPECT_EQ(rows[1].value, "2 looks");
  EXPECT_EQ(rows[2].label, "Look 0");
  EXPECT_EQ(rows[2].value, "");
  EXPECT_NE(rows[3].help.find("(outfit:0x0000000000001111#look=1, id 0x7A000301)"), std::string::npos) << rows[3].help;
  EXPECT_EQ(rows.back().label, "Note");
  std::string next, one, zero;
  // The number of looks is passed in, so 6 can be tried on a ped whose model has two.
  worldtest::onGame([&] { next = wardrobe::nextLookValue(6); });
  EXPECT_EQ(next, "6 looks") << "no look put on yet";
  worldtest::onGame([&] {
    wardrobe::pedRecord(ped).model = game::entityModel(ped);
    // Looks count from 0, so of 6 looks the last is 5 and look 3 reads "3 of 5", not "3 of 6".
    wardrobe::pedRecord(ped).putOnLook = 3;
  });
  // The page's own state is dropped after the record is changed by hand, so the value is worked
  // out again from the record.
  wardrobe::resetPedPage();
  worldtest::onGame([&] { next = wardrobe::nextLookValue(6); });
  EXPECT_EQ(next, "3 of 5");
  worldtest::onGame([&] { wardrobe::pedRecord(ped).putOnLook = 1; });
  wardrobe::resetPedPage();
  worldtest::onGame([&] {
    // Look 1 is starred and worn, look 0 only starred. That gives the joined text "Starred, Put
    // On" and the star alone.
    peds::toggleStarredLook(kModel, 1);
    peds::toggleStarredLook(kModel, 0);
    one = wardrobe::lookRowValue(kModel, 1);
    zero = wardrobe::lookRowValue(kModel, 0);
  });
  EXPECT_EQ(one, "Starred, Put On");
  EXPECT_EQ(zero, "Starred");
  worldtest::onGame([&] {
    // The same two toggles again take the stars off, which leaves "Put On" for look 1 and no value
    // for look 0.
    peds::toggleStarredLook(kModel, 1);
    peds::toggleStarredLook(kModel, 0);
    one = wardrobe::lookRowValue(kModel, 1);
    zero = wardrobe::lookRowValue(kModel, 0);
  });
  EXPECT_EQ(one, "Put On");
  EXPECT_EQ(zero, "");
}

// Row keys are the English text in every language: a look, a category link
// and its page's search row.
TEST_F(PedPages, RowKeysAreTheEnglishTextInEveryLanguage) {
  // Puts the English table back when the test ends, also when an ASSERT returns early. The other
  // tests compare English labels and would fail under a German one.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  // Two kinds of key: a format text is found through textKey() of its English form, a category by
  // "name.category." and its English name. "Search in %s" needs both, as its row contains a
  // category name.
  i18n::setTable("de-DE", {{i18n::textKey("Look %d"), "Aussehen %d"},
                           {"name.category.Shirts & Blouses", "Hemden & Blusen"},
                           {i18n::textKey("Search in %s"), "In %s suchen"}});
  choose(pedOf(kModel));
  std::vector<Shown> rows = build(wardrobe::buildPedLooksPage);
  const Shown* look = row(rows, "Aussehen 1");
  ASSERT_NE(look, nullptr);
  // The label is translated and the key is not, so whatever refers to a row by its key still finds
  // it after a change of language.
  EXPECT_EQ(look->key, "Look 1");
  rows = build(wardrobe::buildLiveClothingPage);
  const Shown* link = row(rows, "Hemden & Blusen");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->key, "Shirts & Blouses");
  // followLink compares labels, so it has to be given the translated one.
  followLink(wardrobe::buildLiveClothingPage, "Hemden & Blusen");
  rows = build(wardrobe::buildPedCategoryPage);
  ASSERT_FALSE(rows.empty());
  // Both parts are translated, the sentence and the category put into it, while the key below is
  // built from the two English texts.
  EXPECT_EQ(rows[0].label, "In Hemden & Blusen suchen");
  EXPECT_EQ(rows[0].key, "Search in Shirts & Blouses");
}

TEST_F(PedPages, OutfitSlots) {
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  // Slot 1 has the chosen ped's own model and slot 2 another one, which decides between changing
  // clothes and swapping the ped. lucia_2 is a story character's outfit and must not show up among
  // the slots here.
  dataFile(L"outfits.ini", "slot.1=0x1111|look:1\nslot.2=0x1112|look:0\nlucia_2=look:1\n");
  std::vector<Shown> rows = build(wardrobe::buildPedOutfitsPage);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "Original Look");
  EXPECT_EQ(rows[1].label, "Outfit 1");
  EXPECT_NE(rows[1].help.find(". Change into this saved outfit."), std::string::npos) << rows[1].help;
  EXPECT_NE(rows[2].help.find(". This ped is swapped for "), std::string::npos) << rows[2].help;
  // Row n is slot n, after Original Look at row 0. Slot 3 isn't in the file, so it is listed as
  // empty.
  EXPECT_EQ(rows[3].value, "empty");
  EXPECT_EQ(rows[3].help, "Empty: save one first.");
  EXPECT_EQ(row(rows, "Lucia Outfit 2"), nullptr) << "a chosen ped";
  // The player as a model: "You become", and the story outfits only while away.
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  rows = build(wardrobe::buildPedOutfitsPage);
  bool become = false;
  // Gathers over the rows whether one of them says "You become", without fixing which one.
  for (const Shown& r : rows) become = become || r.help.find(". You become ") != std::string::npos;
  EXPECT_TRUE(become);
  EXPECT_EQ(row(rows, "Lucia Outfit 2"), nullptr) << "not away from the story character";
  EXPECT_EQ(row(rows, "Jason Outfit 2"), nullptr);
  // Delete an Outfit lists the full slots; none full: one row.
  rows = build(wardrobe::buildPedDeleteOutfitPage);
  // Slots 1 and 2 are filled, which makes two rows. The empty slots are left out, and so is
  // lucia_2.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Delete Outfit 1");
  dataFile(L"outfits.ini", "");
  rows = build(wardrobe::buildPedDeleteOutfitPage);
  // A page with nothing to delete still gets one row that says so.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Outfits");
  EXPECT_EQ(rows[0].help, "No saved outfits.");
  EXPECT_EQ(rows[0].value, "0");
}

// The player as a model, away from the story character: the character's
// filled outfits join the ped Outfits page.
struct AwayPages : PedPages {
  void TearDown() override {
    // First, while the player is still the changed model. After that the player, custody, the
    // entities and the story state are put back, and the base TearDown clears the clothing side
    // last.
    drainJobs();
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    PedPages::TearDown();
  }
};
TEST_F(AwayPages, StoryOutfitsWhileAway) {
  // The two characters have different slots filled, Jason 2 and Lucia 2 and 3, so the list below
  // shows whose outfits were taken.
  dataFile(L"outfits.ini", "slot.1=0x1111|look:1\njason_2=look:1\nlucia_2=look:0\nlucia_3=look:1\n");
  bool ok = false;
  onGameLong([&] { ok = game::changeModel(0x1111); });
  // The rest only makes sense away from the story character, so it stops here if the model didn't
  // change.
  ASSERT_TRUE(ok);
  std::string who;
  // Asked for instead of assumed: the expected list and the help text follow from whichever
  // character the player is away from.
  worldtest::onGame([&] { who = wardrobe::storyCharacterName(); });
  const std::vector<Shown> rows = build(wardrobe::buildPedOutfitsPage);
  std::vector<std::string> story;
  for (const Shown& r : rows)
    if (r.label.find(" Outfit ") != std::string::npos) story.push_back(r.label);
  const std::vector<std::string> want =
      who == "Jason" ? std::vector<std::string>{"Jason Outfit 2"}
                     : std::vector<std::string>{"Lucia Outfit 2", "Lucia Outfit 3"};
  EXPECT_EQ(story, want) << who;
  const Shown* first = row(rows, want[0]);
  // Both lists start with outfit 2, so the help text below can name that number for either
  // character.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->help, "Back to " + who + ", in their saved outfit 2.");
  EXPECT_NE(rows[1].help.find(". Change into this saved outfit."), std::string::npos) << "the player's model now";
}

TEST_F(PedPages, SavingAndDeletingOutfits) {
  // No ped: the page is built, saving refuses.
  choose(game::Entity{});
  std::vector<Shown> rows = build(wardrobe::buildPedSaveOutfitPage);
  // The 15 slots a file without a count has, and Add More Slots after them.
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows.back().label, "Add More Slots");
  EXPECT_EQ(rows[0].help, "Save what this ped wears here.");
  // The page can be opened without a ped, so the refusal has to come from the save itself.
  worldtest::onGame([] { wardrobe::saveTargetOutfit(1); });
  EXPECT_TRUE(worldtest::hasNotice("No ped to dress: select one first"));
  // A ped: saved, then the slot's help says what saving replaces.
  const game::Entity ped = pedOf(kModel);
  choose(ped);
  worldtest::onGame([] { wardrobe::saveTargetOutfit(2); });
  std::string summary;
  // The summary is worked out from the file read back, so the notice is compared with what was
  // really stored in slot 2.
  worldtest::onGame([&] {
    util::Ini ini;
    util::readIni(ini, wardrobe::outfitsIniPath());
    summary = wardrobe::outfitSlotSummary(wardrobe::readOutfitSlot(ini, 2));
  });
  EXPECT_TRUE(worldtest::hasNotice("Saved outfit 2: " + summary)) << summary;
  rows = build(wardrobe::buildPedSaveOutfitPage);
  // This page has no row before its slots, so slot n is row n - 1 and slot 2 is rows[1].
  EXPECT_EQ(rows[1].help, "Holds " + summary + ": saving here replaces it.");
  // A story outfit deleted; a file that can't be written says so.
  dataFile(L"outfits.ini", "jason_3=look:1\n");
  // The key picks the entry in the file; the number is what the notice shows.
  worldtest::onGame([] { wardrobe::deleteStoryOutfit("jason_3", 3); });
  EXPECT_TRUE(worldtest::hasNotice("Outfit 3 deleted"));
  dataFile(L"outfits.ini", "jason_4=look:1\n");
  {
    // Read-only and held open without delete sharing: Wine lets a move replace a read-only file.
    const std::wstring path = util::dataFolder() + L"outfits.ini";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    worldtest::onGame([] {
      // Clears the notices of the steps before, so that the ones checked after the block come from
      // this call.
      ui::clearNotices();
      wardrobe::deleteStoryOutfit("jason_4", 4);
    });
    // Closed before the attribute is put back: a handle without delete sharing would go on
    // blocking whatever replaces or deletes the file next.
    CloseHandle(held);
    // A file left read-only could not be rewritten by the next test's dataFile call.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_TRUE(worldtest::hasNotice("Couldn't write outfits.ini"));
  // The failure has to replace the success notice, not come in addition to it.
  EXPECT_FALSE(worldtest::hasNotice("Outfit 4 deleted"));
}

}  // namespace
