// The Model Changer's model side: display names, outfit variants, the model
// rows and their check states, and the ped spawner in the stand-in's world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/custody.h"
#include "core/story.h"
#include "core/clock.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "peds_fixture.h"
#include "player/bodyguards.h"
#include "testgame/entities.h"
#include "testgame/tasks.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Fills kind 1, the ped list these tests read with models::list(1) and models::find(1, ...). A
// line is a category, a model name and, after an empty field, options split by ';':
// "Cat|a_m_y_one||name=The One;preset=3" files a_m_y_one under Cat with the title The One. The
// file name is one that should not exist, which leaves the lines as the list's content.
void catalogue(std::vector<const char*> lines) { models::loadKind(1, L"no_such_peds.txt", lines.data(), lines.size()); }

// Runs the background check over the whole ped list.
void checkAll() {
  // Bounded to 200 calls, so a check that never finishes fails the assertion below and doesn't
  // hang the run.
  for (int i = 0; i < 200 && !models::allChecked(); ++i) worldtest::onGame([] { models::validateSome(40); });
  ASSERT_TRUE(models::allChecked());
}

// Positions in models::list(1), the form addModelRows takes. Repeated and rejected models are
// included, so leaving them out is up to addModelRows.
std::vector<int32_t> everyIndex() {
  std::vector<int32_t> all;
  for (size_t i = 0; i < models::list(1).size(); ++i) all.push_back((int32_t)i);
  return all;
}

// The counter gives each call a page key of its own, so the row counts a test checks don't include
// rows from an earlier page.
ui::Menu& freshPage() {
  static int n = 0;
  return ui::page(ui::addPage("Test Models", util::format("test_models_%d", ++n)));
}

// The peds state is cleared on both sides of a test, because tests here flip showRejected,
// spawnMode and despawnPrevious and leave peds in the spawned list. TearDown undoes SetUp in
// reverse: the peds state goes first, while the world under it is still up.
struct Peds : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    peds::resetState();
  }
  void TearDown() override {
    peds::resetState();
    Fixture::TearDown();
  }
};

