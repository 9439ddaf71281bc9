// The item catalogue, its counts, marks and search, and the Item Spawner's
// pages and gives over the stand-in's inventory, transactions and give task.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "builds/gamecode.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "harness.h"
#include "services/favorites.h"
#include "services/search.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "weapons/gameimage.h"
#include "weapons/items.h"
#include "weapons/wallet.h"
#include "weapons_fixture.h"
#include "world_natives.h"

namespace {
using weaponsfx::logged;
using weaponsfx::me;
using weaponsfx::set;
constexpr uint32_t kCoffee = 0x08C43C79, kHotDog = 0x5A170801, kDoubloon = 0x5A170101, kBracelet = 0xDA6C12D7,
                   kIguanaGood = 0x81A7F37E, kCometBlue = 0x5A170001, kTiger = 0x5A171204, kSpeed1 = 0x5A170201;
constexpr uint32_t kInv = tginventory::kPlayerInventory;

// A fatal assertion in here leaves this helper and not the test. After a failure the test goes on,
// and variables the closure should have filled may still hold their starting values.
void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 8000), 0); }
// An unknown hash records a failure and yields the first catalogue row, so the calling expression
// still has a row to read instead of a null pointer.
const items::ItemRow& row(uint32_t hash) {
  const items::ItemRow* r = items::findRow(hash);
  EXPECT_NE(r, nullptr) << std::hex << hash;
  return r ? *r : items::kCatalogue[0];
}
// Time in seconds as the item code gets it through setClockForTests. Tests move it by hand, so
// checks on the age of counts need no real waiting.
double g_clock = 100;
double clock() { return g_clock; }
// Reports three ids as absent and passes the others on to game::hasNative, which makes the build
// look like one without the collection.
bool noCollection(uint64_t id) {
  return id != 0xE5A161098DA2AD0Dull && id != 0xB2C37E9607C2C225ull && id != 0x0C793668C159D1A9ull &&
         game::hasNative(id);
}
std::vector<std::string> labels(int32_t page) {
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}
// Gives the first row with that label, or -1. Callers that use the result as an index need the
// label to be on the page, and the page has to be built before.
int rowOf(int32_t page, const std::string& label) {
  const std::vector<ui::Row>& rows = ui::page(page).rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].label == label) return (int)i;
  return -1;
}

// Shares one menu and one set of natives across the suite and resets the item state around each
// test. Tests can therefore change the inventory, the native check and the language freely, but
// must not count on what an earlier test left.
struct Items : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  void SetUp() override {
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    set("inv-catalogue", "1");
    // The running test program's own module takes the place of the game's image, with a header
    // from the fixture. TearDown takes both away again with nulls.
    gameimage::setImageForTests(GetModuleHandleW(nullptr), weaponsfx::knownHeader());
    wallet::resetForTests();
    items::resetForTests();
    items::setClockForTests(clock);
    items::setNativeCheckForTests(nullptr);
    i18n::setTable("en-US", {});
    ui::clearNotices();
    // The pages outlive a test, so they are registered once and found by their id from then on.
    if (ui::findPage("item_spawner") < 0) items::registerPages();
    spawner = ui::findPage("item_spawner");
    // Taken last, so that lines logged during the set-up don't count as the test's own.
    mark = harness::linesSince(0).size();
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : harness::linesSince(mark)) printf("%s\n", l.c_str());
    // A test may end with its own native check or language still set, also when an assertion cut
    // it short, so both go back here.
    items::setNativeCheckForTests(nullptr);
    i18n::setTable("en-US", {});
    tginventory::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  void build(int32_t page) {
    onGame([&] { ui::buildPage(page); });
  }
  size_t mark = 0;
  int32_t spawner = -1;
};

