// Turn Everything Off against the stand-in's world and the known build's
// weapon data: each row's option is switched on and its step has written it
// into the game; after app::allOff the game holds its own value again, and
// the option is off.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "app/alloff.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/world.h"
#include "player/world_natives.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/joaat.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "vehicles/fuel.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "weapons/gameimage.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"
#include "weapons_fixture.h"
#include "world_natives.h"
#include "world_settings.h"

namespace worldtable {
void reset();
}
namespace worldvehicles {
void reset();
}

namespace {
// The weapon in the player's hand in every row, and the one whose spread values the spread rows
// read.
const uint32_t kPistol = tghash::joaat("WEAPON_PISTOL");
const std::string kZero(64, '0');

struct AllOff : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  // Only moves forward: fresh() leaves it alone, so a later row's ticks never get an earlier time
  // than the rows before it. The first row ticks at 500.5 and 501.0, then at 501.5 and 502.0 after
  // Turn Everything Off, and the second row starts at 502.5.
  double clock = 500.0;
  void SetUp() override { fresh(); }
  // The world, the weapon data and every option as at load, the player
  // driving the world's car with a pistol in hand.
  void fresh() {
    // Fails before anything else is set up. When this happens in SetUp, gtest doesn't run the
    // test's body.
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    worldtable::reset();
    worldvehicles::reset();
    tginventory::reset();
    tgweapons::reset();
    // The test program's own module serves as the game's image, with the known build's header
    // beside it. TearDown takes both away again.
    gameimage::setImageForTests((uint8_t*)GetModuleHandleW(nullptr), weaponsfx::knownHeader());
    wmods::resetGunplayForTests();
    // A default-built struct goes over the whole of the options, so a field that no row names goes
    // back too. The other areas' options below are put back the same way.
    weapons::options() = weapons::Options{};
    vehicles::resetForTests();
    player::options() = player::Options{};
    noclip::resetForTests();
    freecam::setGhostObserver(false);
    world::options() = world::Options{};
    worldfx::setting("guards-player-weapon", "0");
    char hex[16];
    snprintf(hex, sizeof hex, "%08X", kPistol);
    worldfx::setting("guards-player-weapon", hex);
    weaponsfx::set("gunplay-ped-field", "60107");
    world::change("driver", 1);
    // Comes last, so the native calls made while setting up aren't in the record that the Gravity
    // row reads its last call from.
    worldfx::clear();
  }
  // The options, the held weapon data and the image are shared by the whole process and outlive
  // the fixture object. Whatever stayed set here would reach the next test that runs in it.
  void TearDown() override {
    world::change("driver", 0);
    worldfx::setting("guards-player-weapon", "0");
    wmods::resetGunplayForTests();
    weapons::options() = weapons::Options{};
    vehicles::resetForTests();
    player::options() = player::Options{};
    noclip::resetForTests();
    freecam::setGhostObserver(false);
    world::options() = world::Options{};
    tgweapons::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 6000), 0); }
  // The areas' steps, a half second apart (every held value is written).
  void steps() {
    // Two rounds, each moving the clock by the same 0.5 s that noclip gets as its step length. The
    // five ticks of a round share one time and one call on the game thread.
    for (int i = 0; i < 2; ++i) {
      clock += 0.5;
      const double now = clock;
      onGame([now] {
        weapons::tick(now);
        vehicles::tick(now);
        player::tick(now);
        noclip::tick(now, 0.5f);
        world::tick(now);
      });
    }
  }
  // Looked up through the player's seat at each call, not kept, since fresh() makes the world anew
  // for each row. Both halves zero means the player sits in nothing, which the test rules out
  // before it switches a row on.
  static game::Entity car() {
    game::Entity v;
    const world::Entity p = world::player();
    const world::Entity holder = entities::seatHolder(p);
    v = {holder.a, holder.b};
    return v;
  }
  // A copy of the state at this moment: a check made after a step has to call it again.
  static worldvehicles::Vehicle carState() {
    const game::Entity v = car();
    return worldvehicles::state({v.a, v.b});
  }
  static bool invincible(const world::Entity& e) {
    bool on = false;
    entities::with(e, [&](entities::State& s) { on = s.invincible; });
    return on;
  }
  // Not the opposite of freeWithCollision: a car that is frozen but still collides passes neither.
  // The starting values make both answer false if the callback never runs, so a car that can't be
  // read can't pass as held or as let go.
  static bool frozenWithoutCollision(const game::Entity& e) {
    bool frozen = false, collision = true;
    entities::with({e.a, e.b}, [&](entities::State& s) {
      frozen = s.frozen;
      collision = s.collision;
    });
    return frozen && !collision;
  }
  static bool freeWithCollision(const game::Entity& e) {
    bool frozen = true, collision = false;
    entities::with({e.a, e.b}, [&](entities::State& s) {
      frozen = s.frozen;
      collision = s.collision;
    });
    return !frozen && collision;
  }
  static bool visible(const world::Entity& e) {
    bool on = false;
    entities::with(e, [&](entities::State& s) { on = s.visible; });
    return on;
  }
  static bool frozen(const world::Entity& e) {
    bool on = false;
    entities::with(e, [&](entities::State& s) { on = s.frozen; });
    return on;
  }
  // A ped standing 5 m from the player (made by the Freeze World row).
  static world::Entity& bystander() {
    // The rows' lambdas capture nothing, so the ped made by the Freeze World row's first one
    // reaches its later checks through this static.
    static world::Entity e{};
    return e;
  }
  static bool spreadIsGames() {
    // All four values have to match exactly, so a value worked back by arithmetic and off by a
    // rounding fails too. The spread rows' own in-game checks look at value 0 only.
    for (int i = 0; i < 4; ++i)
      if (tgweapons::spreadValue(kPistol, i) != tgweapons::gameSpreadValue(kPistol, i)) return false;
    return true;
  }
};

