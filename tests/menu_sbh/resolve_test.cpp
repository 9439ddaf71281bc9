// Resolving per Type with every refusal, the model check and its cache, and
// each Type's action rows with their notices.
#include <gtest/gtest.h>

#include "core/jobs.h"
#include "core/world.h"
#include "sbh_fixture.h"
#include "spawner/spawnbyhash.h"
#include "testgame/world.h"
#include "vehicles/presets.h"
#include "vehicles/trackers.h"

using namespace sbhfx;
using spawnByHash::Found;

namespace {
struct Resolve : Fixture {};

const std::string kEmerus = spawnByHash::hashText(util::nameHash("emerus"), true);
const std::string kCop = spawnByHash::hashText(util::nameHash("s_m_y_cop_01"), true);
const std::string kCone = spawnByHash::hashText(util::nameHash("tg_prop_cone_a"), true);

// Types each text under each Type and compares what resolving gives. Type 0 is Auto; the other
// numbers force one kind.
TEST_F(Resolve, EachTypeGivesItsRecordOrItsMessage) {
  // found is 0 for a refusal, else the kind that was recognised. A message doesn't always mean a
  // refusal: forced Types 4, 7 and 8 accept an unlisted hash and still explain that the game
  // decides later.
  struct Case {
    std::string text;
    int type;
    int found;
    std::string title;
    std::string message;
  } cases[] = {
      {"", 0, 0, "", ""},
      {"0xZZ", 0, 0, "",
       "That's not a hash: use 0x and up to 16 hex digits (0x8AB4E6C3), a decimal number, or a name."},
      {"0x12345678", 1, 0, "",
       "Vehicles, peds and objects use 16-digit model keys (0x...16 digits), or type the model's name."},
      {"0x12345678", 3, 0, "",
       "Vehicles, peds and objects use 16-digit model keys (0x...16 digits), or type the model's name."},
      {kEmerus, 4, 0, "", "Clothing, parts, weapons and presets use 8-digit hashes; a 16-digit key is a model."},
      {kEmerus, 8, 0, "", "Clothing, parts, weapons and presets use 8-digit hashes; a 16-digit key is a model."},
      {"0x12345678", 0, 0, "",
       "Lumicade doesn't know this hash and the game says it's no weapon or vehicle part. Pick a Type to try it "
       "anyway (Clothing & Accessory: pieces outside Lumicade's lists still go on)."},
      {"0x12345678", 5, 0, "", "The game has no vehicle part with this hash."},
      {"0x12345678", 6, 0, "", "The game has no weapon with this hash."},
      {kEmerus, 2, 0, "", "That's a vehicle, not a ped: Type Auto takes it as what it is."},
      {kCop, 3, 0, "", "That's a ped, not a object: Type Auto takes it as what it is."},
      {kEmerus, 0, 1, "Emerus", ""},
      {kEmerus, 1, 1, "Emerus", ""},
      {kCop, 0, 2, "S M Y Cop 01", ""},
      {kCone, 0, 3, kCone, ""},
      // A name: the model's key first, the lower-cased name as the title when no catalogue names it.
      {"TG_Prop_Cone_A", 0, 3, "tg_prop_cone_a", ""},
      {"banshee", 1, 1, "banshee", ""},
      {"Emerus", 0, 1, "Emerus", ""},
      {"0x12345678", 7, 7, "0x12345678", "Presets are checked when applied: get in the vehicle it's for."},
      {"emerus", 7, 0, "", "Nothing by that name: check the spelling, or paste its hash."},
      // Forced lookups name the hash when the lists do not.
      {"12345678", 4, 4, "0x12345678",
       "Not in Lumicade's lists: the game decides when you put it on (a piece made for the other body won't go on)."},
      {"0x12345678", 8, 8, "0x12345678", "Not in the Item Spawner's list: the game decides whether it takes it."},
  };
  for (const Case& c : cases) {
    const Found f = typeIn(c.text, c.type);
    EXPECT_EQ(f.type, c.found) << c.text << " " << c.type;
    EXPECT_EQ(f.title, c.title) << c.text << " " << c.type;
    EXPECT_EQ(f.message, c.message) << c.text << " " << c.type;
  }
  EXPECT_EQ(typeIn(kCop, 0).detail, "s_m_y_cop_01 (Law)");
  // No row of the table needed a model load. Even the cone, which is titled by its bare hash, was
  // settled without a job.
  EXPECT_EQ(jobs::queued(), 0u);
}

// Goes through the filter that keeps ordinary words from starting a model load. "late ped" fails
// on its space and "lateped" has neither digit nor underscore, while "tglateped00" passes on its
// digits alone.
TEST_F(Resolve, ANameOfAModelTheGameLearnsOnLoadIsAskedForOnlyWhenItLooksLikeOne) {
  // A space: no check, and no hit in the catalogues.
  Found f = typeIn("late ped", 0);
  EXPECT_EQ(f.message, "Nothing by that name: check the spelling, or paste its hash.");
  EXPECT_EQ(spawnByHash::pendingKey(), 0u);
  EXPECT_EQ(jobs::queued(), 0u);
  // No '_' nor digit: not asked either.
  f = typeIn("lateped", 0);
  EXPECT_EQ(jobs::queued(), 0u);

  f = typeIn("tglateped00", 0);
  EXPECT_EQ(f.message, "Asking the game (loading the model)...");
  // While the job waits, the pending key marks which model is being asked about, and the Found row
  // shows "..." in place of a result.
  EXPECT_EQ(spawnByHash::pendingKey(), util::nameHash("tglateped00"));
  EXPECT_EQ(jobs::queued(), 1u);
  EXPECT_EQ(valueOf(0, "Found"), "...");
  // The job loads the model, logs its kind and resolves the text again, so the result below
  // changes without anything being typed.
  runJobs();
  EXPECT_EQ(logLines("spawn by hash: " + spawnByHash::hashText(util::nameHash("tglateped00"), true) +
                     " loaded 1: Ped"),
            1);
  EXPECT_EQ(spawnByHash::pendingKey(), 0u);
  EXPECT_EQ(spawnByHash::found().type, 2);
  EXPECT_EQ(spawnByHash::found().title, "tglateped00");
  EXPECT_EQ(valueOf(0, "Found"), "Ped: tglateped00");
  EXPECT_NE(rowOf(built(0), "Spawn Ped"), nullptr);
  EXPECT_NE(rowOf(built(0), "Become"), nullptr);
}

// Follows one unknown key through the cache: asked by a job, answered from memory, then forgotten
// when the cache overflows. "No model" is an answer worth keeping too, so it takes up an entry
// like any other.
TEST_F(Resolve, TheCacheAnswersAtOnceAndEmptiesOnThe257thKey) {
  const std::string none = "0x00000000DEAD0001";
  EXPECT_EQ(typeIn(none, 0).message, "Asking the game (loading the model)...");
  runJobs();
  EXPECT_EQ(logLines("spawn by hash: 0x00000000DEAD0001 loaded 0: no model"), 1);
  EXPECT_EQ(spawnByHash::found().message, "The game has no model with this key.");
  // The same text now gets the final message at once, and the empty queue shows that no second
  // load was started.
  EXPECT_EQ(typeIn(none, 0).message, "The game has no model with this key.");
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_EQ(spawnByHash::cacheSize(), 1u);

  // The job above stored one key, this loop adds 254 (2 to 255) and the cone adds the last: 1 +
  // 254 + 1 = 256, a full cache that has not yet been emptied.
  for (uint64_t k = 2; k <= 255; ++k) spawnByHash::rememberKind(0xDEAD0000ull + k, 0);
  spawnByHash::rememberKind(0xDEAD0000ull + 2, 0);  // a key again does not count twice
  spawnByHash::rememberKind(util::nameHash("tg_prop_cone_a"), 3);
  EXPECT_EQ(spawnByHash::cacheSize(), 256u);
  // The 257th key a check records: the cache holds it alone.
  onGame([] { spawnByHash::checkModel(0xDEAD0000ull + 257); });
  EXPECT_EQ(spawnByHash::cacheSize(), 1u);
  // The first key is forgotten: asked again.
  EXPECT_EQ(typeIn(none, 0).message, "Asking the game (loading the model)...");
}

// Under Type 2 (Ped) the vehicle key is refused, so found is 0. Going back to Auto resolves the
// same text again and finds the vehicle.
TEST_F(Resolve, SetTypeResolvesOnlyOnAChange) {
  typeIn(kEmerus, 2);
  EXPECT_EQ(spawnByHash::found().type, 0);
  onGame([] { spawnByHash::setType(0); });
  EXPECT_EQ(spawnByHash::found().type, 1);
  // A marker for spotting a resolve: any new one would put "Emerus" back over this title. It has
  // to survive both setting the Type already in force and setting one out of range.
  spawnByHash::found().title = "kept";
  onGame([] { spawnByHash::setType(0); });
  onGame([] { spawnByHash::setType(9); });
  EXPECT_EQ(spawnByHash::found().title, "kept");
  EXPECT_EQ(spawnByHash::typeIndex(), 0);
}

// registerPages() returns the index of the first of three neighbouring pages, and a second call
// must return the same index instead of adding three more.
TEST_F(Resolve, ThePagesAreMadeOnceWithoutRemember) {
  const int32_t first = spawnByHash::registerPages();
  EXPECT_EQ(spawnByHash::registerPages(), first);
  const char* titles[] = {"Spawn by Hash", "Search Results", "Recent"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ui::page(first + i).title, titles[i]);
    EXPECT_EQ(ui::page(first + i).id, "spawn_by_hash");
    EXPECT_FALSE(ui::page(first + i).remember);
  }
  ui::Menu& m = built(0);
  std::vector<std::string> labels;
  for (const ui::Row& r : m.rows) labels.push_back(r.label);
  // With nothing typed there are only these four rows. Clear and the action rows depend on the
  // text and on what it resolves to.
  EXPECT_EQ(labels, (std::vector<std::string>{"Hash or Name", "Type", "Found", "Recent"}));
  EXPECT_FALSE(rowOf(m, "Type")->remember);
  EXPECT_EQ(rowOf(m, "Found")->help, "Type or paste a hash or a name above.");
  EXPECT_EQ(ui::Row::valueText(*rowOf(m, "Hash or Name")), "(type or paste)");
  typeIn(kCop, 0);
  // The rows are made when the page is built, so it must be built again to show the new text.
  m = built(0);
  EXPECT_EQ(rowOf(m, "Found")->help, kCop + " - s_m_y_cop_01 (Law)");
  EXPECT_NE(rowOf(m, "Clear"), nullptr);
  press(0, "Clear");
  EXPECT_EQ(spawnByHash::typedText(), "");
  EXPECT_EQ(spawnByHash::found().type, 0);
}

