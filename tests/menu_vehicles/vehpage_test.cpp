// The Vehicle page's actions and Brake Power on the stand-in's vehicles: the
// on-foot answers, Max Performance and the rows it moves, the on-change
// handlers, tyres, flipping, and the brake step with the cases it leaves alone.
#include <cmath>
#include <functional>
#include <ostream>

#include "app/alloff.h"
#include "app/app.h"
#include "core/files.h"
#include "core/notices.h"
#include "core/world.h"
#include "services/remember.h"
#include "services/settings.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_driving.h"
#include "testgame/world_vehicles.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "vehicles/autodrive.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/options.h"
#include "vehicles/speedometer.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vehicles.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;
constexpr uint64_t kBoat = 0x2223;  // the stand-in's boat model
constexpr uint64_t kGameTimer = 0x582C0998B0981713ull;

worldvehicles::Vehicle state(const game::Entity& v) { return worldvehicles::state({v.a, v.b}); }
void setVelocity(const game::Entity& v, float x, float y, float z) {
  worldvehicles::Vehicle s = state(v);
  s.vel[0] = x, s.vel[1] = y, s.vel[2] = z;
  worldvehicles::setState({v.a, v.b}, s);
}

// The player's car resting on the ground (the world's car stands a little above it).
game::Entity restingCar() {
  const game::Entity v = car();
  const Pos p = where(v);
  place(v, p.x, p.y, worldvehicles::restZ(kCar, p.x, p.y));
  return v;
}

int32_t pageById(const char* id) {
  for (int32_t i = 0; i < ui::pageCount(); ++i)
    if (ui::page(i).id == id) return i;
  return -1;
}
const ui::Row* row(int32_t page, const std::string& label) {
  for (const ui::Row& r : ui::page(page).rows)
    if (r.label == label) return &r;
  return nullptr;
}
std::vector<std::string> labels(int32_t page) {
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}

pads::PadState g_pad{};
int padAnswers(pads::PadState* out) {
  *out = g_pad;
  return 1;
}

struct VehiclePage : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    worlddriving::reset();
    vehicles::resetActionsForTests();
    vehicles::resetVehiclePagesForTests();
    speedometer::resetForTests();
    autodrive::resetPagesForTests();
    vehicles::options() = vehicles::VehicleOptions{};
    page = vehicles::registerVehiclePages();
  }
  void TearDown() override {
    ui::resetKeys();
    pads::setSources(nullptr, nullptr);
    g_pad = pads::PadState{};
    vehicles::options() = vehicles::VehicleOptions{};
    Fixture::TearDown();
  }
  int32_t page = -1;
};

TEST_F(VehiclePage, TheTreeHasItsPagesRowsAndRememberGroup) {
  EXPECT_EQ(ui::page(page).id, "vehicle_options");
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Instant Repair", "Flip Upright", "Mod Shop", "Wheels & Tires",
                                                    "Saved Vehicles", "Auto Drive", "Vehicle Modifications",
                                                    "Performance", "Vehicle Jump", "Protection & Repair", "Fuel & Keys",
                                                    "Speedometer", "Delete Current Vehicle"}));
  EXPECT_EQ(ui::page(row(page, "Auto Drive")->targetPage).id, "auto_drive");
  EXPECT_EQ(ui::Row::valueText(*row(page, "Speedometer")), "Off");
  speedometer::settings().on = true;
  EXPECT_EQ(ui::Row::valueText(*row(page, "Speedometer")), "On");
  speedometer::settings().on = false;
  EXPECT_EQ(ui::page(pageById("speedometer")).rows.size(), 6u);
  for (const char* id : {"vehicle_performance", "vehicle_jump", "vehicle_protection", "vehicle_fuel"}) {
    ASSERT_GE(pageById(id), 0) << id;
    EXPECT_EQ(ui::page(pageById(id)).rememberGroup, "vehicle_options") << id;
  }
  EXPECT_EQ(labels(pageById("vehicle_fuel")),
            (std::vector<std::string>{"Refuel", "Infinite Fuel", "Unlock (No Key)"}));
  EXPECT_EQ(vehicles::registerVehiclePages(), page);
}

