// Tracked entities, the Selected and Spooner Objects pages, the spawn job,
// copies, deleting and the rotation units, against the stand-in's world.
#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/world.h"
#include "riders.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"
#include "testgame/tasks.h"
#include "ui/menu.h"
#include "ui/nav.h"

using namespace spoonerfx;

namespace {
constexpr uint64_t kSetMission = 0xF7D1A79123E63D77ull, kSetAlpha = 0xE2618458F20896D4ull,
                   kResetAlpha = 0xB88626548BB4610Bull, kCoordsNoOffset = 0x53E25C7ADC65CCAEull,
                   kObjectOnGround = 0x11DF055CA757AF15ull, kVehicleOnGround = 0xFE1F80AD8D9CCCDAull;
constexpr uint64_t kProp = 0x3333, kPed = 0x1111, kCar = 0x2222;
const uint64_t kCrate = util::nameHash("tg_prop_crate_a");

struct Entities : Fixture {
  // A prop of the world the Spooner takes over.
  spooner::Tracked& take(const game::Entity& e, bool spawned = false, bool frozen = false) {
    // The tracked list is a vector, so a reference to a record holds only until the list grows or
    // shrinks. Copy out what is needed later, as the tests do with the id and the name.
    spooner::Tracked* out = nullptr;
    onGame([&] { out = &spooner::track(e, spawned, frozen); });
    return *out;
  }
  game::Entity spawned() {
    const std::vector<spooner::Tracked>& list = spooner::tracked();
    // The newest record is last. An empty list gives a zero entity, which lets a test notice that
    // a first spawn failed; with older records present it would return one of those.
    return list.empty() ? game::Entity{} : list.back().entity;
  }
  void spawn(uint64_t key, const char* name) {
    // This call starts the job, and runJobs carries it through to the tracked entity or the
    // failure notice.
    onGame([&] { spooner::spawnModel(key, name); });
    runJobs();
  }
  // Finds the first row with exactly this label, or null, so check the pointer before using it. It
  // points into the page's own rows.
  const ui::Row* row(int32_t page, const std::string& label) {
    for (const ui::Row& r : ui::page(page).rows)
      if (r.label == label) return &r;
    return nullptr;
  }
};
}  // namespace

TEST_F(Entities, TrackingTwiceGivesTheFirstRecordAndIdsKeepGrowing) {
  const game::Entity a = make(entities::kObject, kProp, 100, -190, 30);
  const game::Entity b = make(entities::kObject, kProp, 102, -190, 30);
  spooner::Tracked& first = take(a, true, true);
  const int32_t id = first.id;
  // Both flags differ from the first call on purpose: the existing record must win, so spawned and
  // frozen stay true.
  spooner::Tracked& again = take(a, false, false);
  EXPECT_EQ(again.id, id);
  EXPECT_TRUE(again.spawned);
  EXPECT_TRUE(again.frozen);
  EXPECT_EQ(spooner::tracked().size(), 1u);
  EXPECT_TRUE(state(a).mission);
  EXPECT_TRUE(state(a).frozen);
  EXPECT_EQ(take(b).id, id + 1);
  // The entity is removed from the world directly, without the Spooner being told; prune then
  // drops its record. That leaves b and c, hence a size of 2 at the end, while c still gets id +
  // 2.
  entities::remove({b.a, b.b});
  onGame([] { spooner::prune(); });
  const game::Entity c = make(entities::kObject, kProp, 104, -190, 30);
  EXPECT_EQ(take(c).id, id + 2);  // never reused
  EXPECT_EQ(spooner::tracked().size(), 2u);
}

TEST_F(Entities, TheListPageCountsEveryRecordButShowsThreeHundred) {
  onGame([] {
    // 301 is one more than the page shows, so the count row and the number of listed rows have to
    // differ.
    for (int i = 0; i < 301; ++i) {
      const float at[3] = {100.0f + i, -150.0f, 30.0f};
      const world::Entity w = entities::create(entities::kObject, 0x3333, at, 0, 0);
      spooner::track({w.a, w.b}, true, false);
    }
  });
  const std::vector<std::string> rows = labels(spooner::pages().list);
  // Three rows come before the objects, the third being the count, so the first object is at index
  // 3.
  ASSERT_EQ(rows.size(), 3u + 300u);
  EXPECT_EQ(rows[2], "301 in the list");
  EXPECT_EQ(rows[3], "Ramp");
}