// Presses the rows of several Types and checks the notice, the queue and the recent list. An
// action that could not start must leave both the queue and the list as they were.
TEST_F(Resolve, ActionRowsActWithTheirNotices) {
  // A preset out of a vehicle: nothing queued.
  typeIn("0x12345678", 7);
  EXPECT_EQ(valueOf(0, "Apply to Your Vehicle"), "not in a vehicle");
  press(0, "Apply to Your Vehicle");
  EXPECT_TRUE(hasNotice("Get in a vehicle first"));
  EXPECT_EQ(jobs::queued(), 0u);

  // A vehicle: the Vehicle Spawner's queue, and the recent list first.
  typeIn(kEmerus, 0);
  press(0, "Spawn Vehicle");
  // The entry is listed on the press, before the job has run. ASSERT guards the read of element 0
  // below.
  ASSERT_GE(spawnByHash::recent().size(), 1u);
  EXPECT_EQ(spawnByHash::recent()[0], (spawnByHash::Entry{1, util::nameHash("emerus"), "Emerus"}));
  runJobs();
  // The spawned vehicle is looked for by model among the menu's own entities, on the game's side,
  // where natives can be called.
  bool spawned = false;
  onGame([&] {
    for (const game::Entity& e : game::menuSpawned())
      spawned = spawned || game::entityModel(e) == util::nameHash("emerus");
  });
  EXPECT_TRUE(spawned);

  // Clothing on a selected NPC with none selected.
  typeIn("12345678", 4);
  EXPECT_EQ(valueOf(0, "Put It on Selected NPC"), "none");
  // The size is compared from here on: the refused NPC press adds nothing, Take It Off adds
  // nothing, and only Wear It adds one entry.
  const size_t before = spawnByHash::recent().size();
  press(0, "Put It on Selected NPC");
  EXPECT_TRUE(hasNotice("Select a ped in the NPC Inspector first (or spawn one)"));
  EXPECT_EQ(spawnByHash::recent().size(), before);
  press(0, "Take It Off");
  EXPECT_EQ(spawnByHash::recent().size(), before);
  press(0, "Wear It");
  EXPECT_EQ(spawnByHash::recent().size(), before + 1);

  // A part out of a vehicle.
  typeIn("0x12345678", 5);
  EXPECT_EQ(rowOf(built(0), "Fit to Your Vehicle"), nullptr);
}