TEST_F(VehiclePage, OnFootEveryActionAsksForAVehicleAndTheHandlersStaySilent) {
  void (*const actions[])() = {vehicles::repairNow,   vehicles::flipUpright, vehicles::speedBoost,
                               vehicles::stopNow,     vehicles::maxPerformance, vehicles::deleteCurrent,
                               vehicles::refuelNow,   vehicles::unlockNow,   vehicles::fixTyres,
                               vehicles::removeTrackerNow, vehicles::sirenNow};
  for (auto* action : actions) {
    ui::clearNotices();
    onGame(action);
    EXPECT_EQ(notices(), (std::vector<std::string>{"Get in a vehicle first"}));
  }
  ui::clearNotices();
  onGame([] { vehicles::stepPreset(1); });
  EXPECT_EQ(notices(), (std::vector<std::string>{"Get in a vehicle first"}));
  ui::clearNotices();
  onGame(vehicles::jumpNow);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Vehicle Jump: get in a vehicle first"}));
  ui::clearNotices();
  onGame([] {
    vehicles::enginePowerChanged();
    vehicles::topSpeedChanged();
    vehicles::indestructibleChanged();
  });
  EXPECT_TRUE(notices().empty());
  // Max Performance changed nothing on foot.
  EXPECT_EQ(vehicles::options().enginePower, 0);
  EXPECT_FALSE(vehicles::options().indestructible);
}

TEST_F(VehiclePage, MaxPerformanceShowsItsValuesAtOnceAndIndestructibleOffIsDamageableAtOnce) {
  const game::Entity v = restingCar();
  worldvehicles::Vehicle s = state(v);
  s.engine = 400, s.dirt = 9;
  worldvehicles::setState({v.a, v.b}, s);
  const int32_t perf = pageById("vehicle_performance"), prot = pageById("vehicle_protection");
  EXPECT_EQ(ui::Row::valueText(*row(page, "Protection & Repair")), "");
  onGame(vehicles::maxPerformance);
  EXPECT_EQ(ui::Row::valueText(*row(perf, "Engine Power")), "x5");
  EXPECT_EQ(ui::Row::valueText(*row(perf, "Top Speed Boost")), "+40%");
  EXPECT_TRUE(*row(prot, "Indestructible")->boolTarget);
  EXPECT_EQ(ui::Row::valueText(*row(page, "Protection & Repair")), "Indestructible");
  EXPECT_TRUE(hasNotice("Max performance"));
  EXPECT_EQ(state(v).topSpeed, 40.0f);
  EXPECT_EQ(state(v).engine, 1000.0f);
  EXPECT_EQ(state(v).dirt, 0.0f);
  // The step holds it; switching it off gives the damage back at once.
  worldvehicles::Vehicle held = state(v);
  held.visiblyDamageable = held.tyresCanBurst = false;
  worldvehicles::setState({v.a, v.b}, held);
  vehicles::options().indestructible = false;
  onGame(vehicles::indestructibleChanged);
  EXPECT_TRUE(state(v).visiblyDamageable);
  EXPECT_TRUE(state(v).tyresCanBurst);
  bool invincible = true;
  entities::with({v.a, v.b}, [&](entities::State& e) { invincible = e.invincible; });
  EXPECT_FALSE(invincible);
}

