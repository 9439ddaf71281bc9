// Animations: the table's form, the pages, search, performers, replay,
// random and favorites, in the stand-in's world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "core/format.h"
#include "core/world.h"
#include "peds/animations.h"
#include "peds_fixture.h"
#include "player/bodyguards.h"
#include "testgame/entities.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "unlisted_fixture.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace pedstest;

namespace {
// Checks the animation table row by row, then plays, stops, searches and replays animations and
// compares the recorded game calls, notices and log lines with what is expected. Calls that play,
// stop or build pages go through worldtest::onGame, whose lambda has finished when it returns, so
// results are read straight after. animations::settings() is the state the steps share: tests set
// playOn and method before a play and read lastHash and lastLabel after it. Recorded calls pile
// up, so they are cleared before a step that has to be judged by itself.
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull, kInPlace = 0xEDD6EAB0ADB4ABC9ull;

// Copies the table into a vector, with its length taken from the out parameter, so tests can index
// and iterate it freely.
std::vector<animations::Record> rows() {
  size_t n = 0;
  const animations::Record* t = animations::table(&n);
  return std::vector<animations::Record>(t, t + n);
}

TEST(AnimationTable, FormOfTheTable) {
  const std::vector<animations::Record> all = rows();
  ASSERT_EQ(all.size(), 1424u);
  EXPECT_EQ(all.front().hash, 0x663E823Fu);
  EXPECT_EQ(all.back().hash, 0xEA0F719Au);
  // Rows expected per category, indexed by category number. They add up to the 1424 asserted
  // above, so a row moved between categories fails here even though the total still fits. The last
  // category has no rows.
  const int counts[animations::kCategoryCount] = {57, 164, 33, 40, 76, 134, 86, 14, 41, 45,
                                                  4,  41,  17, 11, 246, 44, 12, 359, 0};
  int seen[animations::kCategoryCount] = {};
  std::set<uint32_t> hashes;
  int named = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const animations::Record& r = all[i];
    // Has to be an ASSERT: the category indexes seen[] on the next line, and a value out of range
    // would write past the array.
    ASSERT_LT(r.category, animations::kCategoryCount);
    ++seen[r.category];
    EXPECT_TRUE(hashes.insert(r.hash).second) << util::format("%08X twice", r.hash);
    // Labels with " scenario " in them, such as "Cower scenario 087CD49C", end in the hash instead
    // of a description. What remains is counted as named: 738 rows, which leaves the 686 expected
    // below.
    named += strstr(r.label, " scenario ") == nullptr;
    // The order checks compare with the row before, which the first row lacks.
    if (!i) continue;
    const animations::Record& p = all[i - 1];
    EXPECT_LE(p.category, r.category) << i;  // grouped in category order
    // Strictly less, so within a category labels are sorted and no two are equal; that is where
    // suffixes like "#1" come in. Category 14 is exempt from the label order, though not from the
    // category order.
    if (p.category == r.category && r.category != 14) EXPECT_LT(strcmp(p.label, r.label), 0) << r.label;
  }
  for (int c = 0; c < animations::kCategoryCount; ++c) EXPECT_EQ(seen[c], counts[c]) << animations::categoryName(c);
  EXPECT_EQ(1424 - named, 686);
  struct Telling {
    uint32_t hash;
    const char* category;
    const char* label;
  };
  const Telling telling[] = {
      {0x663E823F, "Stand", "Apply Sun Lotion (Female, Male)"},
      {0x03F4C5C7, "Stand", "Arms Crossed (Female, Male) #1"},
      {0x1EDC8D07, "Sit", "Armchair (Female, Male)"},
      {0x22244739, "Lean", "Bar Front (Female, Male)"},
      {0x270C0D05, "Dance", "Lean Booth Dance Twerk (Female)"},
      {0x30CF8238, "Workout", "Lying Ground Situps (Female, Male)"},
      {0x7E1043F0, "Buddies", "Buddy Lean Counter Back Cellphone (Female, Male)"},
      {0x087CD49C, "Cower", "Cower scenario 087CD49C"},
      {0x089650EE, "Vehicles", "Vehicle scenario 089650EE"},
      {0x03006886, "Animals", "Animals Bird scenario 03006886"},
      {0xEA0F719A, "Animals", "Animals Reptile scenario EA0F719A"},
  };
  for (const Telling& t : telling) {
    // Without this flag a hash missing from the table would pass unnoticed, as the comparisons
    // below would never run.
    bool found = false;
    for (const animations::Record& r : all)
      if (r.hash == t.hash) {
        found = true;
        EXPECT_STREQ(animations::categoryName(r.category), t.category);
        EXPECT_STREQ(r.label, t.label);
      }
    EXPECT_TRUE(found) << t.label;
  }
}