// Applied, the preset is recorded on the vehicle (Save Current Vehicle stores
// it) and, a tracker preset with No Trackers on, its tracker is watched.
TEST_F(Resolve, APresetIsAppliedToTheVehicleByAJob) {
  onGame([] { trackers::resetForTests(); });  // the watches of earlier spawns
  // Puts the player in a vehicle. Without it the press would only give the "Get in a vehicle
  // first" notice and queue nothing.
  world::change("driver", 1);
  typeIn("0x12345678", 7);
  press(0, "Apply to Your Vehicle");
  EXPECT_EQ(jobs::queued(), 1u);
  runJobs();
  EXPECT_TRUE(hasNotice("0x12345678 applied")) << notices();
  // The handle is kept, so both presets and the tracker watch can be checked against the same
  // vehicle.
  game::Entity car;
  onGame([&] { car = game::playerVehicle(); });
  EXPECT_EQ(vehicles::appliedPreset(car), 0x12345678u);
  // The first preset goes on before No Trackers is turned on, and nothing is watched. The second
  // replaces the first in the vehicle's record and adds one watch.
  EXPECT_TRUE(trackers::watched().empty());
  trackers::noTrackers() = true;
  typeIn("0x0B5A1C33", 7);  // a tracker preset
  press(0, "Apply to Your Vehicle");
  runJobs();
  EXPECT_EQ(vehicles::appliedPreset(car), 0x0B5A1C33u);
  ASSERT_EQ(trackers::watched().size(), 1u);
  EXPECT_EQ(trackers::watched()[0].vehicle, car);
  // The preset records and the watches outlive the test, so they are dropped here before another
  // test can see them.
  onGame([] {
    vehicles::forgetAppliedPresets();
    trackers::resetForTests();
  });
}
}  // namespace
