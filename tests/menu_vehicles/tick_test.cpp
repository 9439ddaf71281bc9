// The held options of the vehicles' step, and Vehicle Jump with its watch.
#include <cmath>
#include <functional>
#include <string>

#include "core/world.h"
#include "testgame/entities.h"
#include "testgame/world_vehicles.h"
#include "vehicles/options.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vehicles.h"
#include "vehicles/vjump.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCheatPower = 0xAD41E5E73182066Bull;
constexpr uint64_t kGameTimer = 0x582C0998B0981713ull;

struct VehiclesTick : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    set("vehicle-dt", "0.05");  // one frame of the fixture's clock
  }
};

// The world's car with the player driving, standing on the ground.
game::Entity groundedCar() {
  const game::Entity v = car();
  const Pos at = where(v);
  place(v, at.x, at.y, worldvehicles::restZ(0x2222, at.x, at.y));
  return v;
}

TEST_F(VehiclesTick, StockOptionsCallNothing) {
  car();
  worldfx::clear();
  onGame([] { vehicles::tick(now()); });
  EXPECT_EQ(worldfx::count(kCheatPower), 0);
  EXPECT_EQ(worldfx::count(0xACCB24C8CE258313ull), 0);
  EXPECT_EQ(worldfx::count(0x8B353295CA526C73ull), 0);
  vehicles::options().enginePower = 3;
  onGame([] { vehicles::tick(now()); });
  ASSERT_EQ(worldfx::count(kCheatPower), 1);
  EXPECT_EQ(worldfx::lastWords(kCheatPower)[2], worldfx::floatWord(3.0f));
}

TEST_F(VehiclesTick, GripPushesWithTheSquareOfTheSpeedUpTo20) {
  const game::Entity v = groundedCar();
  set("vehicle-dt", "0.01");
  vehicles::options().grip = 3.0f;
  struct Case {
    const char* speed;
    float share;  // (speed / 20)^2, at most 1
  } cases[] = {{"10", 0.25f}, {"30", 1.0f}, {"20", 1.0f}, {"0.5", 0.0f}};
  for (const Case& c : cases) {
    set("vehicle-speed", c.speed);
    vehicles::options().grip = 1.0f;
    onGame([&] { vehicles::gripTick(v); });  // off: the clock forgotten
    vehicles::options().grip = 3.0f;
    int32_t t0 = 0, t1 = 0;
    onGame([&] {
      t0 = game::readInt((game::begin(kGameTimer), game::call()));
      vehicles::gripTick(v);  // the first frame only starts the clock
    });
    const worldvehicles::Vehicle before = worldvehicles::state({v.a, v.b});
    onGame([&] {
      t1 = game::readInt((game::begin(kGameTimer), game::call()));
      vehicles::gripTick(v);
    });
    const worldvehicles::Vehicle after = worldvehicles::state({v.a, v.b});
    const float dt = (float)(t1 - t0) / 1000.0f;
    ASSERT_GT(t1, t0);
    ASSERT_LE(t1 - t0, 250);
    const float want = -(3.0f - 1.0f) * 9.81f * c.share * std::fmin(dt, 0.1f);
    EXPECT_NEAR(after.pushZ - before.pushZ, want, 1e-3) << c.speed;
  }
}

TEST_F(VehiclesTick, AutoRepairAndTopSpeed) {
  const game::Entity v = groundedCar();
  vehicles::options().autoRepair = true;
  double t = now();
  auto half = [&] { onGame([&] { vehicles::tick(t += 0.6); }); };
  set("vehicle-health", "990");
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).fixes, 0);  // standing still at 990
  set("vehicle-speed", "5");
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).fixes, 1);
  EXPECT_FLOAT_EQ(worldvehicles::state({v.a, v.b}).engine, 1000.0f);
  EXPECT_FLOAT_EQ(worldvehicles::state({v.a, v.b}).dirt, 0.0f);
  set("vehicle-speed", "0");
  set("vehicle-tyre-burst", "5");
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).fixes, 2);  // a burst tyre even standing
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).fixes, 2);

  vehicles::options().topSpeedBoost = 20;
  half();
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).topSpeedCalls, 1);
  EXPECT_FLOAT_EQ(worldvehicles::state({v.a, v.b}).topSpeed, 20.0f);
}