// Gives each test freshly registered pages, reset animation settings and bound unlisted natives.
// main holds the page id that registerPages returns. TearDown resets the pages and settings again
// and forgets the native ids before the base fixture goes down.
struct Animations : Fixture {
  int32_t main = -1;
  void SetUp() override {
    Fixture::SetUp();
    ui::resetPages();
    animations::resetForTests();
    unlistedfx::bindAll();
    unlistedfx::clear();
    worldtest::onGame([&] { main = animations::registerPages(); });
  }
  void TearDown() override {
    ui::resetPages();
    animations::resetForTests();
    unlistedfx::forget();
    Fixture::TearDown();
  }
  // Rebuilds the page first, so its rows reflect the settings and filter at the moment of the
  // call. A test that changes either has to call this again to see the effect.
  ui::Menu& built(int32_t page) {
    worldtest::onGame([&] { ui::buildPage(page); });
    return ui::page(page);
  }
};

// Finds the first row with exactly this label. -1 means there is none, which is also how a test
// proves that a row is absent.
int rowIndex(const ui::Menu& m, const std::string& label) {
  for (size_t i = 0; i < m.rows.size(); ++i)
    if (m.rows[i].label == label) return (int)i;
  return -1;
}

TEST_F(Animations, TheMainPageLinksEveryCategoryWithRows) {
  const ui::Menu& m = built(main);
  int links = 0;
  // Counts the category links by leaving out the one other link, the search page's. 18 is the 19
  // categories less the empty one, whose "Other" row must not appear.
  for (const ui::Row& r : m.rows) links += r.type == ui::RowType::Link && r.label != "Search All Animations";
  EXPECT_EQ(links, 18);
  EXPECT_EQ(rowIndex(m, "Other"), -1);
  const int dance = rowIndex(m, "Dance");
  ASSERT_GE(dance, 0);
  EXPECT_EQ(ui::Row::valueText(m.rows[dance]), "76");
  EXPECT_EQ(m.rows[dance].help, "76 animations.");
  const int total = rowIndex(m, "Animations");
  ASSERT_GE(total, 0);
  EXPECT_EQ(ui::Row::valueText(m.rows[total]), util::format("%zu", rows().size()));
}

TEST_F(Animations, ACategoryNameQueryListsThatCategory) {
  const int32_t search = ui::findPage("anim_search");
  // Mixed case on purpose: the query has to match the category name "Dance" whatever its case,
  // while the search row still shows it as typed.
  ui::page(search).filter = "DaNcE";
  const ui::Menu& m = built(search);
  int dance = 0, other = 0;
  // Starts at 2 to pass over the two fixed rows. The help text names the category, so a row from
  // elsewhere whose label merely contains "dance" would be counted in other.
  for (size_t i = 2; i < m.rows.size(); ++i) {
    const std::string& help = m.rows[i].help;
    (help.rfind("Dance. Scenario 0x", 0) == 0 ? dance : other)++;
  }
  EXPECT_EQ(dance, 76);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(ui::Row::valueText(m.rows[0]), "\"DaNcE\"");
  ui::page(search).filter.clear();
  EXPECT_EQ(built(search).rows.size(), 2u);  // Search... and Stop Animation
}

TEST_F(Animations, EveryoneNearbyAmongAnimals) {
  const game::Entity deer = worldtest::make(entities::kPed, 0, 4);
  // Makes the only ped this test adds a non-human one, so a play on everyone nearby finds no
  // performer.
  worldtest::setState(deer, [](entities::State& s) { s.human = false; });
  animations::settings().playOn = 2;
  worldfx::clear();
  worldtest::onGame([] { animations::play(0x663E823F, "Apply Sun Lotion (Female, Male)"); });
  EXPECT_TRUE(worldtest::hasNotice("No peds nearby"));
  EXPECT_EQ(worldfx::count(kInPlace), 0);
  EXPECT_EQ(animations::settings().lastHash, 0x663E823Fu);  // remembered all the same
  worldtest::onGame([] { animations::stop(); });
  EXPECT_TRUE(worldfx::lastWords(kClearTasks).empty()) << "nobody was played on";
  (void)deer;
}

