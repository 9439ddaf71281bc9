// The NPC Inspector in the stand-in's world: the scan and stepping, the
// aimed ped, delete, outfit variants, tasks, scenarios and the marker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/made.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/animals.h"
#include "peds/animations.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "peds_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_fixture.h"
#include "world_natives.h"
#include "world_settings.h"

namespace pedsextra {
// Run before and after each Npc test, next to the other resets, so a test starts without what the
// one before it left.
void reset();
}

using namespace pedstest;

namespace {
// Ids the tests look for in the worldfx record of native calls. A test that counts zero calls
// would pass with a mistyped id, so keep these equal to the ids the menu code invokes.
constexpr uint64_t kHandsUp = 0x865806EF0D154CE6ull, kBlockEvents = 0x9268240B607556B2ull,
                   kKeepTask = 0xF043FD1068E2C789ull, kScenario = 0xEDD6EAB0ADB4ABC9ull;

struct Npc : Fixture {
  // The base fixture goes first, then the state of the menu's own modules. scenarios.txt is
  // emptied, so a test sees no scenarios until it writes some and calls reloadScenarios. The
  // hidden story ped test calls this again for each case with no TearDown in between, so it has to
  // stand being repeated.
  void SetUp() override {
    Fixture::SetUp();
    pedsextra::reset();
    peds::resetState();
    npc::resetForTests();
    ui::resetPages();
    dataFile(L"scenarios.txt", "");
  }
  // The menu is closed before its pages are dropped, and the base fixture goes last, the mirror of
  // SetUp.
  void TearDown() override {
    ui::close();
    ui::resetPages();
    npc::resetForTests();
    pedsextra::reset();
    dataFile(L"scenarios.txt", "");
    Fixture::TearDown();
  }
  // Registers the pages and hands back what registerPages returned, which the tests open as the
  // inspector page itself. The other pages are found by id with ui::findPage, which needs this to
  // have run first.
  int32_t pages() {
    int32_t first = -1;
    worldtest::onGame([&] { first = npc::registerPages(); });
    return first;
  }
};

// Gives a reference to the registered row, not a copy, so activating it or reading its options
// works on the live page. The first row with the label wins. On a miss the test is marked failed
// and a static blank row is returned, since a reference must have something to refer to.
ui::Row& rowOf(int32_t page, const std::string& label) {
  for (ui::Row& r : ui::page(page).rows)
    if (r.label == label) return r;
  ADD_FAILURE() << "no row " << label;
  static ui::Row none;
  return none;
}

game::Entity selectedNow() {
  game::Entity e;
  worldtest::onGame([&] { e = npc::selected(); });
  return e;
}

// A line is "label|name or 0x number". Both fields are trimmed, a line without a bar serves as
// both, and blank or # lines are dropped. A second field that isn't read as a number is hashed as
// a name.
TEST(NpcScenarios, LinesOfScenariosTxt) {
  struct Case {
    const char* line;
    bool kept;
    const char* label;
    uint32_t hash;
  };
  // The numeric edges: "0x12G4" gives 0x12, and "0x123456789" sticks at 0xFFFFFFFF instead of
  // wrapping to 0x23456789. With "0x" there is no digit to read, so it is hashed like a name.
  const Case cases[] = {
      {"", false, "", 0},
      {"  \t\r\n", false, "", 0},
      {"# a comment|0x10", false, "", 0},
      {"  # indented comment", false, "", 0},
      {"Smoke", true, "Smoke", util::joaat("Smoke")},  // one field: its own name
      {" Lean on wall | WORLD_HUMAN_LEANING ", true, "Lean on wall", util::joaat("WORLD_HUMAN_LEANING")},
      {"Sit|0x1EDC8D07", true, "Sit", 0x1EDC8D07u},
      {"Sit|0X1edc8d07", true, "Sit", 0x1EDC8D07u},
      {"Cut|0x12G4", true, "Cut", 0x12u},  // reading stops at the first non-digit
      {"Huge|0x123456789", true, "Huge", 0xFFFFFFFFu},
      {"Short|0x", true, "Short", util::joaat("0x")},  // under 3 characters: a name
      {"Bare hex 0x10", true, "Bare hex 0x10", util::joaat("Bare hex 0x10")},
      {"0x0000002A", true, "0x0000002A", 0x2Au},
      {"Empty||ignored", true, "Empty", util::joaat("")},  // field 2 is the empty one
  };
  for (const Case& c : cases) {
    npc::Scenario s;
    // A label the parser can't produce from these lines, so a kept line passes only if the parser
    // really wrote the field.
    s.label = "untouched";
    EXPECT_EQ(npc::parseScenarioLine(c.line, &s), c.kept) << c.line;
    // For a dropped line only the return value counts; what is left in the Scenario is not
    // promised.
    if (!c.kept) continue;
    EXPECT_EQ(s.label, c.label) << c.line;
    EXPECT_EQ(s.hash, c.hash) << c.line;
  }
}

TEST(NpcMarker, LayoutOfItsAnchor) {
  ui::setDrawSize(1000, 500);  // a pixel is 0.001 across and 0.002 down
  // The 2.0 divides the text width, as the sum for the box below shows. It equals the 1000 by 500
  // shape of the screen, so letters keep their proportions.
  const npc::Marker m = npc::markerLayout(0.5f, 0.4f, "Deer  5 m  HP 200", 2.0f, 0x11111111u, 0x22222222u);
  for (int i = 0; i < 12; ++i) {
    // The arrow is twelve strips, each one pixel high, narrowing from 0.024 at the top to 0.002 at
    // the bottom. The first starts at 0.372 and the last ends at 0.396, so the tip stops 0.004
    // short of the anchor.
    const float w = 0.002f * (12 - i);
    EXPECT_NEAR(m.arrow[i].w, w, 1e-6) << i;
    EXPECT_NEAR(m.arrow[i].x, 0.5f - w / 2, 1e-6) << i;  // centred on the anchor
    EXPECT_NEAR(m.arrow[i].y, 0.4f - 0.028f + 0.002f * i, 1e-6) << i;
    EXPECT_NEAR(m.arrow[i].h, 0.002f, 1e-6) << i;
    // The top three strips take the second colour and the other nine the first.
    EXPECT_EQ(m.arrow[i].colour, i < 3 ? 0x22222222u : 0x11111111u) << i;
  }
  // 17 x 0.0125 x 0.56 / 2 = 0.0595. With 0.006 of padding on each side the box is 0.0715 wide and
  // starts at 0.46425. It runs from 0.328 to 0.368 down the screen, which leaves 0.004 above the
  // arrow.
  const float width = 17 * 0.0125f * 0.56f / 2.0f;  // 17 code points
  EXPECT_NEAR(m.box.x, 0.5f - width / 2 - 0.006f, 1e-6);
  EXPECT_NEAR(m.box.y, 0.4f - 0.052f - 0.020f, 1e-6);
  EXPECT_NEAR(m.box.w, width + 0.012f, 1e-6);
  EXPECT_NEAR(m.box.h, 0.040f, 1e-6);
  // The alpha is the last byte, 0xC8. The overlay test in npc_e2e_test.cpp looks for pixels near
  // this colour, so a change here has to be made there too.
  EXPECT_EQ(m.box.colour, 0x0A0713C8u);
  EXPECT_NEAR(m.textX, 0.5f, 1e-6);
  EXPECT_NEAR(m.textY, 0.4f - 0.052f, 1e-6);
  // Code points, not bytes, make the width.
  const npc::Marker wide = npc::markerLayout(0.5f, 0.4f, "\xC3\xA9\xC3\xA9", 1.0f, 0, 0);
  // Two letters of two bytes each: 0.014 of text plus 0.012 of padding is 0.026. Counting bytes
  // would give 0.040.
  EXPECT_NEAR(wide.box.w, 2 * 0.0125f * 0.56f + 0.012f, 1e-6);
  // The distance is rounded, not cut: 4.6 shows as 5.
  EXPECT_EQ(npc::markerLabel("Deer", 4.6f, 150), "Deer  5 m  HP 150");
}

TEST_F(Npc, NextPedWithNobodyNear) {
  pages();
  worldtest::make(entities::kPed, 0, 60);  // outside the 40 m
  worldtest::onGame([] { npc::step(+1); });
  EXPECT_TRUE(worldtest::hasNotice("No peds within 40 m"));
  EXPECT_TRUE(selectedNow().zero());
  std::string position;
  worldtest::onGame([&] { position = npc::scanPosition(); });
  // An empty scan reads "0 found". The form "0 / n" is for a list that has peds but not the
  // selected one.
  EXPECT_EQ(position, "0 found");
}

TEST_F(Npc, NextAndPreviousWrap) {
  pages();
  const game::Entity a = worldtest::make(entities::kPed, 0, 3), b = worldtest::make(entities::kPed, 0, 6),
                     c = worldtest::make(entities::kPed, 0, 9);
  struct Step {
    int direction;
    game::Entity expect;
    const char* position;
  };
  // The steps build on each other, as each starts from the ped the last one selected. With nobody
  // selected, +1 takes the nearest. The fourth step wraps from the last ped to the first and the
  // fifth wraps back.
  const Step steps[] = {{+1, a, "1 / 3"}, {+1, b, "2 / 3"}, {+1, c, "3 / 3"}, {+1, a, "1 / 3"},
                        {-1, c, "3 / 3"}, {-1, b, "2 / 3"}};
  for (const Step& s : steps) {
    std::string position;
    worldtest::onGame([&] {
      npc::step(s.direction);
      position = npc::scanPosition();
    });
    EXPECT_EQ(selectedNow(), s.expect) << s.position;
    EXPECT_EQ(position, s.position);
  }
}

TEST_F(Npc, ASelectedPedLeavingTheRadiusStaysFirstWithinHalfAgainAsFar) {
  pages();
  const game::Entity closest = worldtest::make(entities::kPed, 0, 5), away = worldtest::make(entities::kPed, 0, 55);
  // Selected by hand, since at 55 m the ped is beyond the 40 m in which a scan finds new peds.
  worldtest::onGame([&] { npc::select(away); });
  std::vector<game::Entity> scan;
  std::string position;
  worldtest::onGame([&] {
    npc::refreshScan();
    scan = npc::scanList();
  });
  ASSERT_EQ(scan.size(), 2u);
  EXPECT_EQ(scan[0], away);  // 55 m < 1.5 x 40 m
  EXPECT_EQ(scan[1], closest);
  // 65 m is past the 60 m limit (1.5 x 40), so the next scan drops the ped from the list. The
  // selection is kept apart from the list and survives.
  worldtest::setState(away, [&](entities::State& s) { s.pos[1] += 10; });  // 65 m
  worldtest::onGame([&] {
    npc::refreshScan();
    scan = npc::scanList();
    position = npc::scanPosition();
  });
  ASSERT_EQ(scan.size(), 1u);
  EXPECT_EQ(scan[0], closest);
  EXPECT_EQ(position, "0 / 1");  // still selected, outside the list
  EXPECT_EQ(selectedNow(), away);
}

TEST_F(Npc, TheInspectorPagePicksTheNearestWithinASecond) {
  const int32_t inspector = pages();
  const game::Entity closest = worldtest::make(entities::kPed, 0, 4);
  worldtest::make(entities::kPed, 0, 8);
  const int32_t actions = ui::findPage("npc_actions"), tasks = ui::findPage("npc_tasks");
  ASSERT_GE(actions, 0);
  ASSERT_GE(tasks, 0);
  // On the Actions and Tasks pages the tick must not pick a ped by itself, even with peds in
  // range. The two ticks are a second apart, so a pick that waits for its next scan would show up.
  for (int32_t page : {actions, tasks}) {
    worldtest::onGame([&] {
      ui::open();
      ui::openPage(page);
      npc::tick(worldtest::now);
      npc::tick(worldtest::now + 1.0);
    });
    // Moves the clock past the last tick given (now + 1), so the time passed to npc::tick doesn't
    // run backwards on the next round.
    worldtest::now += 2;
    EXPECT_TRUE(selectedNow().zero()) << ui::page(page).id;
  }
  worldtest::onGame([&] {
    ui::openPage(inspector);
    npc::tick(worldtest::now);
  });
  EXPECT_EQ(selectedNow(), closest);
  // Closed, the tick picks nobody.
  worldtest::onGame([&] {
    // Cleared first, so that a ped selected afterwards could only have come from the tick.
    npc::clearSelection();
    ui::close();
    npc::tick(worldtest::now + 5);
  });
  EXPECT_TRUE(selectedNow().zero());
}

TEST_F(Npc, SelectAimedPedWithNothingAimedAt) {
  pages();
  // A ped stands close by, so this also shows that Select Aimed Ped doesn't fall back on the
  // nearest one.
  worldtest::make(entities::kPed, 0, 4);
  worldtest::onGame([] { npc::selectAimed(); });
  EXPECT_TRUE(worldtest::hasNotice("Aim at a ped first"));
  EXPECT_TRUE(selectedNow().zero());
}

TEST_F(Npc, ActionsNeedASelectedPed) {
  // The comma runs pages() first; findPage would find nothing before the pages are registered.
  const int32_t actions = (pages(), ui::findPage("npc_actions"));
  const game::Entity ped = worldtest::make(entities::kPed, 0, 4);
  worldtest::onGame([&] { npc::select(ped); });
  game::Entity gone = ped;
  // The ped goes away without the inspector being told. The row has to notice the stale selection
  // when it is used, and no Freeze native may be called.
  worldtest::onGame([&] { game::deleteEntity(gone); });
  worldtest::onGame([&] { ui::Row::activate(rowOf(actions, "Freeze")); });
  EXPECT_TRUE(worldtest::hasNotice("Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)"));
  EXPECT_EQ(worldfx::count(0x294E68AB82610485ull), 0);
}

TEST_F(Npc, DeleteOnAPedTheGameKeeps) {
  pages();
  const game::Entity kept = worldtest::make(entities::kPed, 0, 4), plain = worldtest::make(entities::kPed, 0, 6);
  const uint64_t model = util::nameHash("g_m_m_guardia_00");
  worldtest::setState(kept, [&](entities::State& s) {
    s.mission = true;
    s.model = model;
  });
  worldfx::setting("ped-delete-refuse", util::format("%llX", (unsigned long long)model));
  worldtest::onGame([&] {
    npc::select(kept);
    npc::deleteSelected();
  });
  EXPECT_TRUE(worldtest::hasNotice("The game kept this ped (mission peds can refuse)"));
  EXPECT_TRUE(worldtest::exists(kept));
  // A refused delete leaves the ped selected; only one that worked clears the selection.
  EXPECT_EQ(selectedNow(), kept);
  worldtest::onGame([&] {
    npc::select(plain);
    npc::deleteSelected();
  });
  EXPECT_TRUE(worldtest::hasNotice("Deleted"));
  EXPECT_FALSE(worldtest::exists(plain));
  EXPECT_TRUE(selectedNow().zero());
}

TEST_F(Npc, NextOutfitStandsTheVariantWhereTheOldOneStood) {
  const char* lines[] = {"Gangs|g_m_m_penthouse_security_00", "Gangs|g_m_m_penthouse_security_01",
                         "Gangs|g_m_m_guardia_00"};
  // The catalogue comes from these three lines, as the file named doesn't exist. The two security
  // models differ only in their number and so are variants of each other, while guardia has no
  // partner and serves the refusal at the end.
  models::loadKind(1, L"no_such_peds.txt", lines, 3);
  pages();
  const game::Entity old = worldtest::make(entities::kPed, 2, 4);
  worldtest::setState(old, [](entities::State& s) {
    s.model = util::nameHash("g_m_m_penthouse_security_00");
    s.heading = 77;
  });
  float before[4] = {};
  // setState is used here just to read. The position has to be copied now, because the swap
  // deletes the old ped.
  worldtest::setState(old, [&](entities::State& st) { memcpy(before, st.pos, sizeof before); });
  worldtest::onGame([&] {
    npc::select(old);
    npc::swapOutfit(+1);
  });
  onGameLong([] {
    // swapOutfit leaves the work to queued jobs. Nothing below holds until they have run, and a
    // job may queue another, hence the loop until none is left.
    while (jobs::runNext()) {
    }
  });
  const game::Entity now = selectedNow();
  ASSERT_FALSE(now.zero());
  EXPECT_NE(now, old);
  EXPECT_FALSE(worldtest::exists(old));
  entities::State s{};
  worldtest::setState(now, [&](entities::State& st) { s = st; });
  EXPECT_EQ(s.model, util::nameHash("g_m_m_penthouse_security_01"));
  EXPECT_NEAR(s.pos[0], before[0], 0.01);
  EXPECT_NEAR(s.pos[1], before[1], 0.01);
  EXPECT_NEAR(s.heading, 77, 0.01);
  EXPECT_TRUE(worldtest::hasNotice("Now wearing G M M Penthouse Security 01"));
  // A model with no variant in the catalogue.
  const game::Entity lone = worldtest::make(entities::kPed, 0, 8);
  worldtest::setState(lone, [](entities::State& st) { st.model = util::nameHash("g_m_m_guardia_00"); });
  worldtest::onGame([&] {
    npc::select(lone);
    npc::swapOutfit(+1);
  });
  // With no variant known the refusal comes at once and no job is queued.
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(worldtest::hasNotice("No other outfit variant of G M M Guardia 00 is known"));
}

TEST_F(Npc, HandsUpLockedOrNot) {
  const int32_t tasks = (pages(), ui::findPage("npc_tasks"));
  const game::Entity ped = worldtest::make(entities::kPed, 0, 4);
  game::Entity player;
  worldtest::onGame([&] {
    player = game::playerPed();
    npc::select(ped);
  });
  for (bool lock : {true, false}) {
    npc::settings().lockTasksOn = lock;
    // Drops the calls of the round before; otherwise the unlocked round would still find the
    // locking natives.
    worldfx::clear();
    worldtest::onGame([&] { ui::Row::activate(rowOf(tasks, "Hands Up")); });
    std::vector<uint64_t> order;
    // Other natives may be called in between, so only these three are compared. With the lock on,
    // both locking calls must come before the task.
    for (uint64_t id : worldfx::order())
      if (id == kBlockEvents || id == kKeepTask || id == kHandsUp) order.push_back(id);
    EXPECT_EQ(order, (lock ? std::vector<uint64_t>{kBlockEvents, kKeepTask, kHandsUp} : std::vector<uint64_t>{kHandsUp}));
    // An entity takes two words, a then b: first the ped that gets the task, then the player.
    EXPECT_EQ(worldfx::lastWords(kHandsUp),
              (std::vector<uint64_t>{ped.a, ped.b, 10000, player.a, player.b, 0xFFFFFFFFull, 0}));
    if (lock) EXPECT_EQ(worldfx::lastWords(kKeepTask), (std::vector<uint64_t>{ped.a, ped.b, 1}));
  }
}

TEST_F(Npc, ScenariosFromTheFileAndTheRow) {
  int32_t tasks = (pages(), ui::findPage("npc_tasks"));
  const game::Entity ped = worldtest::make(entities::kPed, 0, 4);
  worldtest::onGame([&] { npc::select(ped); });
  EXPECT_EQ(rowOf(tasks, "Scenario").options, (std::vector<std::string>{"(none: see scenarios.txt)"}));
  worldtest::onGame([&] { ui::Row::activate(rowOf(tasks, "Play Scenario")); });
  EXPECT_TRUE(worldtest::hasNotice("No scenarios in Lumicade\\scenarios.txt yet"));
  EXPECT_EQ(worldfx::count(kScenario), 0);
  // One file with a byte order mark, a comment, both kinds of line ending and a line without a
  // bar. If the mark weren't skipped, the first line wouldn't be seen as a comment and would
  // become a row option.
  dataFile(L"scenarios.txt", "\xEF\xBB\xBF# ours\nSit|0x1EDC8D07\r\nLean|lean_here\nSmoke\n");
  npc::settings().scenarioIndex = 7;
  worldtest::onGame([] { npc::reloadScenarios(); });
  EXPECT_EQ(rowOf(tasks, "Scenario").options, (std::vector<std::string>{"Sit", "Lean", "Smoke"}));
  EXPECT_EQ(npc::settings().scenarioIndex, 0);  // out of range goes back to the first
  // The second entry, whose label and name differ: the native must get the hash of "lean_here",
  // not of "Lean".
  npc::settings().scenarioIndex = 1;
  worldtest::onGame([&] { ui::Row::activate(rowOf(tasks, "Play Scenario")); });
  EXPECT_EQ(worldfx::lastWords(kScenario), (std::vector<uint64_t>{ped.a, ped.b, util::joaat("lean_here"), 0, 1, 0,
                                                                    worldfx::floatWord(-1.0f), 0}));
  // Play Animation is refused as not in this build.
  EXPECT_EQ(rowOf(tasks, "Play Animation").availability, 2);
}
}  // namespace