TEST_F(Entities, OpacityAtTwoFiftyFiveResetsAndBelowSets) {
  const game::Entity e = make(entities::kObject, kProp, 100, -190, 30);
  take(e);
  onGame([&] { spooner::select(e); });
  // 0 must count as a set value, not as "no opacity". Having 255 before 120 also checks that
  // setting works again after a reset.
  for (int opacity : {0, 255, 120}) {
    // Clears the recorded calls, so each pass counts only its own.
    worldfx::clear();
    spooner::values().opacity = opacity;
    onGame([] { spooner::applyOpacity(); });
    EXPECT_EQ(worldfx::count(kSetAlpha), opacity < 255 ? 1 : 0) << opacity;
    EXPECT_EQ(worldfx::count(kResetAlpha), opacity < 255 ? 0 : 1) << opacity;
    EXPECT_EQ(spooner::tracked()[0].opacity, opacity);
  }
}

TEST_F(Entities, ForgetTakenOverKeepsASpawnedSelectionAndDropsATakenOne) {
  for (bool selectSpawned : {true, false}) {
    // Both passes share one world and one list, so the records of the first must go before the
    // second expects a single one left.
    spooner::tracked().clear();
    const game::Entity mine = make(entities::kObject, kProp, 100, -190, 30);
    const game::Entity theirs = make(entities::kObject, kProp, 102, -190, 30);
    take(mine, true);
    take(theirs, false);
    onGame([&] { spooner::select(selectSpawned ? mine : theirs); });
    onGame([] { spooner::forgetTakenOver(); });
    ASSERT_EQ(spooner::tracked().size(), 1u);
    EXPECT_EQ(spooner::tracked()[0].entity, mine);
    // Dropping the selected entity's record must also clear the selection to a zero entity;
    // otherwise it would point at something no longer tracked.
    EXPECT_EQ(spooner::mode().selection, selectSpawned ? mine : game::Entity{}) << selectSpawned;
    EXPECT_FALSE(state(theirs).mission);  // handed back to the game
    EXPECT_TRUE(state(mine).mission);
  }
}

// A story vehicle is a mission entity before the Spooner takes it: it stays one.
TEST_F(Entities, ForgetTakenOverLeavesAMissionEntityOfTheGameOne) {
  const game::Entity story = make(entities::kVehicle, kCar, 100, -190, 30);
  // The flag is set before take, since tracking sets it too and the earlier value would be lost
  // after that.
  edit(story, [](entities::State& s) { s.mission = true; });
  take(story);
  // Cleared after take, so the count of 0 below covers forgetTakenOver alone.
  worldfx::clear();
  onGame([] { spooner::forgetTakenOver(); });
  EXPECT_TRUE(spooner::tracked().empty());
  EXPECT_TRUE(state(story).mission);
  EXPECT_EQ(worldfx::count(kSetMission), 0);
}

TEST_F(Entities, SpawnJobPutsEachKindOnTheGroundItsWay) {
  // The spawn point: 8 m in front of the player, 1 m lower.
  game::Vector3 point{};
  onGame([&] { point = spooner::spawnPoint(); });
  game::Vector3 ahead{};
  onGame([&] { ahead = game::offsetFromEntity(me(), 0, 8, 0); });
  EXPECT_NEAR(point.x, ahead.x, 1e-3);
  EXPECT_NEAR(point.z, ahead.z - 1, 1e-3);

  // Without grounding the underside lands on the point.
  spooner::settings().spawnOnGround = false;
  spawn(kCrate, "tg_prop_crate_a");
  game::Entity crate = spawned();
  ASSERT_FALSE(crate.zero());
  EXPECT_NEAR(state(crate).pos[2], point.z + 0.5f, 1e-3);  // the crate's box reaches 0.5 m down
  EXPECT_TRUE(state(crate).frozen);                        // Freeze When Placed
  EXPECT_TRUE(state(crate).mission);
  EXPECT_EQ(spooner::mode().selection, crate);
  entities::remove({crate.a, crate.b});  // each one alone over the ground

  spooner::settings().spawnOnGround = true;
  // An object: the game settles it.
  worldfx::clear();
  spawn(kCrate, "tg_prop_crate_a");
  crate = spawned();
  // The count shows that the game's own placement was used; the height alone couldn't tell. The
  // crate's origin ends 0.5 m over the ground because its box reaches that far down.
  EXPECT_EQ(worldfx::count(kObjectOnGround), 1);
  EXPECT_NEAR(state(crate).pos[2], plane(state(crate).pos[0], state(crate).pos[1]) + 0.5f, 1e-3);
  entities::remove({crate.a, crate.b});
  // A vehicle: 0.05 m over the probed ground, then the game puts it on its wheels.
  worldfx::clear();
  spawn(kCar, "car");
  const game::Entity v = spawned();
  const entities::State sv = state(v);
  // The height is read from the recorded call, not from the vehicle's state, because the game's
  // settling comes afterwards and may change it. Word 3 is the height, so at least four words are
  // needed.
  const std::vector<uint64_t> w = worldfx::lastWords(kCoordsNoOffset);
  ASSERT_GE(w.size(), 4u);
  EXPECT_NEAR(wordFloat(w[3]), plane(sv.pos[0], sv.pos[1]) + 0.5f + 0.05f, 0.01);  // its box: 0.5 m under the origin
  EXPECT_EQ(worldfx::count(kVehicleOnGround), 1);
  EXPECT_FALSE(sv.frozen);  // Freeze Vehicles & Peds When Placed is off
  entities::remove({v.a, v.b});
  // A ped: its underside on the ground.
  spawn(kPed, "ped");
  const entities::State sp = state(spawned());
  // The ped's origin is 1 m above its underside, so that is the height expected over the ground.
  EXPECT_NEAR(sp.pos[2], plane(sp.pos[0], sp.pos[1]) + 1.0f, 0.01);
}