TEST_F(Items, TheCatalogueKeepsItsLayout) {
  ASSERT_EQ(items::kCategoryCount, 15u);
  // Comparing neighbours is enough: if each row comes before the next, the whole table is sorted
  // by category and then by name without regard to case. The strict comparison also rules out two
  // equal names in one category.
  for (size_t i = 1; i < items::kCatalogueSize; ++i) {
    const items::ItemRow& a = items::kCatalogue[i - 1];
    const items::ItemRow& b = items::kCatalogue[i];
    EXPECT_TRUE(a.category < b.category || (a.category == b.category && _stricmp(a.name, b.name) < 0)) << b.name;
    // A group's rows follow each other.
    if (b.group && a.group != b.group)
      for (size_t k = 0; k + 1 < i; ++k) EXPECT_NE(items::kCatalogue[k].group, b.group) << b.name;
  }
  // Strictly ascending, so no group name can occur twice, not even in different case.
  for (size_t i = 1; i < items::kGroupCount; ++i) EXPECT_LT(_stricmp(items::kGroups[i - 1], items::kGroups[i]), 0);
  EXPECT_TRUE(items::isSpecialCategory(7) && items::isSpecialCategory(12) && items::isSpecialCategory(14));
  EXPECT_FALSE(items::isSpecialCategory(8));
  EXPECT_EQ(row(kBracelet).category, 1);
  EXPECT_STREQ(row(kBracelet).description, "A solid gold bracelet.");
  // group counts from 1, with 0 for a row without a group, so the name is at group - 1.
  EXPECT_STREQ(items::kGroups[row(kIguanaGood).group - 1], "Adult Green Iguana");
}

TEST_F(Items, WordsMatchEveryWordInEnglishOrTranslated) {
  struct Case {
    const char* query;
    std::vector<uint32_t> hits;
  };
  // Words may come in either order, as with "gold watch" and "watch gold", and each further word
  // narrows the result: "speed issue" has two hits, "speed issue 1" has one. "coffee soda" finds
  // nothing although "coffee" alone does.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"coffee", {kCoffee}},
      {"  COFFEE ", {kCoffee}},
      {"gold watch", {0x5A170601}},
      {"watch gold", {0x5A170601}},
      {"speed issue", {kSpeed1, 0x5A170202}},
      {"speed issue 1", {kSpeed1}},
      {"iguana good", {kIguanaGood}},
      {"coffee soda", {}},
  };
  for (const Case& c : cases) {
    // Hits are kept as a list in the order returned, so a case with two hits checks their order as
    // well.
    std::vector<uint32_t> got;
    for (const items::NamedHash& h : items::search(c.query, 100)) got.push_back(h.hash);
    EXPECT_EQ(got, c.hits) << "\"" << c.query << "\"";
  }
  EXPECT_EQ(items::search("gold", 2).size(), 2u) << "the limit";

  // The current language's names are found, and English still is; group names count too.
  i18n::setTable("de-DE", {{"name.item.0X08C43C79", "Kaffee"}, {"name.item_group.Comet Girl", "Kometenmädchen"},
                           {"name.category.STAKS Cards", "STAKS-Karten"}});
  const std::vector<items::NamedHash> kaffee = items::search("kaffee", 10);
  ASSERT_EQ(kaffee.size(), 1u);
  EXPECT_EQ(kaffee[0].name, "Kaffee");
  EXPECT_EQ(items::search("coffee", 10).size(), 1u);
  EXPECT_EQ(items::search("kometen", 10).size(), 5u) << "every row of the group";
  // The two halves are translated separately, the category from name.category and the group from
  // name.item_group, and then joined.
  EXPECT_EQ(items::categoryText(kCometBlue), "STAKS-Karten, Kometenmädchen");
  // A name whose first letter is a capital beyond ASCII, typed in either case.
  i18n::setTable("pl-PL", {{"name.item.0X08C43C79", "\xC3\x9C" "berraschungskaffee"},
                           {"name.item.0X5A170801", "\xD0\xA5\xD0\xBE\xD1\x82-\xD0\xB4\xD0\xBE\xD0\xB3"}});
  // In UTF-8 the bytes C3 BC are the small ü and C3 9C the capital one, so both spellings must
  // fold to the same letter. The literals are split after the escapes because a following b or B
  // would be read as one more hex digit.
  for (const char* typed : {"\xC3\xBC" "berraschung", "\xC3\x9C" "BERRASCHUNG"}) {
    const std::vector<items::NamedHash> hits = items::search(typed, 10);
    ASSERT_EQ(hits.size(), 1u) << typed;
    EXPECT_EQ(hits[0].hash, kCoffee);
  }
  // The name starts with the bytes D0 A5 and the query with D1 85, the same letter in small.
  // Folding has to change both bytes here, not just the last one.
  ASSERT_EQ(items::search("\xD1\x85\xD0\xBE\xD1\x82", 10).size(), 1u) << "Cyrillic";  // хот
  EXPECT_EQ(items::search("\xD1\x85\xD0\xBE\xD1\x82", 10)[0].hash, kHotDog);
  i18n::setTable("en-US", {});
  EXPECT_EQ(items::search("kaffee", 10).size(), 0u) << "rebuilt for the language";
  EXPECT_EQ(items::categoryText(kCometBlue), "STAKS Cards, Comet Girl");
  EXPECT_EQ(items::categoryText(kCoffee), "Food & Drink");
  // A hash outside the catalogue gives empty texts instead of a failure.
  EXPECT_EQ(items::categoryText(0x12345678), "");
  EXPECT_EQ(items::displayName(0x12345678), "");
}