TEST_F(Peds, TitlesAndNames) {
  // Two titles come from the name option, which counts wherever it stands among the options
  // ("x=1;name=Third" gives Third). Without one the title is made from the model name: a_m_y_two
  // turns into "A M Y Two".
  catalogue({"Cat|a_m_y_one||name=The One;preset=3", "Cat|a_m_y_two", "Cat|a_m_y_three||x=1;name=Third"});
  const auto& list = models::list(1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(peds::modelTitle(list[0]), "The One");
  EXPECT_EQ(peds::modelTitle(list[1]), "A M Y Two");
  EXPECT_EQ(peds::modelTitle(list[2]), "Third");
  EXPECT_EQ(peds::modelName(list[0].key), "The One");
  // A key that isn't in the catalogue is shown as 0x and 16 hex digits, padded with zeros.
  EXPECT_EQ(peds::modelName(0x00000000DEADBEEFull), "0x00000000DEADBEEF");
}

TEST_F(Peds, OutfitVariants) {
  // The cs_guard models are filed out of order on purpose, so the answers below can only come from
  // sorting by name. cs_guardx1 starts alike but has the stem cs_guardx, and must not turn up
  // among the variants of cs_guard.
  catalogue({"Cat|cs_guard3", "Cat|cs_guard1", "Cat|cs_guard12", "Cat|cs_guardx1", "Cat|lonely",
             "Cat|a_b_c_d_e_f", "Cat|a_b_c_d_e_g", "Cat|cs_single1", "Cat|x_y_z_w"});
  struct Case {
    const char* name;
    int step;
    bool found;
    const char* answer;
  };
  // In byte order the stem cs_guard has 1, 12, 3, since "12" sorts before "3". A step of 1 from
  // cs_guard12 therefore gives cs_guard3, and one more wraps to cs_guard1; a step of -1 from
  // cs_guard1 wraps the other way to cs_guard3. Names without such a numbered stem are grouped by
  // what precedes the fifth '_': a_b_c_d_e_f and a_b_c_d_e_g share a_b_c_d_e, while x_y_z_w has
  // too few parts for a group.
  const Case cases[] = {
      {"cs_guard1", 1, true, "cs_guard12"},   // sorted by name in byte order
      {"cs_guard12", 1, true, "cs_guard3"},
      {"cs_guard3", 1, true, "cs_guard1"},    // wraps from the last
      {"cs_guard1", -1, true, "cs_guard3"},
      {"cs_guard1", 0, true, "cs_guard3"},    // a step below 1 goes back
      {"a_b_c_d_e_f", 1, true, "a_b_c_d_e_g"},  // the fifth '_' prefix
      {"a_b_c_d_e_g", 1, true, "a_b_c_d_e_f"},
      {"lonely", 1, false, ""},
      {"cs_single1", 1, false, ""},           // one of its stem, four '_' at most
      {"x_y_z_w", 1, false, ""},
  };
  for (const Case& c : cases) {
    uint64_t key = 0;
    std::string name;
    const bool found = peds::nextOutfit(util::nameHash(c.name), c.step, &key, &name);
    EXPECT_EQ(found, c.found) << c.name;
    // The answers are compared only when a variant was both expected and found; a wrong result of
    // the search itself is already reported above.
    if (found && c.found) {
      EXPECT_EQ(name, c.answer) << c.name;
      EXPECT_EQ(key, util::nameHash(c.answer)) << c.name;
    }
  }
  // A key outside the catalogue has no variants, and the call takes a null key pointer and no name
  // at all.
  EXPECT_FALSE(peds::nextOutfit(0x1234, 1, nullptr));
}

TEST_F(Peds, ModelRowsListAcceptedAndRejected) {
  // One model the stand-in has, one it does not, and a key filed twice.
  catalogue({"Gangs|g_m_m_guardia_00", "Gangs|tg_not_a_game_ped", "Gangs|g_m_m_guardia_00||name=Again"});
  checkAll();
  const uint64_t good = util::nameHash("g_m_m_guardia_00"), bad = util::nameHash("tg_not_a_game_ped");
  // The sign of state carries the verdict: above zero accepted, below zero rejected. Both verdicts
  // must be in before the rows are built, as they decide which rows appear and what their help
  // says.
  ASSERT_GT(models::find(1, good)->state, 0);
  ASSERT_LT(models::find(1, bad)->state, 0);

  ui::Menu& hidden = freshPage();
  peds::addModelRows(hidden, everyIndex(), "");
  ASSERT_EQ(hidden.rows.size(), 1u);  // one key, one row; the rejected one hidden
  EXPECT_NE(hidden.rows[0].help.find("accepted by the game"), std::string::npos);
  EXPECT_EQ(hidden.rows[0].availability, 0);
  EXPECT_EQ(hidden.rows[0].help.rfind("Wear the look of this ped.", 0), 0u) << hidden.rows[0].help;

  peds::showRejected() = true;
  // The two flags change different things: showRejected lets the rejected model have a row, and
  // spawnMode turns the help's opening from "Wear the look of this ped." into "Spawn this ped."
  peds::spawnMode() = true;
  ui::Menu& all = freshPage();
  peds::addModelRows(all, everyIndex(), "");
  // Three catalogue lines still give two rows, because the repeated key stays merged when rejected
  // models are shown.
  ASSERT_EQ(all.rows.size(), 2u);
  // Availability is 2 for a rejected model, against 0 for the accepted one above.
  EXPECT_EQ(all.rows[1].availability, 2);
  EXPECT_EQ(all.rows[1].help, util::format("Spawn this ped. Model \"tg_not_a_game_ped\", key 0x%016llX, REJECTED by "
                                           "this game build.",
                                           (unsigned long long)bad));
  ASSERT_TRUE(all.rows[1].thing);
}

TEST_F(Peds, ModelRowFilter) {
  catalogue({"Cat|a_m_y_beach_01||name=Surfer", "Cat|a_m_y_city_01", "Cat|a_f_y_beach_02"});
  struct Case {
    const char* filter;
    size_t rows;
  };
  // The filter ignores case and looks in both the model name and the title. "BEACH" finds
  // a_m_y_beach_01 and a_f_y_beach_02 by name; "surf" finds the first of them by its title Surfer,
  // as its name has no such text. An empty filter keeps all three.
  const Case cases[] = {{"", 3}, {"BEACH", 2}, {"surf", 1}, {"city", 1}, {"nobody", 0}, {"a", 3}};
  for (const Case& c : cases) {
    ui::Menu& p = freshPage();
    peds::addModelRows(p, everyIndex(), c.filter);
    EXPECT_EQ(p.rows.size(), c.rows) << c.filter;
  }
}

TEST_F(Peds, CategoryParts) {
  EXPECT_TRUE(peds::isAnimalCategory("Animals"));
  EXPECT_TRUE(peds::isAnimalCategory("Animals/Birds/Sky"));
  // The first part has to match as a whole: sharing the beginning "Animals" isn't enough.
  EXPECT_FALSE(peds::isAnimalCategory("Animalsx"));
  EXPECT_FALSE(peds::isAnimalCategory("Gangs"));
  // Parts are counted from 0, so 1 is the class and 2 the habitat. A part the category doesn't
  // have comes back empty.
  EXPECT_EQ(peds::categoryPart("Animals/Birds/Sky", 1), "Birds");
  EXPECT_EQ(peds::categoryPart("Animals/Birds/Sky", 2), "Sky");
  EXPECT_EQ(peds::categoryPart("Animals", 2), "");
}

const uint64_t kGuardia = util::nameHash("g_m_m_guardia_00");

// Calls runSpawn directly on the game thread, past the job queue, and is done when it returns, so
// a test can read the spawned list or a variable its follow-up captured by reference straight
// away. The despawn flag is passed in the request itself; the menu's own despawnPrevious setting
// isn't touched.
void spawn(uint64_t key, const char* name, peds::FollowUp follow = nullptr, bool despawn = false) {
  peds::Spawn s;
  s.key = key;
  s.name = name;
  s.despawn = despawn;
  s.followUp = std::move(follow);
  onGameLong([s] { peds::runSpawn(s); });
}

TEST_F(Peds, SpawnsInFrontFacingThePlayer) {
  game::Entity player{}, made{};
  float heading = 0;
  game::Vector3 front{};
  // The player's pose is read before the spawn, as the reference for where the ped should stand: 3
  // m straight ahead.
  worldtest::onGame([&] {
    player = game::playerPed();
    heading = game::entityHeading(player);
    front = game::offsetFromEntity(player, 0, 3, 0);
  });
  game::Entity followed{};
  spawn(kGuardia, "Guardia", [&](const game::Entity& e) { followed = e; });
  ASSERT_EQ(peds::spawned().size(), 1u);
  made = peds::lastSpawned();
  // The follow-up receives the very ped that was put in the list, not another handle to compare by
  // model.
  EXPECT_EQ(followed, made);
  EXPECT_TRUE(worldtest::hasNotice("Spawned Guardia"));
  entities::State st{};
  // The state is copied out inside the callback, and the checks below work on that copy.
  ASSERT_TRUE(entities::with({made.a, made.b}, [&](entities::State& s) { st = s; }));
  EXPECT_EQ(st.model, kGuardia);
  EXPECT_TRUE(st.mission);
  EXPECT_NEAR(st.pos[0], front.x, 0.01);
  EXPECT_NEAR(st.pos[1], front.y, 0.01);
  float ground = 0;
  worldtest::onGame([&] { game::groundZ(front, &ground); });
  // The height comes from the ground under the spot and not from the player's own height, which
  // front.z follows.
  EXPECT_NEAR(st.pos[2], ground, 0.01);
  // Adding 360 before the remainder keeps the difference positive: with the player at 270 and the
  // ped at 90, 90 - 270 + 360 gives 180, where the bare difference would be -180 and fail the
  // comparison.
  EXPECT_NEAR(std::fmod(st.heading - heading + 360.0f, 360.0f), 180.0f, 0.01);
}

// Under a roof (inside a shop, 3 m under its roof) the ped is made under the
// spot, never on the roof over it.
TEST_F(Peds, UnderARoofNeverOnIt) {
  // The street here lies at 29 + 4.05 = 33.05 and the roof at 45.05, which puts the player at
  // 42.05.
  const float street = 29.0f + 0.01f * 405.0f, roof = street + 12.0f;  // at x 505, y -200
  worldtest::onGame([&] { game::setEntityCoords(game::playerPed(), game::makeVector3(505.0f, -200.0f, roof - 3.0f)); });
  spawn(kGuardia, "Guardia", nullptr);
  ASSERT_EQ(peds::spawned().size(), 1u);
  const game::Entity made = peds::lastSpawned();
  entities::State st{};
  ASSERT_TRUE(entities::with({made.a, made.b}, [&](entities::State& s) { st = s; }));
  // The limit is 43.05, about a metre above the player: a ped at the player's height or down on
  // the street passes, one standing on the roof at 45.05 doesn't.
  EXPECT_LT(st.pos[2], roof - 2.0f) << "at (" << st.pos[0] << ", " << st.pos[1] << ")";
}

// The name passed to the spawn is what the notice shows, and a refused model leaves no entry in
// the spawned list.
TEST_F(Peds, NotAPedModel) {
  spawn(util::nameHash("tg_no_such_model"), "Nobody");
  EXPECT_TRUE(worldtest::hasNotice("Nobody is not a ped model in this game build"));
  EXPECT_TRUE(peds::spawned().empty());
}

TEST_F(Peds, DespawnPreviousSparesGuardsAndFollowUps) {
  spawn(kGuardia, "First");
  const game::Entity first = peds::lastSpawned();
  spawn(kGuardia, "Second", nullptr, true);
  EXPECT_FALSE(worldtest::exists(first));
  const game::Entity second = peds::lastSpawned();
  // A spawn with a follow-up is queued without the despawn flag.
  peds::despawnPrevious() = true;
  size_t before = jobs::queued();
  peds::queueSpawn(kGuardia, "Look", [](const game::Entity&) {});
  // One job more than before: the spawn waits in the queue until runNext is called below.
  EXPECT_EQ(jobs::queued(), before + 1);
  onGameLong([] { jobs::runNext(); });
  // despawnPrevious is on by now, so the second ped's survival shows that the queued spawn ignored
  // the setting.
  EXPECT_TRUE(worldtest::exists(second));
  // The player is never deleted, even as the last spawned ped.
  EXPECT_TRUE(worldtest::exists(worldtest::me()));
}

// A spawned ped hired as a guard stays, and is not counted as deleted.
void hire(const game::Entity& ped) {
  bodyguards::Guard g;
  g.ped = ped;
  bodyguards::guards().push_back(g);
}

TEST_F(Peds, DespawnPreviousSparesGuards) {
  spawn(kGuardia, "Guard");
  const game::Entity guard = peds::lastSpawned();
  hire(guard);
  spawn(kGuardia, "Next", nullptr, true);
  EXPECT_TRUE(worldtest::exists(guard));
  // The guard keeps its place in the spawned list, next to the ped just made.
  EXPECT_EQ(peds::spawned().size(), 2u);
  bodyguards::guards().clear();
}

// Three peds meet Delete All in three states: One is an ordinary spawned ped, Two is a guard, and
// Three is already gone from the world. Only One may be counted, hence "Deleted 1".
TEST_F(Peds, DeleteAllCountsWhatWent) {
  worldtest::onGame([] { peds::deleteAllSpawned(); });
  EXPECT_TRUE(worldtest::hasNotice("No spawned peds to delete"));
  spawn(kGuardia, "One");
  const game::Entity one = peds::lastSpawned();
  spawn(kGuardia, "Two");
  const game::Entity two = peds::lastSpawned();
  hire(two);
  spawn(kGuardia, "Three");
  const game::Entity three = peds::lastSpawned();
  // Three is deleted through the game and not through peds, so the spawned list still holds its
  // handle when Delete All runs.
  worldtest::onGame([&] {
    // A copy is handed over, so three keeps its value whatever the call does to its argument.
    game::Entity gone = three;
    game::deleteEntity(gone);
  });
  worldtest::onGame([] { peds::deleteAllSpawned(); });
  EXPECT_TRUE(worldtest::hasNotice("Deleted 1 spawned peds"));
  EXPECT_FALSE(worldtest::hasNotice("Deleted 2 spawned peds"));
  EXPECT_FALSE(worldtest::exists(one));
  EXPECT_TRUE(worldtest::exists(two));
  // The guard lives on but is dropped from the list too, so Delete Last Spawned finds nothing
  // below.
  EXPECT_TRUE(peds::spawned().empty());
  worldtest::onGame([] { peds::deleteLastSpawned(); });
  EXPECT_TRUE(worldtest::hasNotice("Nothing to delete"));
  // Only a guard left in the list: nothing was deleted.
  spawn(kGuardia, "Four");
  const game::Entity four = peds::lastSpawned();
  hire(four);
  // Counts every notice that begins with "Deleted ". The notice from the earlier Delete All may
  // still be among them, so the check compares the count before and after and doesn't ask whether
  // such a notice exists.
  const auto deletedNotices = [] {
    int n = 0;
    for (const std::string& t : worldtest::notices()) n += t.rfind("Deleted ", 0) == 0;
    return n;
  };
  const int before = deletedNotices();
  worldtest::onGame([] { peds::deleteAllSpawned(); });
  EXPECT_EQ(deletedNotices(), before);
  EXPECT_TRUE(worldtest::exists(four));
  bodyguards::guards().clear();
}

// A ped the game won't delete: Delete Last Spawned says so and keeps it
// listed; Despawn Previous keeps it listed too, so Delete All can try again.
TEST_F(Peds, APedTheGameKeepsIsNotReportedDeletedNorForgotten) {
  const uint64_t stuck = util::nameHash("g_m_m_penthouse_security_01");
  setting("ped-delete-refuse", util::format("%llX", (unsigned long long)stuck));
  spawn(stuck, "Stuck");
  const game::Entity kept = peds::lastSpawned();
  ASSERT_TRUE(worldtest::exists(kept));
  worldtest::onGame([] { peds::deleteLastSpawned(); });
  EXPECT_FALSE(worldtest::hasNotice("Deleted Stuck"));
  EXPECT_TRUE(worldtest::hasNotice("Couldn't delete Stuck (Torvalen.log)"));
  EXPECT_TRUE(worldtest::exists(kept));
  // After the failed delete the ped is still the last spawned one, so the same menu row can be
  // tried again.
  EXPECT_EQ(peds::lastSpawned(), kept);

  spawn(kGuardia, "Next", nullptr, true);
  EXPECT_TRUE(worldtest::exists(kept));
  const std::vector<game::Entity>& list = peds::spawned();
  EXPECT_NE(std::find(list.begin(), list.end(), kept), list.end()) << "still listed after Despawn Previous";
  // Stuck, which refused to go, and Next, which was made all the same: a failed despawn doesn't
  // stop the new spawn.
  EXPECT_EQ(list.size(), 2u);
  worldtest::onGame([] { peds::deleteAllSpawned(); });
  // Two peds were listed and one refuses, so the notice counts what really went and not the length
  // of the list.
  EXPECT_TRUE(worldtest::hasNotice("Deleted 1 spawned peds"));
  // Put back so that the refusal doesn't reach later tests.
  setting("ped-delete-refuse", "0");
}

TEST_F(Peds, TypedNames) {
  struct Case {
    const char* typed;
    uint64_t key;
  };
  // Spaces around the text are dropped. With 0x or 0X in front the rest is read as a hex key, so
  // both spellings of 1F give the same key; anything else is hashed as a model name, including a
  // lone "0x" with no digits after it.
  const Case cases[] = {
      {"  g_m_m_guardia_00 ", kGuardia},
      {"0x1F", 0x1F},
      {"0X1f", 0x1F},
      {"0x", util::nameHash("0x")},  // alone, a name
  };
  for (const Case& c : cases) {
    const size_t before = jobs::queued();
    worldtest::onGame([&] { peds::spawnByTypedName(c.typed); });
    ASSERT_EQ(jobs::queued(), before + 1) << c.typed;
    onGameLong([] { jobs::runNext(); });
    // The real model can be checked on the ped it made. For the other keys the test looks in the
    // log for the key that was tried, which shows how the text was read.
    if (c.key == kGuardia) {
      uint64_t model = 0;
      worldtest::onGame([&] { model = game::entityModel(peds::lastSpawned()); });
      EXPECT_EQ(model, kGuardia);
    } else {
      EXPECT_TRUE(logCount(util::format("key 0x%016llX loaded", (unsigned long long)c.key)) >= 1) << c.typed;
    }
  }
  const size_t before = jobs::queued();
  // Nothing is left of a blank text once the spaces are dropped, so no job is queued.
  worldtest::onGame([] { peds::spawnByTypedName("   "); });
  EXPECT_EQ(jobs::queued(), before);
}
}  // namespace