namespace {
TEST_F(Npc, CloneStandsBesideAndIsNotSelected) {
  pages();
  const game::Entity ped = worldtest::make(entities::kPed, 0, 4);
  worldtest::setState(ped, [](entities::State& s) {
    s.model = util::nameHash("g_m_m_guardia_00");
    s.heading = 30;
  });
  game::Vector3 beside{};
  worldtest::onGame([&] {
    npc::select(ped);
    // The expected spot, 1.5 m to the ped's side, is worked out in the same game call as the
    // clone, before anything can move.
    beside = game::offsetFromEntity(ped, 1.5f, 0, 0);
    npc::clone();
  });
  EXPECT_EQ(jobs::queued(), 1u);
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_TRUE(worldtest::hasNotice("Cloned"));
  EXPECT_EQ(selectedNow(), ped);
  int clones = 0;
  for (const world::Entity& e : entities::all()) {
    entities::State s{};
    entities::with(e, [&](entities::State& st) { s = st; });
    // The original has the same model, so it is left out by its handle before the model is
    // compared.
    if (e.a == ped.a && e.b == ped.b) continue;
    if (s.model != util::nameHash("g_m_m_guardia_00")) continue;
    ++clones;
    EXPECT_NEAR(s.pos[0], beside.x, 0.01);
    EXPECT_NEAR(s.pos[1], beside.y, 0.01);
    EXPECT_NEAR(s.heading, 30, 0.01);
    // The menu's, in the record the next copy reads (never taken for what an
    // earlier copy's create made late).
    EXPECT_EQ(made::entriesForTests(made::kClones), (std::vector<game::Entity>{{e.a, e.b}}));
    EXPECT_TRUE(made::isListed({e.a, e.b}));
  }
  // The checks in the loop run only for clones that are found, so without this count a clone that
  // never appeared would pass.
  EXPECT_EQ(clones, 1);
  // Empties the record of made peds, so this clone isn't listed in a later test.
  made::resetForTests();
}
// The player in another body where they stand, their story ped kept hidden
// on the same spot (as a model change or a takeover leaves it).
struct Away {
  game::Entity story, body;
};
// Without an argument a new ped becomes the body; with one, that ped is moved onto the story ped's
// spot and taken over. The story ped is noted first, while it is still the player, because the
// last steps and comeBack need it.
Away goAway(game::Entity body = {}) {
  Away a;
  a.story = worldtest::me();
  if (body.zero()) body = worldtest::make(entities::kPed, 0, 0);
  a.body = body;
  float at[4];
  entities::position({a.story.a, a.story.b}, at);
  worldtest::setState(body, [&](entities::State& s) { memcpy(s.pos, at, sizeof s.pos); });
  worldtest::setState(a.story, [](entities::State& s) { s.visible = false; });
  ::world::setPlayer({body.a, body.b});
  // The menu code learns from this state which ped is the story one. Being invisible is not
  // enough, so the three fields are set together.
  game::storyState().loaded = true;
  game::storyState().away = true;
  game::storyState().originalPed = a.story;
  return a;
}
// Undoes the player switch and the story state, both of which live outside the fixture. Call it at
// the end of every test that used goAway.
void comeBack(const Away& a) {
  ::world::setPlayer({a.story.a, a.story.b});
  game::resetStoryState();
}

// In another body beside the hidden story ped, with a stranger 3 m ahead and
// another 8 m ahead: nothing that takes "the nearest ped" takes the hidden one.
TEST_F(Npc, TheHiddenStoryPedIsNobodysNearestPed) {
  // Each case works its row its own way and reports whom it took, so the loop below can make the
  // same checks for all four.
  struct Case {
    const char* what;
    // The ped the row acted on (zero: nobody).
    game::Entity (*run)(const game::Entity& stranger);
  };
  const Case cases[] = {
      {"an animal's Attack target",
       [](const game::Entity&) {
         game::Entity t;
         worldtest::onGame([&] { t = animals::findTarget(game::playerPed(), 25); });
         return t;
       }},
      {"Animations on Nearest Ped",
       [](const game::Entity&) {
         animations::settings().playOn = 1;
         std::vector<game::Entity> p;
         worldtest::onGame([&] { p = animations::performers(); });
         // Put back at once, as the setting is global and the cases after this one share it.
         animations::settings().playOn = 0;
         return p.empty() ? game::Entity{} : p.front();
       }},
      {"the NPC Inspector's Next Ped",
       [](const game::Entity&) {
         worldtest::onGame([] { npc::step(+1); });
         return selectedNow();
       }},
      {"the NPC Inspector's Attack Nearest Ped",
       [](const game::Entity& stranger) {
         const int32_t tasks = ui::findPage("npc_tasks");
         // The selected ped is the one that attacks, so another is needed besides the stranger,
         // who should be the target.
         const game::Entity farther = worldtest::make(entities::kPed, 0, 8);
         worldtest::onGame([&] { npc::select(farther); });
         worldfx::clear();
         worldtest::onGame([&] { ui::Row::activate(rowOf(tasks, "Attack Nearest Ped")); });
         const std::vector<uint64_t> w = worldfx::lastWords(0xF8453B7B0E991B7Bull);
         (void)stranger;
         // The attacker fills words 0 and 1 and the target words 2 and 3. If the native wasn't
         // called there are too few words, and the result is nobody.
         return w.size() >= 4 ? game::Entity{w[2], w[3]} : game::Entity{};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case afresh. SetUp drops the pages, so they are registered again right after.
    SetUp();
    pages();
    const game::Entity stranger = worldtest::make(entities::kPed, 0, 3);
    const Away a = goAway();
    const game::Entity got = c.run(stranger);
    // Checked apart from the next line, so a failure tells the hidden ped being taken from merely
    // a wrong or missing one.
    EXPECT_NE(got, a.story);
    EXPECT_EQ(got, stranger);
    comeBack(a);
  }
}

// The NPC Inspector never holds the hidden story ped: selected by hand, it is
// let go, and Delete and Give Weapons never reach it.
TEST_F(Npc, TheInspectorLetsGoOfTheHiddenStoryPed) {
  const int32_t actions = (pages(), ui::findPage("npc_actions"));
  const Away a = goAway();
  // Select and delete share one game call with no tick between them, so the action itself has to
  // turn the hidden ped down.
  worldtest::onGame([&] {
    npc::select(a.story);
    npc::deleteSelected();
  });
  EXPECT_TRUE(worldtest::exists(a.story));
  EXPECT_TRUE(selectedNow().zero());
  worldtest::onGame([&] {
    npc::select(a.story);
    ui::Row::activate(rowOf(actions, "Give Weapons"));
  });
  EXPECT_EQ(worldfx::count(0x338DA2FB7665FB50ull), 0) << "no loadout given";
  EXPECT_TRUE(worldtest::hasNotice("Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)"));
  comeBack(a);
}

// Play As Selected Ped: the ped selected is now the player's body. The
// selection goes, so Freeze, Attack You and Next Outfit never act on the
// player.
TEST_F(Npc, AfterATakeoverTheSelectionIsNotTheBodyYouPlay) {
  const int32_t actions = (pages(), ui::findPage("npc_actions"));
  const game::Entity ped = worldtest::make(entities::kPed, 0, 4);
  worldtest::onGame([&] { npc::select(ped); });
  // The selected ped itself becomes the body, so the selection now points at the player until the
  // tick lets it go.
  const Away a = goAway(ped);
  worldtest::onGame([] { npc::tick(5.0); });
  EXPECT_TRUE(selectedNow().zero());
  worldfx::clear();
  worldtest::onGame([&] {
    npc::select(ped);  // and at once, before a tick
    ui::Row::activate(rowOf(actions, "Freeze"));
  });
  EXPECT_EQ(worldfx::count(0x294E68AB82610485ull), 0) << "the player frozen";
  EXPECT_TRUE(worldtest::hasNotice("Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)"));
  comeBack(a);
}
}  // namespace