TEST_F(Entities, SpawnJobRefusesUnknownModelsAndGivesUpAfterTwoCreates) {
  spawn(util::nameHash("no_such_model"), "no_such_model");
  EXPECT_TRUE(hasNotice("no_such_model isn't a model in this game build"));
  // The crate is a known model, so this failure comes from creating it and must give a different
  // notice from the one above.
  tasks::setMode(tasks::kObject, tasks::kEmpty);
  spawn(kCrate, "tg_prop_crate_a");
  EXPECT_TRUE(hasNotice("Couldn't create tg_prop_crate_a"));
  EXPECT_TRUE(spooner::tracked().empty());
  // Neither failed spawn is remembered, so there is nothing to repeat.
  onGame([] { spooner::spawnAgain(); });
  EXPECT_TRUE(hasNotice("Spawn something from Spooner > Spawn first"));
}

TEST_F(Entities, ACopyKeepsPoseFlagsAndOpacityAndIsNotGrounded) {
  const game::Entity e = make(entities::kObject, kCrate, 110, -190, 40, 30);
  // Pitch and roll are set on the entity itself, so the copy has to take its pose from the world.
  // The height of 40 must survive as well, which grounding would change.
  edit(e, [](entities::State& s) { s.pitch = 10, s.roll = -20; });
  spooner::Tracked& r = take(e, true, true);
  onGame([&] { spooner::select(e); });
  spooner::values().collision = false;
  spooner::values().visible = false;
  spooner::values().opacity = 90;
  // Each apply call acts on the selection, so select(e) has to come first. The copy is checked
  // twice, in the world and in its own record, since the two could differ.
  onGame([] {
    spooner::applyCollision();
    spooner::applyVisible();
    spooner::applyOpacity();
  });
  // A copy is made by a job too; once finished, it is the second record and the new selection.
  onGame([&] { spooner::duplicate(r); });
  runJobs();
  ASSERT_EQ(spooner::tracked().size(), 2u);
  const spooner::Tracked& copy = spooner::tracked()[1];
  const entities::State s = state(copy.entity);
  EXPECT_NEAR(s.pos[2], 40, 1e-3);
  EXPECT_NEAR(s.heading, 30, 0.01);
  EXPECT_NEAR(s.pitch, 10, 0.01);
  EXPECT_NEAR(s.roll, -20, 0.01);
  EXPECT_TRUE(s.frozen);
  EXPECT_FALSE(s.collision);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(copy.collision);
  EXPECT_FALSE(copy.visible);
  EXPECT_EQ(copy.opacity, 90);
  EXPECT_EQ(spooner::mode().selection, copy.entity);
}