// Engine Power and Top Speed Boost hold on the car the player drives only: a
// car they ride in is the game's, until they take its wheel; when they move
// over, it is put back as any car the options leave.
TEST_F(VehiclesTick, EnginePowerAndTopSpeedAreTheDriversOnly) {
  const game::Entity v = makeVehicle(0x2222, 95, -200);
  const float at[3] = {95, -198, 0};
  const world::Entity driver = entities::create(entities::kPed, 0x1111, at, 0, 1.0f);
  seat({driver.a, driver.b}, v, -1);
  seat(me(), v, 0);
  vehicles::options().enginePower = 4;
  vehicles::options().topSpeedBoost = 20;
  vehicles::options().indestructible = true;
  double t = now();
  const auto half = [&] { onGame([&] { vehicles::tick(t += 0.6); }); };
  half();
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).power, 1.0f) << "a passenger's car keeps its power";
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).topSpeedCalls, 0);
  bool invincible = false;
  entities::with({v.a, v.b}, [&](entities::State& e) { invincible = e.invincible; });
  EXPECT_TRUE(invincible) << "Indestructible is your vehicle's, driver or not";
  worldfx::clear();
  onGame([] {
    vehicles::options().topSpeedBoost = 30;
    vehicles::topSpeedChanged();
  });
  EXPECT_EQ(worldfx::count(0x8B353295CA526C73ull), 0) << "a change as a passenger leaves the car alone";
  onGame([] {
    vehicles::options().enginePower = 0;
    vehicles::enginePowerChanged();
  });
  EXPECT_EQ(worldfx::count(kCheatPower), 0) << "nothing of the options to put back";

  // At the wheel: the options hold.
  vehicles::options().enginePower = 4;
  seat({0, 0}, v, 0);
  seat(me(), v, -1);
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).power, 5.0f);
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).topSpeed, 30.0f);
  // Over to the passenger seat: left as it is, put back when the row goes off.
  seat({driver.a, driver.b}, v, -1);
  seat(me(), v, 0);
  worldfx::clear();
  half();
  EXPECT_EQ(worldfx::count(kCheatPower), 0);
  onGame([] {
    vehicles::options().enginePower = 0;
    vehicles::enginePowerChanged();
    vehicles::options().topSpeedBoost = 0;
    vehicles::topSpeedChanged();
  });
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).power, 1.0f);
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).topSpeed, 0.0f);
}

// A Top Speed Boost changed on foot reaches the car the player gets back into.
TEST_F(VehiclesTick, TopSpeedChangedOnFootReachesTheCarTheyGetBackInto) {
  const game::Entity v = groundedCar();
  vehicles::options().topSpeedBoost = 20;
  double t = now();
  const auto half = [&] { onGame([&] { vehicles::tick(t += 0.6); }); };
  half();
  ASSERT_EQ(worldvehicles::state({v.a, v.b}).topSpeed, 20.0f);
  seat({0, 0}, v, -1);
  onGame([] {
    vehicles::options().topSpeedBoost = 40;
    vehicles::topSpeedChanged();
  });
  seat(me(), v, -1);
  half();
  EXPECT_EQ(worldvehicles::state({v.a, v.b}).topSpeed, 40.0f);
}

// Every car the held options were written to is put back, the ones the
// player left as well as the current one: at Turn Everything Off (and so at
// Unload), in the undo chain of a reload with nothing restored next time, and
// by the rows switched off.
TEST_F(VehiclesTick, CarsTheOptionsTouchedArePutBack) {
  struct Case {
    const char* when;
    std::function<void()> putBack;
    bool indestructibleAfter;  // the option itself: on only where the next copy holds it again
  } cases[] = {
      {"Turn Everything Off", vehicles::turnOff, false},
      {"a reload", [] { vehicles::giveBackCars(); }, true},
      {"the rows off",
       [] {
         vehicles::options().enginePower = 0;
         vehicles::enginePowerChanged();
         vehicles::options().indestructible = false;
         vehicles::indestructibleChanged();
         vehicles::options().topSpeedBoost = 0;
         vehicles::topSpeedChanged();
       },
       false},
  };
  struct Held {
    float power, topSpeed;
    bool invincible, damageable, tyresBurst;
  };
  const auto held = [](const game::Entity& v) {
    const worldvehicles::Vehicle s = worldvehicles::state({v.a, v.b});
    bool invincible = false;
    entities::with({v.a, v.b}, [&](entities::State& e) { invincible = e.invincible; });
    return Held{s.power, s.topSpeed, invincible, s.visiblyDamageable, s.tyresCanBurst};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    SetUp();
    vehicles::options().enginePower = 4;
    vehicles::options().indestructible = true;
    vehicles::options().topSpeedBoost = 20;
    double t = now();
    const auto half = [&] { onGame([&] { vehicles::tick(t += 0.6); }); };
    const game::Entity left = car();
    half();
    // Out of the world's car and into another one: the first is left behind.
    world::change("driver", 0);
    const game::Entity current = makeVehicle(0x2222, 95, -200);
    seat(me(), current);
    half();
    // A third car the options reached, gone before the put-back.
    const game::Entity gone = makeVehicle(0x2222, 120, -200);
    seat(me(), gone);
    half();
    entities::remove({gone.a, gone.b});
    seat(me(), current);
    for (const game::Entity& v : {left, current}) {
      const Held h = held(v);
      ASSERT_EQ(h.power, 5.0f);
      ASSERT_EQ(h.topSpeed, 20.0f);
      ASSERT_TRUE(h.invincible && !h.damageable && !h.tyresBurst);
    }
    onGame(c.putBack);
    for (const game::Entity& v : {left, current}) {
      SCOPED_TRACE(v == left ? "the car left behind" : "the current car");
      const Held h = held(v);
      EXPECT_EQ(h.power, 1.0f);
      EXPECT_FALSE(h.invincible);
      EXPECT_TRUE(h.damageable);
      EXPECT_TRUE(h.tyresBurst);
      EXPECT_EQ(h.topSpeed, 0.0f);
    }
    EXPECT_EQ(vehicles::options().indestructible, c.indestructibleAfter);
    // Put back once: what was undone is not written again.
    worldfx::clear();
    onGame([] { vehicles::giveBackCars(); });
    EXPECT_EQ(worldfx::count(kCheatPower), 0);
    EXPECT_EQ(worldfx::count(0x3BD903475A3C78C9ull), 0);
    EXPECT_EQ(worldfx::count(0x8B353295CA526C73ull), 0);
  }
}

