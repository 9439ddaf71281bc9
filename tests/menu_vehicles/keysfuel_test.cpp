// No Key Needed's unlock queue and Infinite Fuel with the fuel gauge, over
// the stand-in's lock, immobilizer and fuel natives.
#include <cmath>

#include "core/clock.h"
#include "core/world.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "vehicles/fuel.h"
#include "vehicles/nokey.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;

struct KeysFuel : Fixture {};

worldvehicles::Vehicle state(const game::Entity& v) { return worldvehicles::state({v.a, v.b}); }

TEST_F(KeysFuel, ASpawnedVehicleIsUnlockedAtZeroOneAndFourSeconds) {
  vehicles::spawner().spawnInside = false;
  vehicles::queueSpawn(kCar, "Car", "", nullptr);
  runJobs();
  ASSERT_EQ(nokey::pending().size(), 1u);
  const game::Entity v = nokey::pending()[0].vehicle;
  EXPECT_EQ(v, vehicles::lastSpawned());
  // The tick takes an absolute time, so the steps below are offsets from the moment this entry was
  // queued.
  const double t0 = nokey::pending()[0].queuedAt;
  struct Step {
    double at;
    int calls;
  };
  // Calls add up: 1 at 0 s, 2 at 1 s, 3 at 4 s. The steps at 0.5 and 3.9 show that nothing is sent
  // early, and 9.0 that nothing follows the third call.
  for (const Step& s : {Step{0.0, 1}, Step{0.5, 1}, Step{1.0, 2}, Step{3.9, 2}, Step{4.0, 3}, Step{9.0, 3}}) {
    onGame([&] { nokey::tick(t0 + s.at); });
    EXPECT_EQ(state(v).lockCalls, s.calls) << s.at;
  }
  EXPECT_TRUE(nokey::pending().empty());
  EXPECT_EQ(state(v).lockState, 1);
  EXPECT_FALSE(state(v).immobilizerA);
  EXPECT_FALSE(state(v).immobilizerB);
  EXPECT_EQ(logLines("nokey: spawned vehicle unlocked (lock state 1, immobilizer cleared)"), 1);
}

TEST_F(KeysFuel, TheQueueHoldsOneEntryPerVehicleAndAtMost64) {
  const game::Entity a = makeVehicle(kCar, 10, 10);
  onGame([&] {
    nokey::queue(a);
    nokey::queue(a);
  });
  EXPECT_EQ(nokey::pending().size(), 1u);
  std::vector<game::Entity> made{a};
  // With the first vehicle this makes 65, one more than the queue holds.
  for (int i = 1; i < 65; ++i) made.push_back(makeVehicle(kCar, 10.0f + 6.0f * (float)i, 10));
  onGame([&] {
    for (size_t i = 1; i < made.size(); ++i) nokey::queue(made[i]);
  });
  ASSERT_EQ(nokey::pending().size(), nokey::kMostPending);
  // The oldest entry makes room for the newest: the first vehicle is dropped, so the queue runs
  // from made[1] to made[64].
  EXPECT_EQ(nokey::pending().front().vehicle, made[1]);
  EXPECT_EQ(nokey::pending().back().vehicle, made[64]);
  // A vehicle gone leaves the queue on the next step, uncalled.
  onGame([&] {
    // Deleting through a copy leaves made[1] with its handle, which the lock call check below
    // still needs.
    game::Entity gone = made[1];
    game::deleteEntity(gone);
    nokey::tick(0);
  });
  EXPECT_EQ(nokey::pending().size(), nokey::kMostPending - 1);
  EXPECT_EQ(state(made[1]).lockCalls, 0);
  // Off: nothing queued; the unlock itself still works.
  nokey::option() = false;
  const game::Entity b = makeVehicle(kCar, 10, 40);
  bool unlocked = false;
  onGame([&] {
    nokey::queue(b);
    unlocked = nokey::unlock(b);
  });
  EXPECT_EQ(nokey::pending().size(), nokey::kMostPending - 1);
  EXPECT_TRUE(unlocked);
  EXPECT_EQ(state(b).lockState, 1);
}

