// Deleting a spawned vehicle with the player inside, and one the game keeps
// refusing to delete.
#include <cmath>

#include "core/world.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;

struct VehiclesDelete : Fixture {};

TEST_F(VehiclesDelete, ThePlayerInsideIsMovedLeftThenTheCarGoes) {
  vehicles::queueSpawn(kCar, "Car", "", nullptr);
  runJobs();
  game::Entity v;
  game::Vector3 left{};
  onGame([&] {
    v = game::playerVehicle();
    left = game::offsetFromEntity(v, -2.5f, 0, 0);
  });
  ASSERT_FALSE(v.zero());
  ASSERT_EQ(v, vehicles::lastSpawned());
  onGame([&] { vehicles::deleteVehicle(v, "Car"); });
  runJobs();
  EXPECT_FALSE(exists(v));
  const Pos at = where(me());
  EXPECT_NEAR(at.x, left.x, 0.01f);
  EXPECT_NEAR(at.y, left.y, 0.01f);
  EXPECT_TRUE(hasNotice("Deleted Car"));
  EXPECT_TRUE(vehicles::spawned().empty());
}

TEST_F(VehiclesDelete, RefusalsAreRetriedTenTimes) {
  vehicles::spawner().spawnInside = false;
  vehicles::queueSpawn(kCar, "Car", "", nullptr);
  runJobs();
  const game::Entity v = vehicles::lastSpawned();
  ASSERT_TRUE(exists(v));
  // Each try asks twice (the vehicle's delete, then the entity's).
  set("vehicle-delete-refuse", "20");
  onGame([&] { vehicles::deleteVehicle(v, "Car"); });
  runJobs();
  EXPECT_TRUE(exists(v));
  EXPECT_TRUE(hasNotice("Couldn't delete Car"));
  EXPECT_EQ(logLines("vehicles: Car still exists after 10 tries (0 seat(s) taken, you not in it)"), 1);
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  // Three refusals: the second try takes it.
  set("vehicle-delete-refuse", "3");
  onGame([&] { vehicles::deleteVehicle(v, "Car"); });
  runJobs();
  EXPECT_FALSE(exists(v));
  EXPECT_EQ(logLines("vehicles: Car deleted on try 2"), 1);
  EXPECT_TRUE(vehicles::spawned().empty());
}

}  // namespace
