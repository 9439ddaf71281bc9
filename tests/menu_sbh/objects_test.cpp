// Objects placed from Spawn by Hash: the distance by the model's size, the
// ground, heading, freeze and mission; the retry; deleting, with a refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/world.h"
#include "sbh_fixture.h"
#include "spawner/spawnbyhash.h"
#include "testgame/entities.h"
#include "testgame/tasks.h"
#include "testgame/world.h"
#include "world_settings.h"

using namespace sbhfx;

namespace {
struct Objects : Fixture {};
constexpr uint64_t kDimensions = 0x2FAB58182347222Aull, kHeading = 0xBA3B9AE430D463F9ull,
                   kMission = 0xF7D1A79123E63D77ull, kPlace = 0x11DF055CA757AF15ull;

game::Entity spawnOne(const char* name) {
  const size_t before = spawnByHash::spawnedObjects().size();
  onGame([name] { spawnByHash::spawnObject(util::nameHash(name), name); });
  runJobs();
  if (spawnByHash::spawnedObjects().size() <= before) return {};
  return spawnByHash::spawnedObjects().back();
}
float distanceTo(const game::Entity& e) {
  const Pos a = where(me()), b = where(e);
  return std::hypot(b.x - a.x, b.y - a.y);
}

TEST_F(Objects, TheDistanceFollowsTheModelsSize) {
  struct Case {
    const char* name;
    float distance;
  } cases[] = {
      {"tg_prop_flat_a", 2.5f}, {"tg_prop_nan_a", 2.5f}, {"tg_prop_unit_a", 2.5f},
      {"tg_prop_wide_a", 30.0f}, {"tg_prop_huge_a", 2.5f}, {"tg_prop_crate_a", 2.0f},
  };
  for (const Case& c : cases) {
    const game::Entity e = spawnOne(c.name);
    ASSERT_FALSE(e.zero()) << c.name;
    EXPECT_NEAR(distanceTo(e), c.distance, 0.01f) << c.name;
    EXPECT_TRUE(hasNotice(std::string(c.name) + " spawned")) << c.name;
  }
  // A build without the dimensions native: 2.5, and the native is not called.
  worldfx::drop(kDimensions);
  game::forgetNativePresence();
  const game::Entity e = spawnOne("tg_prop_wide_a");
  worldfx::restore(kDimensions);
  game::forgetNativePresence();
  EXPECT_NEAR(distanceTo(e), 2.5f, 0.01f);
  EXPECT_EQ(worldfx::count(kDimensions), 6);
}

TEST_F(Objects, HeadingMissionFreezeAndGround) {
  place(me(), 100.0f, -200.0f, 29.0f, 30.0f);
  game::Entity e = spawnOne("tg_prop_cone_a");
  ASSERT_FALSE(e.zero());
  const std::vector<uint64_t> h = worldfx::lastWords(kHeading);
  ASSERT_GE(h.size(), 3u);
  float heading;
  const uint32_t bits = (uint32_t)h[2];
  memcpy(&heading, &bits, 4);
  EXPECT_NEAR(heading, 210.0f, 0.001f);
  EXPECT_EQ(worldfx::lastWords(kMission)[2] & 0xFF, 1u);
  EXPECT_EQ(worldfx::count(kPlace), 1);
  EXPECT_TRUE(frozen(e));

  spawnByHash::freezeObjects() = false;
  e = spawnOne("tg_prop_cone_a");
  EXPECT_FALSE(frozen(e));

  // Ground a step above the spot is taken (the game's settling only looks
  // below the object) ...
  spawnByHash::freezeObjects() = true;
  place(me(), 100.0f, -200.0f, 28.3f, 0.0f);
  e = spawnOne("tg_prop_cone_a");  // 1.7 ahead: its extent 0.2 and 1.5
  EXPECT_NEAR(where(e).y, -198.3f, 0.01f);
  EXPECT_NEAR(where(e).z, 29.0f + 0.02f * 1.7f, 0.01f);
  // ... so is ground 4 m above it (up a slope), not ground 7 m above it:
  // made at the player's height ...
  place(me(), 100.0f, -200.0f, 25.0f, 0.0f);
  e = spawnOne("tg_prop_cone_a");
  EXPECT_NEAR(where(e).z, 29.0f + 0.02f * 1.7f, 0.01f);
  place(me(), 100.0f, -200.0f, 22.0f, 0.0f);
  e = spawnOne("tg_prop_cone_a");
  EXPECT_NEAR(where(e).z, 22.0f, 0.01f);
  // ... and under a roof it lands on the street under the spot, never on the
  // roof 12 m above it.
  place(me(), 505.0f, -200.0f, 33.05f + 1.0f, 0.0f);
  e = spawnOne("tg_prop_cone_a");
  EXPECT_NEAR(where(e).z, 33.05f + 0.02f * 1.7f, 0.01f);
}

// Facing up a hill (15 cm a metre), the object lands on the slope however far
// ahead its size puts it; under a roof a few metres over the player it never
// lands on the roof.
TEST_F(Objects, UpAHillOnTheSlopeAndNeverOnARoofOverThePlayer) {
  worldfx::setting("hill", "1");
  auto hill = [](float x) { return 29.0f + 0.01f * (x - 100.0f) + 0.15f * (95.0f - x); };  // y -200
  struct Case {
    const char* name;
    float ahead;
  } cases[] = {{"tg_prop_cone_a", 1.7f}, {"tg_prop_crate_a", 2.0f}, {"tg_prop_unit_a", 2.5f}, {"tg_prop_wide_a", 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(me(), 95.0f, -200.0f, hill(95.0f) + 1.0f, 90.0f);  // at the foot, facing west (-x)
    const game::Entity e = spawnOne(c.name);
    ASSERT_FALSE(e.zero());
    const float x = 95.0f - c.ahead;
    EXPECT_NEAR(where(e).x, x, 0.01f);
    float lo[3] = {0, 0, 0};
    if (std::string(c.name) == "tg_prop_crate_a") lo[2] = -0.5f;
    EXPECT_NEAR(where(e).z, hill(x) - lo[2], 0.01f) << "the slope is at " << hill(x);
  }
  // 3 m under the shop's roof (over the street 12 m below): not on the roof.
  const float roof = 29.0f + 0.01f * 405.0f + 12.0f;  // x 505, y -200
  place(me(), 505.0f, -200.0f, roof - 3.0f, 0.0f);
  const game::Entity e = spawnOne("tg_prop_cone_a");
  ASSERT_FALSE(e.zero());
  EXPECT_LT(where(e).z, roof - 2.0f);
}

// From a seat (driver or passenger, a car or a truck) the object goes ahead
// of the vehicle's front, clear of it, and faces the vehicle.
TEST_F(Objects, FromASeatAheadOfTheVehiclesFront) {
  struct Case {
    const char* what;
    uint64_t model;
    float front, seatForward;  // the model's front from its origin; where the seat is
    int seat;
  } cases[] = {
      {"a car's driver", 0x2222, 2.5f, 0.3f, -1},
      {"a car's passenger", 0x2222, 2.5f, 0.3f, 0},
      {"a truck's driver", 0x2224, 5.0f, 3.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const float ground = 29.0f;  // at (100, -200)
    const float at[3] = {100.0f, -200.0f, ground + 1.0f};
    const world::Entity v = entities::create(entities::kVehicle, c.model, at, 90.0f, 1.0f);
    entities::with(v, [&](entities::State& s) { s.seats[c.seat + 1] = world::player(); });
    // The ped sits in the seat, facing the way the vehicle does (-x).
    place(me(), 100.0f - c.seatForward, -200.0f + (c.seat < 0 ? -0.5f : 0.5f), ground + 1.0f, 90.0f);
    const game::Entity e = spawnOne("tg_prop_cone_a");
    ASSERT_FALSE(e.zero());
    const Pos p = where(e);
    const float ahead = 100.0f - p.x;  // along the vehicle's forward
    EXPECT_GT(ahead, c.front + 0.2f + 0.5f) << "x " << p.x;
    EXPECT_NEAR(p.y, -200.0f, 0.01f);
    EXPECT_NEAR(p.z, ground - 0.01f * ahead, 0.01f);
    float heading = 0;
    entities::with({e.a, e.b}, [&](entities::State& s) { heading = s.heading; });
    EXPECT_NEAR(std::fmod(heading + 360.0f, 360.0f), 270.0f, 0.01f);
    TearDown();
  }
}

TEST_F(Objects, AFailedCreateIsTriedOnceMore) {
  tasks::refuseNext(tasks::kObject, 2);
  const game::Entity e = spawnOne("tg_prop_cone_a");
  EXPECT_FALSE(e.zero());
  const std::string line = "spawn by hash: object " + spawnByHash::hashText(util::nameHash("tg_prop_cone_a"), true) +
                           ": first attempt failed, retrying once";
  EXPECT_EQ(logLines(line), 1);
  tasks::refuseNext(tasks::kObject, 4);
  EXPECT_TRUE(spawnOne("tg_prop_cone_a").zero());
  EXPECT_TRUE(hasNotice("Couldn't spawn tg_prop_cone_a (Torvalen.log)"));
  tasks::refuseNext(tasks::kObject, 0);
}

TEST_F(Objects, AModelThatNeverLoadsIsNotPlaced) {
  EXPECT_TRUE(spawnOne("tg_prop_never_a").zero());
  EXPECT_TRUE(hasNotice("tg_prop_never_a didn't load (the game has the key, but not as something it can place)"));
  EXPECT_TRUE(spawnByHash::spawnedObjects().empty());
}

TEST_F(Objects, DeletingSkipsTheGoneAndCountsTheDeleted) {
  const game::Entity a = spawnOne("tg_prop_cone_a"), b = spawnOne("tg_prop_chair_a"), c = spawnOne("tg_prop_box_b");
  ASSERT_EQ(spawnByHash::spawnedObjects().size(), 3u);
  typeIn(spawnByHash::hashText(util::nameHash("tg_prop_cone_a"), true), 0);
  EXPECT_EQ(valueOf(0, "Delete All Objects"), "3");
  onGame([c] {
    game::Entity gone = c;
    game::deleteEntity(gone);
  });
  EXPECT_EQ(valueOf(0, "Delete All Objects"), "2");
  press(0, "Delete Last Object");
  runJobs();
  EXPECT_TRUE(hasNotice("Deleted 1 object"));
  EXPECT_FALSE(exists(b));
  EXPECT_TRUE(exists(a));
  ui::clearNotices();
  press(0, "Delete All Objects");
  runJobs();
  EXPECT_TRUE(hasNotice("Deleted 1 object"));
  ui::clearNotices();
  press(0, "Delete All Objects");
  runJobs();
  EXPECT_TRUE(hasNotice("No spawned objects to delete"));
  EXPECT_TRUE(spawnByHash::spawnedObjects().empty());

  spawnOne("tg_prop_cone_a"), spawnOne("tg_prop_chair_a");
  ui::clearNotices();
  press(0, "Delete All Objects");
  runJobs();
  EXPECT_TRUE(hasNotice("Deleted 2 objects"));
  // Rows only for an object or a list.
  typeIn("", 0);
  EXPECT_EQ(rowOf(built(0), "Freeze Objects"), nullptr);
}

TEST_F(Objects, AnObjectTheGameKeepsStaysListedAndTheOthersGo) {
  // Oldest first: a, the stuck one, b.
  const game::Entity a = spawnOne("tg_prop_cone_a");
  const game::Entity stuck = spawnOne("tg_prop_stuck_a");
  const game::Entity b = spawnOne("tg_prop_chair_a");
  ASSERT_FALSE(stuck.zero());
  ASSERT_EQ(spawnByHash::spawnedObjects().size(), 3u);
  // All goes on past the refused one to the older one; only real deletions count.
  onGame([] { spawnByHash::deleteObjects(true); });
  EXPECT_TRUE(hasNotice("Deleted 2 objects"));
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));
  EXPECT_EQ(logLines("refused deletion"), 1);
  ASSERT_EQ(spawnByHash::spawnedObjects().size(), 1u);
  EXPECT_EQ(spawnByHash::spawnedObjects().back(), stuck);
  // A later press tries it again and says it could not.
  ui::clearNotices();
  onGame([] { spawnByHash::deleteObjects(true); });
  EXPECT_TRUE(hasNotice("Couldn't delete the object (Torvalen.log)"));
  EXPECT_EQ(logLines("refused deletion"), 2);
  EXPECT_EQ(spawnByHash::spawnedObjects().size(), 1u);

  // Last, with the refused one newest: the next older one goes, the refused one stays listed.
  const game::Entity c = spawnOne("tg_prop_box_b");
  const game::Entity stuck2 = spawnOne("tg_prop_stuck_a");
  ASSERT_EQ(spawnByHash::spawnedObjects().size(), 3u);
  ui::clearNotices();
  onGame([] { spawnByHash::deleteObjects(false); });
  EXPECT_TRUE(hasNotice("Deleted 1 object"));
  EXPECT_FALSE(exists(c));
  EXPECT_TRUE(exists(stuck2));
  const std::vector<game::Entity> left{stuck, stuck2};
  EXPECT_EQ(spawnByHash::spawnedObjects(), left);
}
}  // namespace