// A reload: the chain's put-back leaves the current car what the next copy
// holds again (its rows are remembered), so an indestructible car is never
// damageable in between; the car left behind is put back, and so is the
// current one with Remember Options off or after Unload.
TEST_F(VehiclePage, AReloadLeavesTheCurrentCarTheOptionsTheNextCopyRestores) {
  struct Case {
    const char* what;
    bool remember, unloadFirst, kept;
  } cases[] = {
      {"Remember Options on", true, false, true},
      {"Remember Options off", false, false, false},
      {"after Unload", true, true, false},
  };
  struct Held {
    float power, topSpeed;
    bool invincible, damageable;
  };
  const auto held = [](const game::Entity& v) {
    bool invincible = false;
    entities::with({v.a, v.b}, [&](entities::State& e) { invincible = e.invincible; });
    return Held{state(v).power, state(v).topSpeed, invincible, state(v).visiblyDamageable};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    util::writeFileNow(settings::iniPath(), "");
    remember::resetRemember();
    remember::load();
    remember::walkAllPages();
    *remember::enabledFlag() = c.remember;
    double t = now();
    // This copy's restore, which finds nothing: then the player switches them on.
    onGame([&] {
      for (const double end = t + 5; t <= end; t += 0.5) remember::tick(t);
    });
    vehicles::VehicleOptions& o = vehicles::options();
    o.enginePower = 4;
    o.indestructible = true;
    o.topSpeedBoost = 20;
    const auto half = [&] { onGame([&] { vehicles::tick(t += 0.6); }); };
    const game::Entity left = restingCar();
    half();
    world::change("driver", 0);
    const game::Entity current = makeVehicle(kCar, 95, -200);
    seat(me(), current);
    half();
    if (c.unloadFirst) onGame(vehicles::turnOff);
    onGame([] { vehicles::giveBackCars(remember::nextCopyValue); });
    const Held l = held(left), h = held(current);
    EXPECT_EQ(l.power, 1.0f);
    EXPECT_EQ(l.topSpeed, 0.0f);
    EXPECT_FALSE(l.invincible);
    EXPECT_TRUE(l.damageable);
    EXPECT_EQ(h.power, c.kept ? 5.0f : 1.0f);
    EXPECT_EQ(h.topSpeed, c.kept ? 20.0f : 0.0f);
    EXPECT_EQ(h.invincible, c.kept);
    EXPECT_EQ(h.damageable, !c.kept);
  }
  DeleteFileW(settings::iniPath().c_str());
  remember::resetRemember();
}

// What the three held options left on a car: its power multiplier and top
// speed, whether it is invincible and whether it can be visibly damaged.
struct CarHeld {
  float power, topSpeed;
  bool invincible, damageable;
  bool operator==(const CarHeld& o) const {
    return power == o.power && topSpeed == o.topSpeed && invincible == o.invincible && damageable == o.damageable;
  }
};
std::ostream& operator<<(std::ostream& out, const CarHeld& h) {
  return out << "power " << h.power << " top speed " << h.topSpeed << (h.invincible ? " invincible" : "")
             << (h.damageable ? " damageable" : "");
}
CarHeld carHeld(const game::Entity& v) {
  bool invincible = false;
  entities::with({v.a, v.b}, [&](entities::State& e) { invincible = e.invincible; });
  return {state(v).power, state(v).topSpeed, invincible, state(v).visiblyDamageable};
}
constexpr CarHeld kStock{1.0f, 0.0f, false, true};
constexpr CarHeld kRemembered{5.0f, 20.0f, true, false};  // x5, +20%, Indestructible

// The undo chain's rows a reload runs for the options and the cars, then its
// writes reach the disk.
void reloadChain() {
  onGame([] {
    app::optionsOffForNextCopy(false);
    vehicles::giveBackCars(remember::nextCopyValue);
  });
  util::flushWrites();
}

// The copy after a reload (or the first): the vehicle pages fresh, Remember
// Options read from settings.ini, nothing of the copy before in memory.
void startCopy() {
  vehicles::resetForTests();
  vehicles::resetActionsForTests();
  vehicles::resetVehiclePagesForTests();
  ui::resetPages();
  remember::resetRemember();
  vehicles::registerVehiclePages();
  remember::load();
  remember::walkAllPages();
}