// One row's life: on, the steps, inGame, allOff, then optionOff and gameOwn, the steps once more
// and gameOwn again. The on function runs on the game thread, the checks on the test's own.
struct Row {
  const char* name;
  std::function<void()> on;        // the option on (its step runs after)
  std::function<bool()> inGame;    // the option's value is in the game
  std::function<bool()> gameOwn;   // the game's own value is back
  std::function<bool()> optionOff;
};

TEST_F(AllOff, EveryRowPutsItsGameValueBack) {
  // An option's number isn't always the value in the game. Engine Power is choice 4 and has to
  // read 5.0 in the car, and choice 0 reads 1.0. Spread rests at 100, not 0, so 50 halves the
  // game's value.
  const Row rows[] = {
      {"No Reload", [] { weapons::options().noReload = true; }, [] { return tgarsenal::infiniteClip(); },
       [] { return !tgarsenal::infiniteClip(); }, [] { return !weapons::options().noReload; }},
      {"No Spread", [] { wmods::noSpread = true; }, [] { return tgweapons::spreadValue(kPistol, 0) == 0.0f; },
       spreadIsGames, [] { return !wmods::noSpread; }},
      {"Spread 50 %", [] { wmods::spreadPercent = 50; },
       [] { return tgweapons::spreadValue(kPistol, 0) == 0.5f * tgweapons::gameSpreadValue(kPistol, 0); },
       spreadIsGames, [] { return wmods::spreadPercent == 100 && !wmods::spreadActive(); }},
      {"No Recoil", [] { wmods::noRecoil = true; }, [] { return tgweapons::recoilBytes(0) == kZero; },
       [] { return tgweapons::recoilBytes(0) == std::string(64, '1') && tgweapons::recoilBytes(2) == std::string(64, '3'); },
       [] { return !wmods::noRecoil && wmods::recordedRecoilRecords() == 0; }},
      {"Indestructible", [] { vehicles::options().indestructible = true; },
       [] {
         // The option shows in three separate values of the car. All three have to change here and
         // all three have to be back afterwards, so one that is forgotten fails the row.
         const worldvehicles::Vehicle s = carState();
         const game::Entity v = car();
         return invincible({v.a, v.b}) && !s.visiblyDamageable && !s.tyresCanBurst;
       },
       [] {
         const worldvehicles::Vehicle s = carState();
         const game::Entity v = car();
         return !invincible({v.a, v.b}) && s.visiblyDamageable && s.tyresCanBurst;
       },
       [] { return !vehicles::options().indestructible; }},
      {"Engine Power x5", [] { vehicles::options().enginePower = 4; }, [] { return carState().power == 5.0f; },
       [] { return carState().power == 1.0f; }, [] { return vehicles::options().enginePower == 0; }},
      {"Top Speed Boost", [] { vehicles::options().topSpeedBoost = 40; }, [] { return carState().topSpeed == 40.0f; },
       [] { return carState().topSpeed == 0.0f; }, [] { return vehicles::options().topSpeedBoost == 0; }},
      {"Infinite Fuel", [] { fuel::option() = true; }, [] { return carState().infiniteFuel == 1.0f; },
       [] { return carState().infiniteFuel == 0.0f; }, [] { return !fuel::option(); }},
      // The rows that were there before, through the same sequence.
      {"Noclip (in the car)", [] { noclip::request() = true; }, [] { return frozenWithoutCollision(car()); },
       [] { return freeWithCollision(car()); }, [] { return !noclip::isActive() && !noclip::request(); }},
      {"Ghost Observer", [] { freecam::setGhostObserver(true); }, [] { return !visible(world::player()); },
       [] { return visible(world::player()); }, [] { return !freecam::ghostObserverOn(); }},
      {"Freeze World",
       [] {
         // The ped has to exist before the steps run, as they are what freezes it. It stands 5 m
         // along the first axis: a player at 0 puts it at 5.
         float p[4];
         entities::position(world::player(), p);
         p[0] += 5;
         bystander() = entities::create(entities::kPed, 0x1111, p, 0, p[3]);
         world::options().freeze = true;
       },
       [] { return frozen(bystander()); }, [] { return !frozen(bystander()); },
       [] { return !world::options().freeze; }},
      {"God Mode", [] { player::options().godMode = true; }, [] { return invincible(world::player()); },
       [] { return !invincible(world::player()); }, [] { return !player::options().godMode; }},
      {"Gravity None",
       [] {
         // The level is sent by the row itself, not left to the step. The check before allOff
         // therefore wants 3 to be still the last level sent, and the one after wants a call with
         // 0: clearing the option alone isn't enough.
         world::options().gravity = 3;
         game::invokeNative(world::natives::kGravityLevel, 3);
       },
       [] { return worldfx::lastWords(world::natives::kGravityLevel) == std::vector<uint64_t>{3}; },
       [] { return worldfx::lastWords(world::natives::kGravityLevel) == std::vector<uint64_t>{0}; },
       [] { return world::options().gravity == 0; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh();
    // Ends the whole test, not just this row, because the vehicle rows and Noclip would have
    // nothing to read.
    ASSERT_FALSE(car().a == 0 && car().b == 0) << "the player drives the world's car";
    onGame(r.on);
    steps();
    // Without this a row whose option never reached the game would pass, as the game's own value
    // would have been there all along. The loop goes on, so one such row doesn't hide the results
    // of the others.
    if (!r.inGame()) {
      ADD_FAILURE() << "the step wrote nothing into the game";
      continue;
    }
    onGame(app::allOff);
    EXPECT_TRUE(r.optionOff());
    // Read before another step runs: allOff has to put the value back by itself.
    EXPECT_TRUE(r.gameOwn());
    // And the steps that follow keep it so.
    steps();
    // An area that still held its value would write it again in these two rounds, even with the
    // option reading off.
    EXPECT_TRUE(r.gameOwn()) << "written again after Turn Everything Off";
  }
}
}  // namespace