TEST_F(Entities, DeletingSparesThePlayerAndTheCarTheySitIn) {
  const game::Entity mine = car();
  take(mine, true);
  onGame([&] { spooner::select(mine); });
  onGame([] { spooner::deleteSelected(); });
  EXPECT_TRUE(hasNotice("You're in it: get out first"));
  take(me());
  onGame([&] { spooner::select(me()); });
  onGame([] { spooner::deleteSelected(); });
  EXPECT_TRUE(hasNotice("That's you"));
  const game::Entity spawnedProp = make(entities::kObject, kProp, 100, -190, 30);
  const game::Entity mapProp = make(entities::kObject, kProp, 104, -190, 30);
  // Four records now: the car, the player, and one spawned and one taken-over prop. Delete All
  // Spawned removes just the spawned prop. The car is marked spawned as well but is spared and not
  // counted, so the notice says 1 and three records stay.
  take(spawnedProp, true);
  take(mapProp, false);
  onGame([] { spooner::deleteAllSpawned(); });
  EXPECT_TRUE(hasNotice("Deleted 1"));
  EXPECT_FALSE(entities::exists({spawnedProp.a, spawnedProp.b}));
  EXPECT_TRUE(entities::exists({mapProp.a, mapProp.b}));
  EXPECT_TRUE(entities::exists({mine.a, mine.b}));
  EXPECT_EQ(spooner::tracked().size(), 3u);
  // A taken-over prop is passed over by Delete All Spawned, yet it can still be deleted when
  // selected.
  onGame([&] { spooner::select(mapProp); });
  onGame([] { spooner::deleteSelected(); });
  EXPECT_TRUE(hasNotice("Deleted Ramp"));
  // The car is still tracked as spawned here, but a spared car doesn't count as something to
  // delete.
  onGame([] { spooner::deleteAllSpawned(); });
  EXPECT_TRUE(hasNotice("Nothing to delete"));
}

// Delete and Delete All Spawned take everyone out of a car before it goes,
// and leave a car another story character or a mission's ped sits in.
TEST_F(Entities, DeletingACarEmptiesItsSeatsAndSparesStoryAndMissionRiders) {
  const riders::Rider kinds[] = {riders::kGuard, riders::kStranger, riders::kLucia, riders::kMissionPed};
  for (bool all : {false, true})
    for (riders::Rider r : kinds) {
      SCOPED_TRACE(testing::Message() << (all ? "Delete All Spawned, " : "Delete, ") << riders::name(r));
      // Each of the eight pairings of delete call and rider gets a fresh world and an empty list,
      // matched by the TearDown at the end of the pass.
      SetUp();
      set("vehicle-riders", "1");
      const game::Entity v = make(entities::kVehicle, kCar, 100, -190, 30);
      // The name is copied as a string because deleting the car removes its record, and the notice
      // is compared after that.
      const std::string title = take(v, true).name;
      const game::Entity rider = riders::seat(r, v);
      // Notices from setting up must not satisfy the checks on what the delete call said.
      ui::clearNotices();
      onGame([&] {
        spooner::select(v);
        if (all)
          spooner::deleteAllSpawned();
        else
          spooner::deleteSelected();
      });
      const bool stays = riders::stays(r);
      EXPECT_EQ(entities::exists({v.a, v.b}), stays);
      EXPECT_TRUE(entities::exists({rider.a, rider.b})) << "the rider went with the car";
      // The rider exists either way; what differs is the seat. They are still in it if the car
      // stays and out of it if the car went.
      EXPECT_EQ(riders::seated(rider), stays);
      const std::string said = stays ? title + " stays: a story character or a mission's ped is in it"
                               : all ? std::string("Deleted 1")
                                     : "Deleted " + title;
      EXPECT_TRUE(hasNotice(said)) << testing::PrintToString(notices());
      if (stays && all) {
        // Delete All Spawned gives two notices when its one car is spared: why it stays, and that
        // nothing was left to delete.
        EXPECT_TRUE(hasNotice("Nothing to delete"));
      }
      EXPECT_EQ(spooner::tracked().size(), stays ? 1u : 0u);
      TearDown();
    }
  set("vehicle-riders", "0");
}