// The vehicle options remembered, held on the car by the copy before a
// reload: the next copy owns that car whether or not its own restore (5 s in)
// has run. A car the player leaves two seconds in is put back by its Unload,
// by its rows switched off and by its own reload; so is the car the player
// stays in at an Unload before the restore. A second reload with the player
// still in the car leaves it what the third copy restores.
TEST_F(VehiclePage, TheNextCopyOwnsTheCarTheCopyBeforeLeftTheOptionsOn) {
  enum Ending { kUnload, kRowsOff, kSecondReload };
  struct Case {
    const char* what;
    bool leaves;    // the player gets out two seconds after the reload
    double endsAt;  // seconds after the reload (its restore runs at 5)
    Ending ending;
    CarHeld after;
  } cases[] = {
      {"left, then Unload after the restore", true, 6, kUnload, kStock},
      {"left, then Unload before the restore", true, 3, kUnload, kStock},
      {"still in it, Unload before the restore", false, 3, kUnload, kStock},
      {"still in it, Unload after the restore", false, 6, kUnload, kStock},
      {"left, then the rows switched off after the restore", true, 6, kRowsOff, kStock},
      {"left, then a second reload before the restore", true, 3, kSecondReload, kStock},
      {"left, then a second reload after the restore", true, 6, kSecondReload, kStock},
      {"still in it, a second reload before the restore", false, 3, kSecondReload, kRemembered},
      {"still in it, a second reload after the restore", false, 6, kSecondReload, kRemembered},
  };
  const std::wstring settingsPath = settings::iniPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    util::writeFileNow(settingsPath,
                       "remember.vehicle_options.Engine Power=4|x5\nremember.vehicle_options.Indestructible=1\n"
                       "remember.vehicle_options.Top Speed Boost=20\n");
    startCopy();
    const game::Entity car = restingCar();
    double t = now();
    const auto frames = [&](double seconds, const std::function<void(double)>& each) {
      const double from = t;
      onGame([&] {
        for (; t <= from + seconds; t += 0.5) {
          if (each) each(t - from);
          remember::tick(t);
          vehicles::tick(t);
        }
      });
    };
    frames(6, nullptr);
    ASSERT_TRUE(vehicles::options().indestructible) << "restored";
    ASSERT_EQ(carHeld(car), kRemembered);
    reloadChain();
    ASSERT_EQ(carHeld(car), kRemembered) << "held through the reload";
    startCopy();
    const bool leaves = c.leaves;
    frames(c.endsAt, [leaves](double in) {
      if (leaves && in >= 2.0) world::change("driver", 0);
    });
    ASSERT_EQ(vehicles::options().indestructible, c.endsAt > 5) << "this copy's restore";
    switch (c.ending) {
      case kUnload:
        onGame(app::allOff);
        break;
      case kRowsOff:
        onGame([] {
          vehicles::VehicleOptions& o = vehicles::options();
          o.enginePower = 0;
          vehicles::enginePowerChanged();
          o.indestructible = false;
          vehicles::indestructibleChanged();
          o.topSpeedBoost = 0;
          vehicles::topSpeedChanged();
        });
        break;
      case kSecondReload:
        reloadChain();
        break;
    }
    EXPECT_EQ(carHeld(car), c.after);
  }
  DeleteFileW(settingsPath.c_str());
  remember::resetRemember();
}

// Infinite Fuel and Bulletproof Tires, remembered and restored, are given
// back on the car at a reload (their steps hold them again after the next
// copy's restore); the tyres stay whole where Indestructible is kept.
TEST_F(VehiclePage, AReloadGivesBackInfiniteFuelAndBulletproofTires) {
  struct Case {
    const char* what;
    const char* settings;
    bool tyresCanBurst;
  } cases[] = {
      {"Indestructible off", "", true},
      {"Indestructible remembered", "remember.vehicle_options.Indestructible=1\n", false},
  };
  const std::wstring settingsPath = settings::iniPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    util::writeFileNow(settingsPath, std::string(c.settings) + "remember.vehicle_options.Infinite Fuel=1\n");
    startCopy();
    const game::Entity car = restingCar();
    double t = now();
    onGame([&] {
      for (const double end = t + 6; t <= end; t += 0.5) {
        remember::tick(t);
        vehicles::tick(t);
      }
    });
    ASSERT_TRUE(fuel::option()) << "restored";
    modshop::bulletproofTires = true;  // its page is built only in a vehicle
    onGame([&] { vehicles::tick(t += 0.5); });
    ASSERT_EQ(state(car).infiniteFuel, 1.0f);
    ASSERT_FALSE(state(car).tyresCanBurst);
    reloadChain();
    EXPECT_EQ(state(car).infiniteFuel, 0.0f);
    EXPECT_EQ(state(car).tyresCanBurst, c.tyresCanBurst);
  }
  DeleteFileW(settingsPath.c_str());
  remember::resetRemember();
}

TEST_F(VehiclePage, EnginePowerBackToStockResetsAtOnceOtherIndicesWaitForTheTick) {
  const game::Entity v = restingCar();
  worldvehicles::Vehicle s = state(v);
  s.power = 5.0f;
  worldvehicles::setState({v.a, v.b}, s);
  vehicles::options().enginePower = 2;  // x2: nothing until the step
  onGame(vehicles::enginePowerChanged);
  EXPECT_EQ(state(v).power, 5.0f);
  vehicles::options().enginePower = 0;
  onGame(vehicles::enginePowerChanged);
  EXPECT_EQ(state(v).power, 1.0f);
  // Top Speed Boost changed: the percentage at once, 0 included.
  vehicles::options().topSpeedBoost = 25;
  onGame(vehicles::topSpeedChanged);
  EXPECT_EQ(state(v).topSpeed, 25.0f);
  vehicles::options().topSpeedBoost = 0;
  onGame(vehicles::topSpeedChanged);
  EXPECT_EQ(state(v).topSpeed, 0.0f);
  EXPECT_EQ(state(v).topSpeedCalls, 2);
}