// Stop Animation with Play On at Nearest Ped stops the ped it was played on,
// not a guard standing by or a ped the player never chose; each play adds its
// ped; with Play On at You, the player.
TEST_F(Animations, StopEndsTheAnimationOfThePedItWasPlayedOn) {
  const game::Entity played = worldtest::make(entities::kPed, 0, 2), guard = worldtest::make(entities::kPed, 0, 3),
                     bystander = worldtest::make(entities::kPed, 0, 5);
  // The entry in the guards list is what makes this ped a guard; it stands closer than the
  // bystander, so distance alone would pick it first.
  bodyguards::Guard g;
  g.ped = guard;
  bodyguards::guards().push_back(g);
  // Searches the whole record, not just the last call, because one stop may clear several peds.
  // The first two words of a call are the two halves of the ped's handle.
  auto cleared = [](const game::Entity& e) {
    for (const worldfx::Call& c : worldfx::calls())
      if (c.id == kClearTasks && c.words.size() >= 2 && c.words[0] == e.a && c.words[1] == e.b) return true;
    return false;
  };
  animations::settings().playOn = 1;
  worldtest::onGame([] { animations::play(0x663E823F, "Apply Sun Lotion (Female, Male)"); });
  ASSERT_TRUE(cleared(played));
  // Playing clears the ped's tasks too, as the line above shows. Without this the play's own call
  // would pass for the stop's.
  worldfx::clear();
  worldtest::onGame([] { animations::stop(); });
  EXPECT_TRUE(cleared(played));
  EXPECT_FALSE(cleared(guard));
  EXPECT_FALSE(cleared(bystander));
  // Stopped once: a second Stop has nobody left to stop.
  worldfx::clear();
  worldtest::onGame([] { animations::stop(); });
  EXPECT_EQ(worldfx::count(kClearTasks), 0);
  // Two plays as the player walks on: both stop.
  worldtest::onGame([] { animations::play(0x663E823F, "Apply Sun Lotion (Female, Male)"); });
  // Moves the first ped 40 away, so the next play falls to the bystander at 5: the guard at 3 is
  // nearer but is passed over. The stop afterwards must reach both performers, including the one
  // now far off.
  worldtest::setState(played, [](entities::State& s) { s.pos[1] += 40; });
  worldtest::onGame([] { animations::play(0x663E823F, "Apply Sun Lotion (Female, Male)"); });
  worldfx::clear();
  worldtest::onGame([] { animations::stop(); });
  EXPECT_TRUE(cleared(played));
  EXPECT_TRUE(cleared(bystander));
  EXPECT_FALSE(cleared(guard));
  animations::settings().playOn = 0;
  worldtest::onGame([] { animations::stop(); });
  EXPECT_EQ(worldfx::lastWords(kClearTasks), (std::vector<uint64_t>{worldtest::me().a, worldtest::me().b, 1, 0}));
  // The guards list is shared by the whole program, so the test takes its entry out again.
  bodyguards::guards().clear();
}

TEST_F(Animations, InPlaceOrAtYourPosition) {
  const game::Entity man = worldtest::make(entities::kPed, 1, 5);
  // A heading other than 0, so the check further down can tell the ped's own heading from an unset
  // word.
  worldtest::setState(man, [](entities::State& s) { s.heading = 90; });
  animations::settings().playOn = 1;
  animations::settings().enter = false;
  worldtest::onGame([] { animations::play(0x1EDC8D07, "Armchair"); });
  EXPECT_EQ(worldfx::lastWords(kInPlace),
            (std::vector<uint64_t>{man.a, man.b, 0x1EDC8D07, 0xFFFFFFFF, 0, 0, worldfx::floatWord(-1.0f), 0}));
  // Switches from playing in place to the call that takes a position, which is an unlisted native
  // and so is recorded by unlistedfx.
  animations::settings().method = 1;
  worldtest::onGame([] { animations::play(0x1EDC8D07, "Armchair"); });
  const std::vector<uint64_t> w = unlistedfx::lastWords(unlisted::kScenarioAtPosition);
  // Stops the test here on a short record, since the checks below index into it.
  ASSERT_EQ(w.size(), 12u);
  EXPECT_EQ(w[2], 0x1EDC8D07u);
  // A float fills just the low 32 bits of a 64-bit argument word, so the upper half is masked off.
  EXPECT_EQ(w[5] & 0xFFFFFFFF, worldfx::floatWord(90.0f));  // its own heading
  EXPECT_EQ(std::vector<uint64_t>(w.begin() + 6, w.end()),
            (std::vector<uint64_t>{0xFFFFFFFF, 0, 1, 0, worldfx::floatWord(-1.0f), 0}));
  // Without an id in this build the call is skipped and logged once, the
  // player is told, and nobody's tasks are cleared for it.
  unlistedfx::forget();
  unlistedfx::clear();
  // The first play in this test left an in-place call on record; it has to go for the empty checks
  // below to mean anything.
  worldfx::clear();
  worldtest::onGame([] {
    animations::play(0x1EDC8D07, "Armchair");
    animations::play(0x1EDC8D07, "Armchair");
  });
  EXPECT_EQ(unlistedfx::count(unlisted::kScenarioAtPosition), 0);
  EXPECT_EQ(logCount("natives: TASK_START_SCENARIO_AT_POSITION has no id in this game build: skipped"), 1);
  EXPECT_TRUE(worldtest::hasNotice("At Your Position: not available in this game build"));
  EXPECT_TRUE(worldfx::lastWords(kClearTasks).empty()) << "the performers keep what they do";
  EXPECT_TRUE(worldfx::lastWords(kInPlace).empty());
}