namespace {
// Finds the first row by its shown label, and gives -1 when there is none, which the tests also
// use to show that a row is absent.
int32_t rowOf(const ui::Menu& m, const std::string& label) {
  for (size_t i = 0; i < m.rows.size(); ++i)
    if (m.rows[i].label == label) return (int32_t)i;
  return -1;
}

TEST_F(Peds, ChooserLinksCategoriesAndOneAnimalsRow) {
  // The two Gangs models stand at opposite ends and the animal categories are split by Rejected,
  // so the chooser has to gather each category from the whole list.
  catalogue({"Gangs|g_m_m_guardia_00", "Animals/Mammals/Land|a_c_deer", "Rejected|tg_not_a_game_ped",
             "Animals/Birds/Sky|tg_no_bird", "Animals/Fish/Water|a_c_fish_one", "Gangs|g_f_m_guardia_00"});
  checkAll();
  ui::resetPages();
  const int32_t changer = peds::registerPages();
  ASSERT_GE(changer, 0);
  EXPECT_EQ(ui::pageKey(changer), "ped_clothing");
  // Refers to the page itself, so the rows made by buildPage on the next line are seen through it.
  ui::Menu& chooser = ui::page(ui::findPage("model_changer"));
  ui::buildPage(ui::findPage("model_changer"));
  std::vector<std::string> labels;
  for (const ui::Row& r : chooser.rows) labels.push_back(r.label);
  // Rejected has only a rejected model: no link. Animals once, where the first
  // animal category comes, with the listed animals of every animal category.
  const int32_t gangs = rowOf(chooser, "Gangs"), animals = rowOf(chooser, "Animals");
  ASSERT_GE(gangs, 0);
  ASSERT_GE(animals, 0);
  EXPECT_EQ(rowOf(chooser, "Rejected"), -1);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Animals"), 1);
  // Links follow the order in which categories first appear: Gangs on the first line, an animal
  // category on the second.
  EXPECT_EQ(animals, gangs + 1);
  const int listedAnimals = (models::find(1, util::nameHash("a_c_deer"))->state >= 0) +
                            (models::find(1, util::nameHash("tg_no_bird"))->state >= 0) +
                            (models::find(1, util::nameHash("a_c_fish_one"))->state >= 0);
  EXPECT_EQ(ui::Row::valueText(chooser.rows[animals]), util::format("%d", listedAnimals));
  EXPECT_EQ(ui::Row::valueText(chooser.rows[gangs]), "2");
  // With Show Rejected Models the rejected category gets its link.
  peds::showRejected() = true;
  // The page has to be built again, because the flag takes effect when the rows are made.
  ui::buildPage(ui::findPage("model_changer"));
  EXPECT_GE(rowOf(ui::page(ui::findPage("model_changer")), "Rejected"), 0);
  EXPECT_EQ(peds::pedSpawnerPage(), ui::findPage("ped_spawner"));
  // The spawner's own rows come before the model lists.
  ui::buildPage(peds::pedSpawnerPage());
  const ui::Menu& spawner = ui::page(peds::pedSpawnerPage());
  EXPECT_EQ(rowOf(spawner, "Despawn Previous"), 0);
  EXPECT_LT(rowOf(spawner, "Spawn by Model Name..."), rowOf(spawner, "Search All Peds"));
  EXPECT_NE(spawner.rows[rowOf(spawner, "Gangs")].help.find("Select one to spawn it"), std::string::npos);
  // A category link selects its category; the Category page lists it.
  ui::Menu& again = ui::page(ui::findPage("model_changer"));
  ASSERT_GE(rowOf(again, "Gangs"), 0);
  ui::openPage(ui::findPage("model_changer"));
  // The row is activated from a copy, so it stays valid even if the page's rows change while its
  // action runs.
  ui::Row link = again.rows[rowOf(again, "Gangs")];
  ui::Row::activate(link);
  const int32_t category = ui::findPage("ped_category");
  // Built only after the link was activated: the rows and title of this page depend on the
  // category that the link selected.
  ui::buildPage(category);
  const ui::Menu& cat = ui::page(category);
  EXPECT_EQ(cat.title, "Gangs");
  EXPECT_EQ(rowOf(cat, "Search in Gangs"), 0);
  EXPECT_EQ(cat.rows.size(), 3u);  // the search row and two models
  ui::resetPages();
}

TEST_F(Peds, AnimalGroupsByClassAndHabitat) {
  catalogue({"Animals/Mammals/Land|a_c_zebra", "Animals/Mammals/Water|a_c_dolphin||name=Dolphin",
             "Animals/Birds/Sky|a_c_crow", "Gangs|g_m_m_guardia_00"});
  // Joins the names in the order given, so one comparison checks both the members and their order.
  const auto names = [](const std::vector<int32_t>& idx) {
    std::string out;
    for (int32_t i : idx) out += models::list(1)[i].name + ",";
    return out;
  };
  EXPECT_EQ(names(peds::animalGroupMembers(1, "Mammals")), "a_c_zebra,a_c_dolphin,");  // by title: "A C Zebra" < "Dolphin"
  EXPECT_EQ(names(peds::animalGroupMembers(2, "Water")), "a_c_dolphin,");
  // The number says which category part has to match: 1 the class, 2 the habitat, 0 none, which
  // takes in all animals. Gangs stays out even then. The order is by title, so "A C Crow" and "A C
  // Zebra" precede "Dolphin".
  EXPECT_EQ(names(peds::animalGroupMembers(0, "")), "a_c_crow,a_c_zebra,a_c_dolphin,");
  EXPECT_EQ(names(peds::animalGroupMembers(1, "Fish")), "");
}
}  // namespace