TEST_F(Items, HeldFoundAndMissingMarkTheRows) {
  set("inv-catalogue", "1");
  onGame([] { items::refreshCounts(true); });
  struct Case {
    uint32_t hash;
    bool missing;
    const char* value;
  };
  const Case cases[] = {
      {kHotDog, false, "Have"},           // held, untracked
      {kDoubloon, false, "Found"},        // tracked, found once, not held
      {kBracelet, true, ""},              // tracked, never found
      {kCoffee, true, ""},                // untracked, not held
  };
  onGame([&] {
    for (const Case& c : cases) {
      EXPECT_EQ(items::isMissing(row(c.hash)), c.missing) << std::hex << c.hash;
      EXPECT_EQ(items::rowValue(row(c.hash)), c.value) << std::hex << c.hash;
    }
  });
  // Three held, and held and found.
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  // Two more hot dogs on top of the one held give "Have x3"; a single one shows no number. The
  // doubloon was found but not held, so it gains "Have" in front of "Found".
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, kHotDog, 0, 2);
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, kDoubloon, 0, 1);
  onGame([&] {
    // Forced, because the test clock hasn't moved since the last read and the new items would
    // otherwise have to wait for the counts to age.
    items::refreshCounts(true);
    EXPECT_EQ(items::rowValue(row(kHotDog)), "Have x3");
    EXPECT_EQ(items::rowValue(row(kDoubloon)), "Have, Found");
  });
  // The native's count never above 999999.
  set("inv-count-extra", "5000000");
  onGame([&] {
    items::refreshCounts(true);
    EXPECT_EQ(items::heldCount(kHotDog), 999999);
  });
}

TEST_F(Items, CountsAreReadAtMostEvery15SecondsUnlessForced) {
  onGame([] { items::refreshCounts(false); });
  EXPECT_TRUE(items::countsReadable());
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, 0xF00D0001, 0, 1);
  // With this id reported as absent, counts one second old are kept and counts two seconds old are
  // read again. The steps below show it: the clock goes 1.0 forward and the count stays 0, then
  // 1.0 more and it is 1.
  items::setNativeCheckForTests([](uint64_t id) { return id != 0x0368842118780FA2ull && game::hasNative(id); });
  onGame([&] {
    g_clock += 1.0;
    items::refreshCounts(false);
    EXPECT_EQ(items::heldCount(0xF00D0001), 0) << "a second old: not read";
    g_clock += 1.0;
    items::refreshCounts(false);
    EXPECT_EQ(items::heldCount(0xF00D0001), 1);
    tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, 0xF00D0001, 0, 1);
    // The clock stands still between the last read and this one, so the new count can come only
    // from the force argument.
    items::refreshCounts(true);
    EXPECT_EQ(items::heldCount(0xF00D0001), 2) << "forced";
  });
}

TEST_F(Items, MarkingFoundCountsOnceAndOnlyTrackedItems) {
  onGame([&] {
    EXPECT_FALSE(items::markFound(kCoffee)) << "untracked";
    // True means that the item counts as found, not that it was counted just now: the doubloon
    // stays at 1, while the bracelet goes from 0 to 1.
    EXPECT_TRUE(items::markFound(kDoubloon)) << "already found";
    EXPECT_EQ(items::numFound(kDoubloon), 1);
    EXPECT_TRUE(items::markFound(kBracelet));
    EXPECT_EQ(items::numFound(kBracelet), 1);
  });
  EXPECT_TRUE(logged(mark, "items: DA6C12D7 marked found in the collection (category C0770001): 1"));
  items::setNativeCheckForTests(noCollection);
  onGame([&] {
    EXPECT_EQ(items::collectionCategory(kSpeed1), 0u);
    EXPECT_FALSE(items::markFound(kSpeed1));
  });
}