TEST_F(VehiclePage, FixTyresFlipUprightBoostAndStop) {
  const game::Entity v = restingCar();
  onGame(vehicles::fixTyres);
  EXPECT_EQ(state(v).tyreFixes, 8);
  entities::with({v.a, v.b}, [](entities::State& e) { e.pitch = 30, e.roll = -120, e.heading = 123; });
  onGame(vehicles::flipUpright);
  entities::State e{};
  entities::with({v.a, v.b}, [&](entities::State& x) { e = x; });
  EXPECT_EQ(e.pitch, 0.0f);
  EXPECT_EQ(e.roll, 0.0f);
  EXPECT_NEAR(e.heading, 123.0f, 0.01f);
  setVelocity(v, 0, 0, 0);
  onGame(vehicles::speedBoost);
  EXPECT_NEAR(std::hypot(state(v).vel[0], state(v).vel[1]), 15.0f, 0.01f);
  EXPECT_NEAR(state(v).vel[0], -std::sin(123.0f * 0.017453292f) * 15.0f, 0.01f);
  onGame(vehicles::stopNow);
  EXPECT_EQ(std::hypot(state(v).vel[0], state(v).vel[1]), 0.0f);
  EXPECT_TRUE(notices().empty());
}

TEST_F(VehiclePage, TheBrakeStep) {
  struct Case {
    float speed;
    int dt;
    int index;
    float after;
  };
  for (const Case& c : {Case{20, 16, 1, 19.872f}, Case{20, 16, 4, 18.848f}, Case{20, 250, 4, 12.8f},
                        Case{20, 200, 1, 19.2f}, Case{0.5f, 16, 4, 0.0f}, Case{1.0f, 100, 4, 0.0f},
                        Case{20, 16, 5, 0.0f}, Case{20, 16, 0, 20.0f}})
    EXPECT_NEAR(vehicles::brakedSpeed(c.speed, c.dt, vehicles::brakeMultiplier(c.index)), c.after, 1e-4f)
        << c.speed << " " << c.dt << " " << c.index;
  EXPECT_EQ(vehicles::brakeMultiplier(9), 1.0f);
}

// Two frames of holding: the first sets the timer, the second brakes. The
// speed lost on the second, and the timer's step between them.
struct Held {
  float before, after;
  int dt;
};
Held holdTwice(const game::Entity& v) {
  Held h{};
  int32_t t1 = 0, t2 = 0;
  onGame([&] {
    t1 = (int32_t)game::invokeNative(kGameTimer);
    vehicles::holdBrakePower(v);
  });
  onGame([&] {
    t2 = (int32_t)game::invokeNative(kGameTimer);
    const worldvehicles::Vehicle s = state(v);
    h.before = std::hypot(s.vel[0], s.vel[1]);
    vehicles::holdBrakePower(v);
  });
  const worldvehicles::Vehicle s = state(v);
  h.after = std::hypot(s.vel[0], s.vel[1]);
  h.dt = t2 - t1;
  return h;
}