TEST_F(Animations, RandomSkipsAnimalsAndReplayLastPlaysItAgain) {
  const std::vector<animations::Record> all = rows();
  // Plain draws from this seed do land on animals, about 359 in 1424. The same seed is set again
  // below, so randomRow is tested on a sequence where skipping them matters.
  std::srand(49);
  int rawAnimals = 0;
  for (int i = 0; i < 2000; ++i) rawAnimals += all[(size_t)std::rand() % all.size()].category == animations::kAnimals;
  EXPECT_GT(rawAnimals, 0);  // the draws do hit them
  std::srand(49);
  for (int i = 0; i < 2000; ++i) EXPECT_NE(all[animations::randomRow()].category, animations::kAnimals);
  worldtest::onGame([] { animations::playRandom(); });
  const uint32_t played = animations::settings().lastHash;
  ASSERT_NE(played, 0u);
  const std::string label = animations::settings().lastLabel;
  EXPECT_TRUE(worldtest::hasNotice(label));
  // Drops the random play's call, so the hash found below can only come from the replay. If the
  // replay recorded nothing, at(2) throws and the test fails.
  worldfx::clear();
  const ui::Menu& m = built(main);
  ui::Row replay = m.rows[rowIndex(m, "Replay Last")];
  EXPECT_EQ(ui::Row::valueText(replay), label);
  worldtest::onGame([&] { ui::Row::activate(replay); });
  EXPECT_EQ(worldfx::lastWords(kInPlace).at(2), played);
  EXPECT_EQ(animations::settings().lastLabel, label);
}

// A draw the game build cannot play is neither shown as played nor kept for
// Replay Last; one played before stays the last one.
TEST_F(Animations, ARandomDrawThatCannotPlayIsNotShownOrKept) {
  animations::settings().method = 1;
  unlistedfx::forget();
  // randomRow and playRandom draw from std::rand, so seeding it alike twice tells in advance which
  // label playRandom will draw.
  std::srand(7);
  const std::string label = rows()[animations::randomRow()].label;  // English: no translation loaded
  std::srand(7);
  worldtest::onGame([] { animations::playRandom(); });
  EXPECT_TRUE(worldtest::hasNotice("At Your Position: not available in this game build"));
  EXPECT_FALSE(worldtest::hasNotice(label)) << label;
  EXPECT_EQ(animations::settings().lastHash, 0u);
  const ui::Menu& m = built(main);
  EXPECT_EQ(ui::Row::valueText(m.rows[rowIndex(m, "Replay Last")]), "-");
  worldtest::onGame([] { animations::play(0x1EDC8D07, "Armchair"); });
  EXPECT_EQ(animations::settings().lastHash, 0u) << "refused, so not the last played";
  // One play that succeeds, then a refused random draw: hash and label must both still be the
  // Armchair's.
  animations::settings().method = 0;
  worldtest::onGame([] { animations::play(0x1EDC8D07, "Armchair"); });
  animations::settings().method = 1;
  worldtest::onGame([] { animations::playRandom(); });
  EXPECT_EQ(animations::settings().lastHash, 0x1EDC8D07u);
  EXPECT_EQ(animations::settings().lastLabel, "Armchair");
}

TEST_F(Animations, ReplayWithNothingPlayed) {
  const ui::Menu& m = built(main);
  ui::Row replay = m.rows[rowIndex(m, "Replay Last")];
  EXPECT_EQ(ui::Row::valueText(replay), "-");
  worldtest::onGame([&] { ui::Row::activate(replay); });
  EXPECT_TRUE(worldtest::hasNotice("Nothing played yet"));
}

TEST_F(Animations, FavoriteRows) {
  struct Case {
    const char* key;
    bool added;
  };
  // The key has to be the hash written exactly as eight upper-case digits. Lower case and a
  // leading zero give the same number but are refused, and the last key is well formed but not in
  // the table.
  const Case cases[] = {{"270C0D05", true}, {"270c0d05", false}, {"0270C0D05", false}, {"12345678", false}};
  for (const Case& c : cases) {
    ui::Menu& page = ui::page(ui::addPage("Fav", util::format("fav_%s", c.key)));
    // A row already on the page shows that a favorite is appended after it, and that a refused key
    // leaves the page as it was.
    page.addInfo("Before", "", nullptr);
    bool added = false;
    worldtest::onGame([&] { added = animations::addFavoriteRow(page, c.key); });
    EXPECT_EQ(added, c.added) << c.key;
    ASSERT_EQ(page.rows.size(), c.added ? 2u : 1u) << c.key;
    if (c.added) EXPECT_EQ(page.rows[1].label, "Lean Booth Dance Twerk (Female)");
  }
}
}  // namespace