TEST_F(Items, AddResultsHaveTheirTexts) {
  // The known codes run from -2 to 4. The last case takes 5, the first one above them, to show
  // that a code without a text gives a question mark.
  const std::pair<int, const char*> cases[] = {{0, "committed"},
                                               {1, "inventory not ready"},
                                               {2, "no transaction"},
                                               {3, "nothing to commit (no slot for it)"},
                                               {4, "fault"},
                                               {-2, "no inventory query"},
                                               {-1, "not usable on this build"},
                                               {5, "?"}};
  for (const auto& c : cases) EXPECT_EQ(items::addResultText(c.first), c.second) << c.first;
}

TEST_F(Items, AGiveGoesThroughTheTransactionAndSaysWhereItLanded) {
  std::string text;
  // The last argument asks for marking in the collection. For the untracked Coffee it changes
  // nothing, as the log shows with category 00000000 and found 0 -> 0; for the tracked bracelet
  // the text gains its second half.
  onGame([&] { text = items::giveNow(kCoffee, 3, true); });
  EXPECT_EQ(text, "Coffee: in your inventory");
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 3);
  EXPECT_TRUE(logged(mark, "items: add 08C43C79 x3 through the game's transaction: committed (3 in, 0 without a slot)"));
  EXPECT_TRUE(logged(mark, "items: give 08C43C79 x3: have 0 -> 3 (landed: transaction); collection 00000000 found 0 -> 0; under 4F31C2D3 in slot 00000000"));

  // A tracked item, marked found too.
  onGame([&] { text = items::giveNow(kBracelet, 1, true); });
  EXPECT_EQ(text, "Ancient Bracelet: in your inventory, and found in the game's collection");
}

// Mark Found in Collection is on by default; with Experimental Options off
// a give marks nothing found, and the switch works again once they are on.
TEST_F(Items, AGiveMarksNothingFoundWhileExperimentalOptionsAreOff) {
  ASSERT_TRUE(items::markFoundOnGive());
  auto hasNotice = [](const std::string& text) {
    for (const ui::Notice& n : ui::noticeList())
      if (n.text == text) return true;
    return false;
  };
  // give leaves its work to the job queue. The loop runs jobs until none is left, so the
  // inventory, the collection and the notices are settled when this returns.
  auto giveAndRun = [](uint32_t hash) {
    items::give(hash);
    onGame([] {
      while (jobs::runNext()) {
      }
    });
  };
  ui::experimentalOptions = false;
  giveAndRun(kBracelet);
  // Turned on again straight after the one give it is meant for, before a failed check could end
  // the test and leave the global switch off.
  ui::experimentalOptions = true;
  EXPECT_EQ(tginventory::countOf(kInv, kBracelet), 1);
  // -1 is no possible count, so a read that didn't take place can't pass for the expected 0.
  int found = -1;
  onGame([&] { found = items::numFound(kBracelet); });
  EXPECT_EQ(found, 0) << "the collection was not told";
  EXPECT_FALSE(logged(mark, "marked found in the collection"));
  EXPECT_TRUE(hasNotice("Ancient Bracelet: in your inventory"));
  giveAndRun(kBracelet);
  onGame([&] { found = items::numFound(kBracelet); });
  // The first give left the count at 0, so this 1 comes from the second give alone.
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(hasNotice("Ancient Bracelet: in your inventory, and found in the game's collection"));
}

TEST_F(Items, AmountsGiveAtLeastOneAndListAtMost25) {
  struct Case {
    int amount;
    const char* line;
  };
  // An amount of 0 is raised to 1. For 40 the line keeps the amount asked for, x40, beside the 25
  // that went into the transaction.
  const Case cases[] = {{0, "items: add 08C43C79 x1 through the game's transaction: committed (1 in, 0 without a slot)"},
                        {1, "items: add 08C43C79 x1 through the game's transaction: committed (1 in, 0 without a slot)"},
                        {40, "items: add 08C43C79 x40 through the game's transaction: committed (25 in, 0 without a slot)"}};
  for (const Case& c : cases) {
    tginventory::reset();
    // Amounts 0 and 1 log the same line. Searching from this round's start keeps the line of the
    // round before from passing for this one.
    const size_t from = harness::linesSince(0).size();
    onGame([&] { items::giveNow(kCoffee, c.amount, false); });
    EXPECT_TRUE(logged(from, c.line)) << c.amount;
  }
}