// Runs the watch until it ends (bounded).
void watch() {
  for (int i = 0; i < 200 && vjump::state().active; ++i) onGame([] { vjump::tick(now()); });
}

TEST_F(VehiclesTick, JumpRisesAboutTheAskedHeight) {
  groundedCar();
  int r = -1;
  std::string message;
  onGame([&] { r = vjump::start(now(), &message); });
  ASSERT_EQ(r, 0) << message;
  EXPECT_NEAR(vjump::state().kick, 7.67f, 0.01f);
  onGame([&] { r = vjump::start(now(), &message); });
  EXPECT_EQ(r, 1);  // within a second: silent
  watch();
  const std::string line = logLine("vjump: 3.0 m asked, rose ");
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("(kick 7.67 m/s"), std::string::npos) << line;
  EXPECT_NE(line.find("; at the top)"), std::string::npos) << line;
  float rose = 0;
  sscanf(line.c_str() + line.find("rose "), "rose %f", &rose);
  EXPECT_GT(rose, 2.5f) << line;
  EXPECT_LT(rose, 3.5f) << line;
}

TEST_F(VehiclesTick, JumpRefusals) {
  struct Case {
    const char* what;
    const char* message;
  } cases[] = {
      {"on foot", "Vehicle Jump: get in a vehicle first"},
      {"passenger", "Vehicle Jump: only the driver can jump it"},
      {"boat", "Vehicle Jump: not on boats, aircraft or trailers"},
      {"water", "Vehicle Jump: not in water"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string what = c.what;
    if (what == "passenger") {
      seat(me(), makeVehicle(0x2222, 95, -200), 0);
    } else if (what == "boat") {
      seat(me(), makeVehicle(nameKey("tg_dinghy"), 95, -200));
    } else if (what == "water") {
      groundedCar();
      set("vehicle-water", "1");
    }
    int r = -1;
    std::string message;
    onGame([&] { r = vjump::start(now(), &message); });
    EXPECT_EQ(r, 3) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

TEST_F(VehiclesTick, HeavyVehicleAndLeavingMidAir) {
  const game::Entity heavy = makeVehicle(worldvehicles::kHeavyModel, 95, -200);
  seat(me(), heavy);
  int r = -1;
  onGame([&] { r = vjump::start(now(), nullptr); });
  ASSERT_EQ(r, 0);
  watch();
  EXPECT_EQ(logLines("added after it; it didn't leave the ground)"), 1);
  EXPECT_EQ(logLines("0.00 m/s added after it"), 1);  // no top-up

  SetUp();
  const game::Entity v = groundedCar();
  onGame([&] { r = vjump::start(now(), nullptr); });
  ASSERT_EQ(r, 0);
  for (int i = 0; i < 3; ++i) onGame([] { vjump::tick(now()); });
  seat({}, v);  // out of the driver's seat
  world::change("driver", 0);
  watch();
  EXPECT_EQ(logLines("; you left the vehicle)"), 1);
}
}  // namespace