TEST_F(KeysFuel, GaugeTexts) {
  const game::Entity v = makeVehicle(kCar, 10, 10);
  struct Case {
    float capacity, level;
    const char* text;
  };
  // The share is rounded to the nearest whole percent, with a half going up: 1 of 3 gives 33%, 1
  // of 8 is 12.5 and gives 13%. A level over the capacity stops at 100%, while a negative level or
  // a zero capacity gives a question mark.
  for (const Case& c : {Case{60, 45, "75%"}, Case{60, -1, "?"}, Case{0, 10, "?"}, Case{50, 60, "100%"},
                        Case{3, 1, "33%"}, Case{8, 1, "13%"},
                        // Absurd readings: clamped before the conversion to a whole number.
                        Case{1, 3e9f, "100%"}, Case{1e-30f, 1e10f, "100%"}, Case{60, INFINITY, "100%"},
                        Case{INFINITY, INFINITY, "?"}, Case{60, NAN, "?"}}) {
    worldvehicles::Vehicle s = state(v);
    s.fuelCapacity = c.capacity, s.fuelLevel = c.level;
    worldvehicles::setState({v.a, v.b}, s);
    std::string text;
    onGame([&] { text = fuel::gaugeText(v); });
    EXPECT_EQ(text, c.text) << c.capacity << " " << c.level;
  }
  // Starts non-empty so that the empty result must come from the call. No vehicle gives no text at
  // all, unlike the question mark for a bad reading.
  std::string none = "x";
  onGame([&] { none = fuel::gaugeText(game::Entity{}); });
  EXPECT_EQ(none, "");
  bool refilled = false;
  onGame([&] { refilled = fuel::refill(v); });
  EXPECT_TRUE(refilled);
  EXPECT_EQ(state(v).refuels, 1);
}

TEST_F(KeysFuel, InfiniteFuelFollowsTheVehicleWithinHalfASecond) {
  const game::Entity a = car();
  ASSERT_FALSE(a.zero());
  fuel::option() = true;
  const double t = 100.0;
  onGame([&] { fuel::tick(t); });
  EXPECT_EQ(state(a).infiniteFuel, 1.0f);
  EXPECT_EQ(fuel::infiniteVehicle(), a);
  const game::Entity b = makeVehicle(kCar, where(a).x + 8, where(a).y);
  world::change("driver", 0);
  world::change("vehicle", 0);
  seat(me(), b);
  // Only 0.25 s after the last check, so the change of vehicle isn't noticed.
  onGame([&] { fuel::tick(t + 0.25); });  // not yet
  EXPECT_EQ(state(b).infiniteCalls, 0);
  onGame([&] { fuel::tick(t + 0.5); });
  EXPECT_EQ(state(a).infiniteFuel, 0.0f);
  EXPECT_EQ(state(b).infiniteFuel, 1.0f);
  // One line for each vehicle, a and then b.
  EXPECT_EQ(logLines("fuel: infinite fuel on the vehicle you're in"), 2);
  // Renewed every 5 s on the same vehicle, without a new log line.
  onGame([&] { fuel::tick(t + 3.0); });
  EXPECT_EQ(state(b).infiniteCalls, 1);
  // Five seconds after b was first set at t + 0.5; the tick at t + 3.0 was too early to renew it.
  onGame([&] { fuel::tick(t + 5.5); });
  EXPECT_EQ(state(b).infiniteCalls, 2);
  EXPECT_EQ(logLines("fuel: infinite fuel on the vehicle you're in"), 2);
  // Off: taken back from the vehicle at the next check.
  fuel::option() = false;
  onGame([&] { fuel::tick(t + 6.0); });
  EXPECT_EQ(state(b).infiniteFuel, 0.0f);
  EXPECT_TRUE(fuel::infiniteVehicle().zero());
  onGame([&] { fuel::tick(t + 7.0); });
  // Two calls that set it and one that took it back; with the option off, later ticks leave the
  // vehicle alone.
  EXPECT_EQ(state(b).infiniteCalls, 3);
}

}  // namespace