namespace {
TEST_F(Peds, ThePersonYouFace) {
  // The player faces +y (heading 0 in the stand-in).
  float heading = 0;
  worldtest::onGame([&] { heading = game::entityHeading(game::playerPed()); });
  const float r = heading * 3.14159265f / 180.0f;
  // Turns an offset in the player's own directions into world x and y. At heading 0 the two are
  // the same; at heading 90, 5 m ahead becomes x -5, y 0.
  const auto at = [&](float side, float ahead) {
    // ahead along the player's facing, side to its right
    return worldtest::make(entities::kPed, side * std::cos(r) - ahead * std::sin(r),
                           side * std::sin(r) + ahead * std::cos(r));
  };
  const game::Entity behind = at(0, -2), ahead = at(0, 5);
  std::vector<game::Entity> order;
  worldtest::onGame([&] { order = peds::facingFirst(10); });
  ASSERT_GE(order.size(), 2u);
  // Facing outweighs distance: the ped 5 m ahead comes before the one only 2 m behind.
  EXPECT_EQ(order[0], ahead);
  const game::Entity close = at(0, -0.3f);
  worldtest::onGame([&] { order = peds::facingFirst(10); });
  // At 0.3 m, nearly on the same spot, the direction no longer matters, so this ped comes first
  // although it is behind the player.
  EXPECT_EQ(order[0], close);
  (void)behind;
}

TEST_F(Peds, PlayAsNearestSkipsRefusedAndNamesStoryScenes) {
  // A scene ped (population outside 1-5) alone: the notice points to Copy.
  worldtest::make(entities::kPed, 0, 3, 7);
  worldtest::onGame([] { peds::playAsNearestNpc(); });
  EXPECT_TRUE(worldtest::hasNotice("Everyone near you is part of a story scene: use Copy Nearest NPC to become one"));
  // The notice is the whole result: no job is queued to take over the scene ped.
  EXPECT_EQ(jobs::queued(), 0u);
}

// No ped is made here, so this also shows that neither row takes the player for somebody nearby.
TEST_F(Peds, NobodyToPlayAsOrCopy) {
  worldtest::onGame([] { peds::playAsNearestNpc(); });
  EXPECT_TRUE(worldtest::hasNotice("Nobody on foot within 10 m to play as"));
  worldtest::onGame([] { peds::copyNearestNpc(); });
  EXPECT_TRUE(worldtest::hasNotice("Nobody within 10 m to copy"));
}

TEST_F(Peds, CopyTwiceIsStillCopying) {
  worldtest::make(entities::kPed, 0, 3);
  // Both calls are made in one go on the game thread, before any job is run, so the second one
  // meets a copy that is still waiting and is turned away with the notice.
  worldtest::onGame([] {
    peds::copyNearestNpc();
    peds::copyNearestNpc();
  });
  EXPECT_EQ(jobs::queued(), 1u);
  EXPECT_TRUE(worldtest::hasNotice("Still copying: a moment"));
  onGameLong([] { jobs::runNext(); });
  worldtest::onGame([] { peds::copyNearestNpc(); });
  EXPECT_EQ(jobs::queued(), 1u);  // free again after the job
  onGameLong([] { jobs::runNext(); });
  // The copy took a body: back to the player's own for the tests after.
  bool back = false;
  // Restores only when the player is in another body; if not, the first half is already true and
  // nothing is called.
  onGameLong([&] { back = !game::isInOtherBody() || game::restoreOriginalCharacter(); });
  EXPECT_TRUE(back);
}
}  // namespace