TEST_F(Entities, RotationUnitsWaitForAClearHeadingThenDecide) {
  // 0.1 is too small to tell degrees from radians, so the unit stays at 0, undecided.
  const game::Entity faint = make(entities::kObject, kProp, 100, -190, 30, 0.1f);
  take(faint);
  EXPECT_EQ(spooner::mode().rotationUnit, 0);
  const game::Entity turned = make(entities::kObject, kProp, 102, -190, 30, 250);
  take(turned);
  EXPECT_EQ(spooner::mode().rotationUnit, 1);
  EXPECT_EQ(logLines("spooner: entity rotations are degrees"), 1);
  game::Vector3 r{};
  onGame([&] { r = spooner::entityRotation(turned); });
  // Rotation runs from -180 to 180 while heading runs from 0 to 360, so 250 reads as 250 - 360 =
  // -110.
  EXPECT_NEAR(r.z, -110, 0.01);
  // The vector holds pitch, roll and heading in that order. A roll of 370 comes back as 370 - 360
  // = 10.
  onGame([&] { spooner::setEntityRotation(turned, game::makeVector3(5, 370, 200)); });
  EXPECT_NEAR(state(turned).pitch, 5, 0.01);
  EXPECT_NEAR(state(turned).roll, 10, 0.01);
  EXPECT_NEAR(state(turned).heading, 200, 0.01);
}

// The stand-in's headings are degrees. A heading no more than a half turn in
// radians reads the same in either unit and decides nothing; past it, or
// past a whole turn in radians, the rotation tells.
TEST_F(Entities, RotationUnitsAreDecidedOnlyByAHeadingThatTells) {
  struct Case {
    // The values sit on both sides of pi, about 3.14. A heading of 3.3 would read as about -2.98
    // if the unit were radians, but stays 3.3 in degrees, so it decides; 3.1 reads as 3.1 either
    // way. 6.3 is just past a whole turn, about 6.28.
    float heading;
    int unit;  // 0 undecided, 1 degrees
  } cases[] = {{0.1f, 0}, {0.5f, 0}, {3.0f, 0}, {3.1f, 0}, {3.3f, 1}, {5.0f, 1}, {6.3f, 1}, {90.0f, 1}, {250.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading);
    // A unit once decided is kept, so each heading needs a fresh start to be judged alone.
    SetUp();
    take(make(entities::kObject, kProp, 100, -190, 30, c.heading));
    EXPECT_EQ(spooner::mode().rotationUnit, c.unit);
    EXPECT_EQ(logLines("spooner: entity rotations are radians"), 0);
    TearDown();
  }
}

// Outside Spooner Mode a spawn learns the unit from the player; a player
// facing 2 degrees decides nothing, and the prop the spawn turned is never
// the one that decides.
TEST_F(Entities, ASpawnLearnsTheUnitFromThePlayerNeverFromWhatItTurned) {
  edit(me(), [](entities::State& s) { s.heading = 2.0f; });
  spawn(kCrate, "tg_prop_crate_a");
  const game::Entity crate = spawned();
  ASSERT_FALSE(crate.zero());
  EXPECT_NEAR(state(crate).heading, 2.0f, 0.01);
  // Asks for the crate's rotation directly: its heading came from the spawn, so reading it must
  // leave the unit undecided.
  onGame([&] { spooner::entityRotation(crate); });
  EXPECT_EQ(spooner::mode().rotationUnit, 0);
  // 120 is well past pi, so the next spawn can decide from the player. The log line must appear
  // once, although two spawns have run.
  edit(me(), [](entities::State& s) { s.heading = 120.0f; });
  spawn(kCrate, "tg_prop_crate_a");
  EXPECT_EQ(spooner::mode().rotationUnit, 1);
  EXPECT_NEAR(state(spawned()).heading, 120.0f, 0.01);
  EXPECT_EQ(logLines("spooner: entity rotations are degrees"), 1);
}

TEST_F(Entities, SelectedPageRowsMoveAndFlagTheSelection) {
  EXPECT_EQ(labels(spooner::pages().selected), std::vector<std::string>{"Nothing selected"});
  const game::Entity e = make(entities::kObject, kProp, 100, -190, 30, 90);
  take(e);
  onGame([&] { spooner::select(e); });
  const std::vector<std::string> rows = labels(spooner::pages().selected);
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(rows[0], "Object");
  EXPECT_EQ(rows[1], "X");
  const ui::Row* x = row(spooner::pages().selected, "X");
  ASSERT_TRUE(x);
  EXPECT_FLOAT_EQ(x->floatStep, 0.1f);
  // Selecting filled the values with the entity's position, so adding 0.3 to x gives 100.3.
  // Changing a value moves nothing until moveSelected applies it, and the frozen flag below works
  // the same way.
  spooner::values().x += 0.3f;
  onGame([] { spooner::moveSelected(); });
  EXPECT_NEAR(state(e).pos[0], 100.3f, 1e-3);
  spooner::values().frozen = true;
  onGame([] { spooner::applyFrozen(); });
  EXPECT_TRUE(state(e).frozen);
}