TEST_F(Items, ARefusedTransactionFallsBackToTheGiveTask) {
  set("wallet-refuse", "1");
  std::string text;
  onGame([&] { text = items::giveNow(kHotDog, 2, false); });
  EXPECT_EQ(text, "Hot Dog: in your inventory");
  // Either count is accepted, because what matters is that nothing was committed, whether or not
  // the two items had been put in by then.
  EXPECT_TRUE(logged(mark, "through the game's transaction: nothing to commit (no slot for it) (0 in, 0 without a slot)") ||
              logged(mark, "through the game's transaction: nothing to commit (no slot for it) (2 in, 0 without a slot)"));
  EXPECT_TRUE(logged(mark, "items: give 5A170801 x2 (weapon inventory): taken"));
  EXPECT_TRUE(logged(mark, "(landed: weapon inventory)"));
  // One hot dog is held after the reset and two are given. A total of 3 shows that the refused
  // transaction and the task didn't both add theirs.
  EXPECT_EQ(tginventory::countOf(kInv, kHotDog), 1 + 2);
}

TEST_F(Items, OnlyTheStoryCharactersKeepItems) {
  const world::Entity me = world::player();
  const world::Entity stranger = entities::create(entities::kPed, 0x1111, (const float[3]){5, 5, 30}, 0, 1.0f);
  // The stranger is the player for this one give. The real one is put back before the checks, as
  // later tests share the same world.
  world::setPlayer(stranger);
  std::string text;
  onGame([&] { text = items::giveNow(kCoffee, 1, false); });
  world::setPlayer(me);
  EXPECT_EQ(text, "Only Jason and Lucia keep items: be one of them (Model Changer > Restore Original Character)");
  // No add line means that the refusal comes before a transaction is tried.
  EXPECT_FALSE(logged(mark, "items: add"));
}

TEST_F(Items, CategoryPagesShowGroupsItemsAndNothingMissing) {
  const int32_t category = ui::findPage("item_category");
  ASSERT_GE(category, 0);
  build(spawner);
  const int cards = rowOf(spawner, "STAKS Cards");
  ASSERT_GE(cards, 0);
  // Values read the game: on its thread.
  onGame([&] {
    EXPECT_EQ(ui::Row::valueText(ui::page(spawner).rows[(size_t)cards]), "0 / 6");
    // The one food not yet held is Coffee. Adding it further down makes this category complete,
    // which the Missing Only check needs.
    EXPECT_EQ(ui::Row::valueText(ui::page(spawner).rows[(size_t)rowOf(spawner, "Food & Drink")]), "2 / 3");
  });
  EXPECT_EQ(ui::page(spawner).rows[(size_t)rowOf(spawner, "Story Items")].availability, 1) << "experimental";
  EXPECT_EQ(ui::Row::valueText(ui::page(spawner).rows[(size_t)rowOf(spawner, "Items")]), "33");
  EXPECT_EQ(rowOf(spawner, "Your Inventory"), -1);
  EXPECT_EQ(rowOf(spawner, "Unique Weapon Variants"), -1) << "no variants page in this build";

  // Cards: a group of five is a link with four names and the rest; a group of one is its item.
  onGame([&] {
    // The category pages are one shared page. Activating a row picks the category, and a build
    // must follow to fill the rows for it.
    ui::Row::activate(ui::page(spawner).rows[(size_t)cards]);
  });
  build(category);
  EXPECT_EQ(labels(category), (std::vector<std::string>{"Comet Girl", "Rookie Slugger - Gold"}));
  EXPECT_EQ(ui::page(category).rows[0].help,
            "Comet Girl - Blue, Comet Girl - Gold, Comet Girl - Green, Comet Girl - Red and 1 more");
  EXPECT_EQ(ui::page(category).rows[1].thing->key, "5A170006");

  // Hunting: Bengal Tiger's one row is its item; the rows are experimental.
  onGame([&] { ui::Row::activate(ui::page(spawner).rows[(size_t)rowOf(spawner, "Hunting & Wildlife")]); });
  build(category);
  EXPECT_EQ(labels(category), (std::vector<std::string>{"Adult Green Iguana", "Bald Eagle", "Bengal Tiger (Pristine)"}));
  EXPECT_EQ(ui::page(category).rows[2].availability, 1);

  // Missing Only with all of Food & Drink held.
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, kCoffee, 0, 1);
  items::missingOnly() = true;
  // Moves on from the counts read for the pages above. The coffee just added has to be noticed
  // without a forced refresh.
  g_clock += 10;
  onGame([&] { ui::Row::activate(ui::page(spawner).rows[(size_t)rowOf(spawner, "Food & Drink")]); });
  build(category);
  ASSERT_EQ(labels(category), (std::vector<std::string>{"Nothing Missing"}));
  EXPECT_EQ(ui::page(category).rows[0].help, "You have everything here (Missing Only is on).");
  items::missingOnly() = false;
}