namespace {
TEST_F(Peds, PlayAsNearestSkipsAPedInAVehicle) {
  const game::Entity car = worldtest::make(entities::kVehicle, 0, 2);
  // The driver is at 2 m and the walker at 6 m, so choosing by distance alone would pick the
  // driver.
  const game::Entity driver = worldtest::make(entities::kPed, 0, 2);
  worldtest::seat(car, -1, driver);
  const game::Entity walker = worldtest::make(entities::kPed, 0, 6);
  worldtest::onGame([] { peds::playAsNearestNpc(); });
  ASSERT_EQ(jobs::queued(), 1u);
  onGameLong([] { jobs::runNext(); });
  game::Entity player{};
  worldtest::onGame([&] { player = game::playerPed(); });
  // The player ends up as that very ped, not as a new one made from its model.
  EXPECT_EQ(player, walker);
  EXPECT_NE(player, driver);
  EXPECT_TRUE(worldtest::hasNotice("Model Changer > Restore Original Character brings you back"));
  bool back = false;
  onGameLong([&] { back = game::restoreOriginalCharacter(); });
  EXPECT_TRUE(back);
}
}  // namespace

namespace {
// Favorites and Search All build spawning rows with rejected models shown,
// and leave the page's own mode as it was.
TEST_F(Peds, FavoriteAndSearchAllRows) {
  catalogue({"Gangs|g_m_m_guardia_00", "Gangs|tg_not_a_game_ped", "Gangs|g_f_m_guardia_00"});
  checkAll();
  const uint64_t bad = util::nameHash("tg_not_a_game_ped");
  ui::Menu& fav = freshPage();
  // A favorite is stored as the key's 16 hex digits without a 0x. Its row is added although
  // showRejected is off, so a favorite doesn't vanish because this build lacks the model.
  EXPECT_TRUE(peds::addFavoritePedRow(fav, util::format("%016llX", (unsigned long long)bad)));
  ASSERT_EQ(fav.rows.size(), 1u);
  EXPECT_EQ(fav.rows[0].help.rfind("Spawn this ped.", 0), 0u) << fav.rows[0].help;
  EXPECT_EQ(fav.rows[0].availability, 2);  // rejected: listed, not in this build
  EXPECT_EQ(fav.rows[0].rightLabel, "Become");
  // A key that isn't in the catalogue is refused, and the page keeps its single row.
  EXPECT_FALSE(peds::addFavoritePedRow(fav, "00000000DEADBEEF"));
  EXPECT_EQ(fav.rows.size(), 1u);
  EXPECT_FALSE(peds::spawnMode());
  EXPECT_FALSE(peds::showRejected());
  // The favorite's Right changes model; Enter spawns.
  fav.rows[0].rightAction();
  // The action only queues its work: no job is running yet, and exactly one is waiting.
  EXPECT_EQ(jobs::currentName(), "");
  ASSERT_EQ(jobs::queued(), 1u);
  onGameLong([] { jobs::runNext(); });
  EXPECT_TRUE(worldtest::hasNotice(fav.rows[0].label + " is not a ped model in this game build"));

  ui::Menu& found = freshPage();
  peds::addSearchMatches(found, "GUARDIA");
  ASSERT_EQ(found.rows.size(), 2u);  // the rejected one stays hidden
  for (const ui::Row& r : found.rows) EXPECT_EQ(r.help.rfind("Spawn this ped.", 0), 0u) << r.help;
  EXPECT_FALSE(peds::spawnMode());
}
}  // namespace