TEST_F(VehiclePage, BrakePowerWithSHeldAtSixtyFramesASecond) {
  const game::Entity v = restingCar();
  set("vehicle-dt", "0.0166667");
  const float h = where(v).heading * 0.017453292f;
  ui::keyboardHandler(0x53, 1, 0, 0, 0, 0, 0);
  struct Case {
    int index;
    float loss;
  };
  for (const Case& c : {Case{1, 0.13f}, Case{4, 1.2f}}) {
    vehicles::options().brakePower = c.index;
    vehicles::resetBrakePower();
    setVelocity(v, -std::sin(h) * 20, std::cos(h) * 20, -0.5f);
    const Held r = holdTwice(v);
    EXPECT_GE(r.dt, 16);
    EXPECT_LE(r.dt, 17);
    EXPECT_NEAR(r.after, vehicles::brakedSpeed(r.before, r.dt, vehicles::brakeMultiplier(c.index)), 1e-3f);
    EXPECT_NEAR(r.before - r.after, c.loss, 0.05f) << c.index;
    EXPECT_EQ(state(v).vel[2], -0.5f);  // the vertical speed is kept
  }
  // Instant: a dead stop.
  vehicles::options().brakePower = 5;
  vehicles::resetBrakePower();
  setVelocity(v, -std::sin(h) * 20, std::cos(h) * 20, 0);
  EXPECT_EQ(holdTwice(v).after, 0.0f);
  // Without S (and no pad) nothing brakes; the left trigger above 64 does.
  ui::keyboardHandler(0x53, 1, 0, 0, 0, 1, 1);
  vehicles::options().brakePower = 4;
  pads::setSources(padAnswers, nullptr);
  for (int trigger : {64, 65}) {
    g_pad.leftTrigger = (uint8_t)trigger;
    vehicles::resetBrakePower();
    setVelocity(v, -std::sin(h) * 20, std::cos(h) * 20, 0);
    const Held r = holdTwice(v);
    EXPECT_EQ(r.after < r.before, trigger == 65) << trigger;
  }
}

TEST_F(VehiclePage, BrakePowerLeavesTheseAlone) {
  const game::Entity v = restingCar();
  const game::Entity boat = makeVehicle(kBoat, where(v).x + 10, where(v).y);
  const float h = where(v).heading * 0.017453292f;
  const float fx = -std::sin(h), fy = std::cos(h);
  ui::keyboardHandler(0x53, 1, 0, 0, 0, 0, 0);
  vehicles::options().brakePower = 4;
  struct Case {
    const char* what;
    float speed;  // along the heading; negative rolls back
    const char* key;
    const char* value;
    bool air, onBoat;
  };
  for (const Case& c : {Case{"a gap above 250 ms", 20, "vehicle-dt", "0.3", false, false},
                        Case{"reversing", -6, nullptr, nullptr, false, false},
                        Case{"under 1 m/s", 0.9f, nullptr, nullptr, false, false},
                        Case{"in water", 20, "vehicle-water", "1", false, false},
                        Case{"in the air", 20, nullptr, nullptr, true, false},
                        Case{"a boat", 20, nullptr, nullptr, false, true}}) {
    set("vehicle-dt", "0.0166667");
    set("vehicle-water", "0");
    if (c.key) set(c.key, c.value);
    const game::Entity target = c.onBoat ? boat : v;
    if (c.onBoat) {
      world::change("driver", 0);
      world::change("vehicle", 0);
      seat(me(), boat);
    }
    const Pos p = where(target);
    if (c.air) place(target, p.x, p.y, p.z + 5);
    vehicles::resetBrakePower();
    setVelocity(target, fx * c.speed, fy * c.speed, 0);
    const Held r = holdTwice(target);
    EXPECT_EQ(r.after, r.before) << c.what;
    if (c.air) place(target, p.x, p.y, p.z);
  }
  // Stock: nothing, and its timer forgotten.
  set("vehicle-dt", "0.0166667");
  vehicles::options().brakePower = 0;
  setVelocity(v, fx * 20, fy * 20, 0);
  const Held r = holdTwice(v);
  EXPECT_EQ(r.after, 20.0f);
}

}  // namespace

namespace {
TEST_F(VehiclePage, TheModificationRowsAndTheirValues) {
  const int32_t mods = ui::addPage("Vehicle Modifications", "vehicle_mods");
  vehicles::addModificationRows(ui::page(mods));
  EXPECT_EQ(labels(mods), (std::vector<std::string>{"Next Preset", "Previous Preset", "Remove Tracker", "Police Siren"}));
  EXPECT_EQ(ui::Row::valueText(*row(mods, "Next Preset")), "");
  EXPECT_STREQ(row(mods, "Police Siren")->since, "0.11.0");
  // On foot every one asks for a vehicle.
  for (const char* label : {"Next Preset", "Previous Preset", "Remove Tracker", "Police Siren"}) {
    ui::clearNotices();
    onGame([&] { ui::page(mods).rows[(size_t)ui::findRow(mods, label)].action(); });
    EXPECT_EQ(notices(), (std::vector<std::string>{"Get in a vehicle first"})) << label;
  }
}
}  // namespace