TEST_F(Items, RegisteringMarksWhatYouHoldThatTheCollectionTracks) {
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, kBracelet, 0, 1);
  tginventory::addUnder(kInv, owners[0].lo, owners[0].hi, kDoubloon, 0, 1);
  // The held hot dog is untracked and left out. Of the two tracked items added above, the doubloon
  // had been found before, so only the bracelet is newly counted: 1 of 2.
  onGame([] { items::registerWhatIHave(); });
  bool seen = false;
  for (const ui::Notice& n : ui::noticeList()) seen = seen || n.text == "Registered 1 (2 you have are tracked)";
  EXPECT_TRUE(seen);
  EXPECT_TRUE(logged(mark, "items: register: 1 of 2 tracked items you have counted now"));

  ui::clearNotices();
  items::setNativeCheckForTests(noCollection);
  onGame([] { items::registerWhatIHave(); });
  seen = false;
  for (const ui::Notice& n : ui::noticeList()) seen = seen || n.text == "This game build has no collection to register in";
  EXPECT_TRUE(seen);
}

TEST_F(Items, HelpNotesAndTheHash) {
  // Each help ends with the hash in brackets. An item's own description comes first, a mission
  // item gets a warning after it, and the rows without a description fall back to a sentence for
  // their sort.
  const std::pair<uint32_t, const char*> cases[] = {
      {kBracelet, "A solid gold bracelet. (0xDA6C12D7)"},
      {0x5A170701, "Opens the docks warehouse. A mission item: outside its mission it may do nothing or confuse it "
                   "(save first). (0x5A170701)"},
      {0xB01B907F, "A hunted animal, as hunting gives it (not checked in game). (0xB01B907F)"},
      {0x4C3A3065, "In the game's files with no name of its own: it may do nothing. (0x4C3A3065)"},
      {kCoffee, "Into your inventory. (0x08C43C79)"},
  };
  for (const auto& c : cases) EXPECT_EQ(items::helpText(row(c.first)), c.second);
}

TEST_F(Items, FavoritesAndSearchAllReachTheItemRows) {
  const favorites::Kind* kind = favorites::findKind("item");
  ASSERT_NE(kind, nullptr);
  ui::Menu m;
  EXPECT_TRUE(kind->addRow(m, "08C43C79"));
  // A key has to be the hash of a catalogue row in hex. A key that isn't adds no row, which the
  // size of 1 below confirms.
  EXPECT_FALSE(kind->addRow(m, "12345678")) << "not a catalogue hash";
  EXPECT_FALSE(kind->addRow(m, "coffee"));
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_EQ(m.rows[0].label, "Coffee");
  EXPECT_EQ(m.rows[0].thing->kind, "item");

  // Search All's opener runs the search into the results page; Missing Only hides what you have.
  const search::Source* source = nullptr;
  for (const search::Source& s : search::sources())
    if (s.name == "Items") source = &s;
  ASSERT_NE(source, nullptr);
  const int32_t results = ui::findPage("item_results");
  // The spaces around the query are cut off before it becomes the page's title.
  onGame([&] { source->openOwnSearch("  hot dog "); });
  build(results);
  EXPECT_EQ(ui::page(results).title, "hot dog");
  EXPECT_EQ(labels(results), (std::vector<std::string>{"Hot Dog"}));
  items::missingOnly() = true;
  // The page keeps its search, so a new build is enough for the switch to take effect.
  build(results);
  ASSERT_EQ(labels(results), (std::vector<std::string>{"No results"}));
  EXPECT_EQ(ui::page(results).rows[0].help, "You have all of them (Missing Only is on).");
  items::missingOnly() = false;
  onGame([&] { source->openOwnSearch("zzz"); });
  build(results);
  // An empty result has two explanations: above, the hits are hidden because they are held; here
  // nothing matches at all.
  EXPECT_EQ(ui::page(results).rows[0].help, "Nothing by that name: try part of it (\"gold\", \"issue\", \"doubloon\").");
}

}  // namespace