namespace {
// A create the game never finishes is given up (after 12 s): the notice names
// how many spawned peds are still about, and nothing is retried.
TEST_F(Peds, AGivenUpSpawnSaysSoWithTheCount) {
  spawn(kGuardia, "First");
  ASSERT_EQ(peds::spawned().size(), 1u);
  tasks::setMode(tasks::kPed, tasks::kNever);
  spawn(kGuardia, "Second");
  // Normal creation is put back before the checks, so that a failing one doesn't leave the mode
  // on.
  tasks::setMode(tasks::kPed, tasks::kFinish);
  EXPECT_TRUE(worldtest::hasNotice("The game hasn't made Second yet and it won't be added later: it may have no room "
                                   "for more people (1 spawned: Ped Spawner > Delete All Spawned)."));
  EXPECT_EQ(logCount("first attempt failed, retrying once"), 0);
  EXPECT_EQ(peds::spawned().size(), 1u);
  // What the game makes after all is removed when it lands.
  tasks::landNever();
  // Passing a time 30 s ahead lets the late entries be dealt with at once, without a real wait.
  worldtest::onGame([] { vspawn::tickLate(util::now() + 30.0); });
  // No create is still being waited for.
  EXPECT_EQ(vspawn::lateCount(), 0u);
}
}  // namespace
