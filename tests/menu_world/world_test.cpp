// The World options over a populated stand-in world: what Clear Area keeps
// and removes, the density sweep, freeze and riot, the held game speed,
// trains and boats, Turn Everything Off and Reveal Map.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/create.h"
#include "core/jobs.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/player.h"
#include "player/world.h"
#include "player/world_natives.h"
#include "testgame/weather.h"
#include "testgame/world_custody.h"
#include "testgame/world_population.h"
#include "world_fixture.h"
#include "core/notices.h"
#include "ui/menu.h"
#include "world_natives.h"
#include "world_settings.h"

using namespace worldtest;
namespace ids = ::world::natives;
using worldfx::count;
using worldfx::lastWords;

namespace {
constexpr uint64_t kGiveLoadout = 0x338DA2FB7665FB50ull;

struct World : Fixture {};

// The player drives V with passenger P; L was the player's last vehicle; S
// and SV belong to a story mission (population type 7); M was spawned by the
// menu; A stands about; AV is driven by D.
struct Scene {
  game::Entity v, p, l, s, sv, m, a, av, d;
};
Scene populate() {
  Scene x;
  x.v = make(entities::kVehicle, 2, 0);
  seat(x.v, -1, me());
  x.p = make(entities::kPed, 2, 0.5f);
  seat(x.v, 0, x.p);
  x.l = make(entities::kVehicle, 6, 0);
  worldpop::setLastVehicle({x.l.a, x.l.b});
  x.s = make(entities::kPed, 8, 0, 7);
  x.sv = make(entities::kVehicle, 10, 0, 7);
  x.m = make(entities::kPed, 12, 0);
  game::noteMenuSpawned(x.m);
  x.a = make(entities::kPed, 14, 0);
  x.av = make(entities::kVehicle, 16, 0);
  x.d = make(entities::kPed, 16, 0.5f);
  seat(x.av, -1, x.d);
  return x;
}

TEST_F(World, ClearAreaKeepsYoursAndStoryMissionsAndRemovesTheRest) {
  struct Case {
    const char* name;
    bool spare, density;
    // v p l s sv m a av d
    bool left[9];
    int peds, vehicles, kept;
  };
  const Case cases[] = {
      {"spare on", true, false, {1, 1, 1, 1, 1, 0, 0, 0, 0}, 3, 1, 4},
      {"spare off", false, false, {1, 1, 1, 0, 0, 0, 0, 0, 0}, 4, 2, 2},
      {"density mode", true, true, {1, 1, 1, 1, 1, 1, 0, 0, 0}, 2, 1, 5},
  };
  ui::experimentalOptions = false;  // the menu's own rules, without the game's clear
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::resetAll();
    game::clearMenuSpawned();
    const Scene x = populate();
    ::world::options().spareStoryMissions = c.spare;
    ::world::ClearResult r;
    onGame([&] { r = ::world::clearArea(50.0f, 0, 10, false, c.density); });
    const game::Entity all[9] = {x.v, x.p, x.l, x.s, x.sv, x.m, x.a, x.av, x.d};
    const char* names[9] = {"own vehicle", "passenger", "last vehicle", "story ped", "story vehicle",
                            "menu-spawned", "ambient ped", "ambient vehicle", "its driver"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(exists(all[i]), c.left[i]) << names[i];
    EXPECT_EQ(r.pedsRemoved, c.peds);
    EXPECT_EQ(r.vehiclesRemoved, c.vehicles);
    EXPECT_EQ(r.kept, c.kept);
  }
  EXPECT_EQ(count(ids::kClearArea), 0);
}

TEST_F(World, ClearWhatPedsOrVehiclesKeepsToItsKind) {
  ui::experimentalOptions = false;
  Scene x = populate();
  ::world::ClearResult r;
  onGame([&] { r = ::world::clearArea(50.0f, 1, 10, false, false); });
  EXPECT_TRUE(exists(x.av));
  EXPECT_TRUE(exists(x.l));
  EXPECT_FALSE(exists(x.a));
  EXPECT_EQ(r.vehiclesRemoved, 0);

  entities::resetAll();
  game::clearMenuSpawned();
  x = populate();
  onGame([&] { r = ::world::clearArea(50.0f, 2, 10, false, false); });
  EXPECT_FALSE(exists(x.av));
  EXPECT_FALSE(exists(x.d)) << "the people in a removed vehicle go with it";
  EXPECT_TRUE(exists(x.a)) << "no ped on foot";
  EXPECT_TRUE(exists(x.m));
  EXPECT_EQ(r.pedsRemoved, 0);
}

TEST_F(World, ClearAreaNowNoticesAndTheGamesOwnClear) {
  ui::experimentalOptions = false;
  populate();
  ::world::options().clearRadius = 1;
  uint64_t m = harness::mark();
  onGame([] { ::world::clearAreaNow(); });
  EXPECT_TRUE(hasNotice("Cleared 50 m: 3 peds, 1 vehicles, kept 4 (yours or story mission)"))
      << (notices().empty() ? "" : notices().back());
  EXPECT_EQ(menufx::countMenuLines(m, "world: clear 50 m found 5 peds, 3 vehicles; population types 5:6 7:2, mission-entity flag 0, Lumicade's 1"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "world: clear 50 m (Everything): 3 peds, 1 vehicles removed, 4 kept, game clear off"),
            1);
  EXPECT_EQ(count(ids::kClearArea), 0);

  // Experimental Options on and Everything: the game's clear, fires and decals at the player's place.
  ui::experimentalOptions = true;
  entities::resetAll();
  m = harness::mark();
  make(entities::kPed, 5, 0);
  onGame([] { ::world::clearAreaNow(); });
  EXPECT_EQ(menufx::countMenuLines(m, "game clear on"), 1);
  EXPECT_EQ(count(ids::kClearArea), 1);
  EXPECT_EQ(count(ids::kStopFireInRange), 1);
  EXPECT_EQ(count(ids::kRemoveDecalsInRange), 1);
  const std::vector<uint64_t> w = lastWords(ids::kClearArea);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[2], floatWord(50.0f));
  EXPECT_EQ(w[3], 0x0B5C0583u);

  // Only a story mission's people left: nothing removed, the second notice.
  entities::resetAll();
  ui::clearNotices();
  make(entities::kPed, 5, 0, 7);
  onGame([] { ::world::clearAreaNow(); });
  EXPECT_TRUE(hasNotice("Cleared 50 m: 0 peds, 0 vehicles, kept 1 (yours or story mission)"));
  EXPECT_TRUE(hasNotice("Everything here counts as a story mission's: switch off Spare Story Missions to clear it"));
}

TEST_F(World, DensityNoneSweepsEverySecondAndKeepAreaClearTakesOver) {
  ::world::options().trafficDensity = 0;
  // Vehicles only: the game's own clear (Everything) would take the menu's car too.
  ::world::options().clearWhat = 2;
  const game::Entity menuCar = make(entities::kVehicle, 20, 0);
  game::noteMenuSpawned(menuCar);
  game::Entity car = make(entities::kVehicle, 30, 0);
  tick();
  EXPECT_FALSE(exists(car));
  EXPECT_TRUE(exists(menuCar)) << "the sweep keeps what the menu spawned";
  car = make(entities::kVehicle, 30, 0);
  tickUntil(now + 0.75);
  EXPECT_TRUE(exists(car)) << "not before a second has passed";
  tickUntil(now + 0.25);
  EXPECT_FALSE(exists(car));
  // Every frame: the this-frame multipliers, the ambient range; trains and boats off once.
  EXPECT_EQ(lastWords(ids::kVehicleDensity), std::vector<uint64_t>{floatWord(0.0f)});
  EXPECT_GE(count(ids::kAmbientVehicleRange), 5);
  EXPECT_EQ(count(ids::kPedDensity), 0);

  ::world::options().keepAreaClear = true;
  tickUntil(now + 0.25);
  EXPECT_FALSE(exists(menuCar)) << "Keep Area Clear's clear is not the density sweep";
}

TEST_F(World, TrainsAndBoatsAreSwitchedOnceEachWay) {
  ::world::options().trafficDensity = 0;
  tickUntil(now + 1.0);
  EXPECT_EQ(count(ids::kRandomTrains), 1);
  EXPECT_EQ(count(ids::kRandomBoats), 1);
  EXPECT_EQ(lastWords(ids::kRandomTrains), std::vector<uint64_t>{0});
  ::world::options().trafficDensity = 4;
  tickUntil(now + 1.0);
  EXPECT_EQ(count(ids::kRandomTrains), 2);
  EXPECT_EQ(count(ids::kRandomBoats), 2);
  EXPECT_EQ(lastWords(ids::kRandomBoats), std::vector<uint64_t>{1});
}

TEST_F(World, GameSpeedIsHeldEveryFrameAndOneIsSentExactlyOnce) {
  ::world::options().gameSpeed = 0.5f;
  tickUntil(now + 1.0);
  EXPECT_EQ(count(ids::kSetTimeScale), 4);
  EXPECT_EQ(lastWords(ids::kSetTimeScale), std::vector<uint64_t>{floatWord(0.5f)});
  worldfx::clear();
  ::world::options().gameSpeed = 1.0f;
  tickUntil(now + 2.0);
  EXPECT_EQ(count(ids::kSetTimeScale), 1);
  EXPECT_EQ(lastWords(ids::kSetTimeScale), std::vector<uint64_t>{floatWord(1.0f)});
}

TEST_F(World, FreezeSparesYourPassengerAndRiotWithOneCandidateGivesNoTarget) {
  const game::Entity car = make(entities::kVehicle, 2, 0);
  seat(car, -1, me());
  const game::Entity passenger = make(entities::kPed, 2, 0.5f);
  seat(car, 0, passenger);
  const game::Entity ped = make(entities::kPed, 10, 0);
  ::world::options().freeze = true;
  ::world::options().riot = true;
  tick();
  bool frozen = false, passengerFrozen = true;
  setState(ped, [&](entities::State& s) { frozen = s.frozen; });
  setState(passenger, [&](entities::State& s) { passengerFrozen = s.frozen; });
  EXPECT_TRUE(frozen);
  EXPECT_FALSE(passengerFrozen);
  ASSERT_EQ(::world::runtime().rioters.size(), 1u);
  EXPECT_EQ(::world::runtime().rioters[0], ped);
  EXPECT_EQ(count(kGiveLoadout), 1);
  EXPECT_EQ(count(ids::kBlockNonTemporaryEvents), 1);
  EXPECT_EQ(count(ids::kTaskCombatPed), 0) << "one candidate has nobody to fight";

  // Off: unfrozen and calmed.
  onGame([] {
    ::world::options().freeze = false;
    ::world::unfreezeAll();
    ::world::options().riot = false;
    ::world::calmRioters();
  });
  setState(ped, [&](entities::State& s) { frozen = s.frozen; });
  EXPECT_FALSE(frozen);
  EXPECT_EQ(lastWords(ids::kBlockNonTemporaryEvents).back(), 0u);
  EXPECT_EQ(count(ids::kClearPedTasks), 1);
}

// Freeze Traffic & Peds and the player's car: the car just left is neither
// frozen nor listed, and a car frozen before the player got into it is let go
// at the next pass, so it drives.
TEST_F(World, FreezeLeavesYourCarAndLetsGoOfACarYouGetInto) {
  auto frozen = [](const game::Entity& e) {
    bool f = false;
    setState(e, [&](entities::State& s) { f = s.frozen; });
    return f;
  };
  auto listed = [](const game::Entity& e) {
    const std::vector<game::Entity>& l = ::world::runtime().frozen;
    return std::find(l.begin(), l.end(), e) != l.end();
  };
  const game::Entity mine = make(entities::kVehicle, 3, 0), other = make(entities::kVehicle, 12, 0);
  seat(mine, -1, me());
  ::world::options().freeze = true;
  tick();
  EXPECT_FALSE(frozen(mine));
  EXPECT_TRUE(frozen(other)) << "the pass ran";
  // Out of the car: it is the player's last car now.
  seat(mine, -1, {});
  worldpop::setLastVehicle({mine.a, mine.b});
  tickUntil(now + 1.0);
  EXPECT_FALSE(frozen(mine)) << "the car just left";
  EXPECT_FALSE(listed(mine));
  // Into the frozen one: let go at the next pass.
  seat(other, -1, me());
  worldpop::setLastVehicle({other.a, other.b});
  tickUntil(now + 1.0);
  EXPECT_FALSE(frozen(other)) << "the car the player got into";
  EXPECT_FALSE(listed(other));
  onGame([] {
    ::world::options().freeze = false;
    ::world::unfreezeAll();
  });
}

// The story character the player is not, standing beside them: no sweep
// deletes, freezes or arms them.
// A rider the rule spares keeps the car they sit in, in any of its seats (a
// bus's back seats too).
TEST_F(World, ClearAreaKeepsACarWithTheOtherStoryCharacterInAnySeat) {
  for (int s : {0, 3, 7}) {
    SCOPED_TRACE(s);
    SetUp();
    ui::experimentalOptions = false;
    custody::reset();
    const world::Entity l = custody::bringIn(custody::kLucia);
    const game::Entity lucia{l.a, l.b};
    const game::Entity bus = make(entities::kVehicle, 8, 0);
    onGame([&] { game::invokeNative(0x61E3F9C208A4F29Dull, lucia, bus, int32_t(s)); });  // SET_PED_INTO_VEHICLE
    const game::Entity other = make(entities::kPed, 6, 0);
    onGame([] { ::world::clearArea(50.0f, 0, 10, false, false); });
    EXPECT_FALSE(exists(other)) << "the clear ran";
    EXPECT_TRUE(exists(bus)) << "the car was deleted with her in it";
    EXPECT_TRUE(exists(lucia));
  }
}

TEST_F(World, EverySweepSparesTheOtherStoryCharacter) {
  struct Case {
    const char* sweep;
    void (*run)();
    // The sweep reached the ambient ped beside them.
    bool (*reached)(const game::Entity& other);
  } cases[] = {
      {"Clear Area", [] { onGame([] { ::world::clearArea(50.0f, 0, 10, false, false); }); },
       [](const game::Entity& o) { return !exists(o); }},
      {"Keep Area Clear",
       [] {
         ::world::options().keepAreaClear = true;
         tick();
       },
       [](const game::Entity& o) { return !exists(o); }},
      {"Pedestrian Density None",
       [] {
         // An experimental row; its sweep never asks for the game's clear.
         ui::experimentalOptions = true;
         ::world::options().pedDensity = 0;
         tick();
       },
       [](const game::Entity& o) { return !exists(o); }},
      {"Freeze Traffic & Peds",
       [] {
         ::world::options().freeze = true;
         tick();
       },
       [](const game::Entity& o) {
         bool frozen = false;
         setState(o, [&](entities::State& s) { frozen = s.frozen; });
         return frozen;
       }},
      {"Riot",
       [] {
         ::world::options().riot = true;
         tick();
       },
       [](const game::Entity& o) {
         const std::vector<game::Entity>& r = ::world::runtime().rioters;
         return std::find(r.begin(), r.end(), o) != r.end();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    SetUp();
    ui::experimentalOptions = false;  // the menu's own rules, without the game's clear
    custody::reset();
    const world::Entity l = custody::bringIn(custody::kLucia);
    const game::Entity lucia{l.a, l.b};
    const game::Entity other = make(entities::kPed, 6, 0);
    c.run();
    EXPECT_TRUE(c.reached(other)) << "the sweep ran";
    EXPECT_TRUE(exists(lucia)) << "deleted";
    bool frozen = false;
    if (exists(lucia)) setState(lucia, [&](entities::State& s) { frozen = s.frozen; });
    EXPECT_FALSE(frozen);
    int armed = 0;
    for (const worldfx::Call& call : worldfx::calls())
      armed += call.id == kGiveLoadout && call.words[0] == lucia.a && call.words[1] == lucia.b;
    EXPECT_EQ(armed, 0);
    ::world::resetState();
  }
  custody::reset();
}

TEST_F(World, RiotSetsCandidatesOnEachOther) {
  const game::Entity a = make(entities::kPed, 5, 0), b = make(entities::kPed, 7, 0);
  ::world::options().riot = true;
  tick();
  EXPECT_EQ(count(ids::kTaskCombatPed), 2);
  const world::Entity ta = worldpop::combatTarget({a.a, a.b}), tb = worldpop::combatTarget({b.a, b.b});
  EXPECT_EQ(ta.a, b.a);
  EXPECT_EQ(ta.b, b.b);
  EXPECT_EQ(tb.b, a.b);
  // Already fighting: not told again.
  tickUntil(now + 2.0, 2.0);
  EXPECT_EQ(count(ids::kTaskCombatPed), 2);
}

TEST_F(World, TurnOffPutsTheOptionsBack) {
  ::world::Options& o = ::world::options();
  make(entities::kPed, 5, 0);
  o.freeze = o.riot = o.pedsFlee = true;
  o.trafficDensity = 0;
  o.pedDensity = 2;
  o.noRandomPolice = true;
  o.gravity = 2;
  o.gameSpeed = 0.25f;
  o.riotIncludesYou = true;
  o.clearRadius = 3;
  tick();
  o.keepAreaClear = true;
  worldfx::clear();
  onGame([] { ::world::turnOff(); });
  EXPECT_FALSE(o.freeze || o.riot || o.keepAreaClear || o.pedsFlee || o.noRandomPolice);
  EXPECT_EQ(o.trafficDensity, 4);
  EXPECT_EQ(o.pedDensity, 4);
  EXPECT_EQ(o.gravity, 0);
  EXPECT_FLOAT_EQ(o.gameSpeed, 1.0f);
  EXPECT_TRUE(o.riotIncludesYou) << "left as it is";
  EXPECT_EQ(o.clearRadius, 3);
  EXPECT_EQ(lastWords(ids::kFreezeEntity).back(), 0u);
  EXPECT_EQ(lastWords(ids::kRandomTrains), std::vector<uint64_t>{1});
  EXPECT_EQ(lastWords(ids::kCreateRandomCops), std::vector<uint64_t>{1});
  EXPECT_EQ(lastWords(ids::kGravityLevel), std::vector<uint64_t>{0});
  EXPECT_EQ(lastWords(ids::kSetTimeScale), std::vector<uint64_t>{floatWord(1.0f)});
  EXPECT_TRUE(::world::runtime().frozen.empty());
  EXPECT_TRUE(::world::runtime().rioters.empty());
}

// Before the copy goes: Game Speed, never remembered, is back to 1 in the
// game; kept (restored by the next copy), it stays as it is.
bool keepNothing(const void*) { return false; }
bool keepSpeedRows(const void* value) {
  return value == &::world::options().gameSpeed || value == &::world::options().slowMotionPreset;
}

TEST_F(World, BeforeTheCopyGoesGameSpeedIsBackToOneUnlessKept) {
  struct Case {
    const char* what;
    bool (*kept)(const void*);
    float speed;  // after the step
  };
  const Case cases[] = {{"not restored by the next copy", keepNothing, 1.0f}, {"restored", keepSpeedRows, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ::world::Options& o = ::world::options();
    o.gameSpeed = 0.5f;
    o.slowMotionPreset = 1;
    tick();
    ASSERT_EQ(lastWords(ids::kSetTimeScale), std::vector<uint64_t>{floatWord(0.5f)});
    const auto kept = c.kept;
    onGame([kept] { ::world::turnOffExcept(kept); });
    EXPECT_FLOAT_EQ(o.gameSpeed, c.speed);
    EXPECT_EQ(lastWords(ids::kSetTimeScale), std::vector<uint64_t>{floatWord(c.speed)});
    EXPECT_EQ(o.slowMotionPreset, c.speed == 1.0f ? 0 : 1);
    TearDown();
  }
}

// Never remembered, so the next copy starts them off and has no list of the
// peds they hold: before the copy goes the crowd is unfrozen, the rioters
// calmed and the clock runs again, whatever the next copy restores.
bool keepEverything(const void*) { return true; }

TEST_F(World, BeforeTheCopyGoesTheFrozenCrowdTheRiotersAndTheClockAreLetGo) {
  struct Case {
    const char* what;
    bool (*kept)(const void*);
  };
  const Case cases[] = {{"nothing restored", keepNothing}, {"everything restorable restored", keepEverything}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<game::Entity> crowd;
    for (int i = 0; i < 6; ++i) crowd.push_back(make(entities::kPed, 6.0f + 3.0f * (float)i, (float)(i % 2)));
    ::world::Options& o = ::world::options();
    o.freeze = o.riot = true;
    onGame([] {
      ::world::options().freezeClock = true;
      game::invokeNative(ids::kPauseClock, true, false);  // as the row does
    });
    tick();
    ASSERT_EQ(::world::runtime().frozen.size(), 6u);
    ASSERT_EQ(::world::runtime().rioters.size(), 6u);
    ASSERT_EQ(count(ids::kTaskCombatPed), 6);
    const auto kept = c.kept;
    onGame([kept] { ::world::turnOffExcept(kept); });
    for (const game::Entity& e : crowd) {
      bool frozen = true;
      setState(e, [&](entities::State& s) { frozen = s.frozen; });
      EXPECT_FALSE(frozen);
      const world::Entity target = worldpop::combatTarget({e.a, e.b});
      EXPECT_TRUE(target.a == 0 && target.b == 0) << "still fighting";
    }
    EXPECT_EQ(count(ids::kClearPedTasks), 6);
    EXPECT_EQ(lastWords(ids::kBlockNonTemporaryEvents).back(), 0u);
    EXPECT_EQ(lastWords(ids::kPauseClock), (std::vector<uint64_t>{0, 0}));
    EXPECT_FALSE(o.freeze || o.riot || o.freezeClock);
    EXPECT_TRUE(::world::runtime().frozen.empty());
    EXPECT_TRUE(::world::runtime().rioters.empty());
    TearDown();
  }
  // Nothing of them on: the clock is left to the game.
  SetUp();
  onGame([] { ::world::turnOffExcept(keepNothing); });
  EXPECT_EQ(count(ids::kPauseClock), 0);
  EXPECT_EQ(count(ids::kFreezeEntity), 0);
}

// Calls of a native with these words since the last clear.
int callsWith(uint64_t id, const std::vector<uint64_t>& words) {
  int n = 0;
  for (const worldfx::Call& c : worldfx::calls()) n += c.id == id && c.words == words;
  return n;
}

// Experimental Options off during play: the Traffic & Peds rows and Gravity
// hold nothing in the game, what a row set is given back once as its own
// switch-off gives it, and the rows keep the player's values; on again, each
// holds again.
TEST_F(World, ExperimentalOptionsOffHoldNothingOfTheExperimentalWorldRows) {
  struct Case {
    const char* row;
    void (*set)();          // as the player sets the row
    bool (*held)();         // since the last clear
    bool (*givenBack)();    // since the last clear
    bool (*kept)();         // the row's value
  };
  const Case cases[] = {
      {"Peds Flee From You", [] { ::world::options().pedsFlee = true; },
       [] { return callsWith(ids::kAllRandomPedsFlee, {me().a, me().b}) > 0; }, [] { return true; },
       [] { return ::world::options().pedsFlee; }},
      {"No Random Police",
       [] {
         ::world::options().noRandomPolice = true;
         onGame([] { game::invokeNative(ids::kCreateRandomCops, false); });
       },
       [] { return callsWith(ids::kCreateRandomCops, {0}) > 0; },
       [] { return count(ids::kCreateRandomCops) == 1 && lastWords(ids::kCreateRandomCops) == std::vector<uint64_t>{1}; },
       [] { return ::world::options().noRandomPolice; }},
      {"Traffic Density x0.5", [] { ::world::options().trafficDensity = 2; },
       [] { return callsWith(ids::kVehicleDensity, {floatWord(0.5f)}) > 0; }, [] { return true; },
       [] { return ::world::options().trafficDensity == 2; }},
      {"Traffic Density None", [] { ::world::options().trafficDensity = 0; },
       [] { return count(ids::kAmbientVehicleRange) > 0 && lastWords(ids::kRandomTrains) != std::vector<uint64_t>{1}; },
       [] {
         return count(ids::kRandomTrains) == 1 && lastWords(ids::kRandomTrains) == std::vector<uint64_t>{1} &&
                lastWords(ids::kRandomBoats) == std::vector<uint64_t>{1};
       },
       [] { return ::world::options().trafficDensity == 0; }},
      {"Pedestrian Density x0.25", [] { ::world::options().pedDensity = 1; },
       [] { return callsWith(ids::kPedDensity, {floatWord(0.25f)}) > 0; }, [] { return true; },
       [] { return ::world::options().pedDensity == 1; }},
      {"Gravity Very Low",
       [] {
         ::world::options().gravity = 2;
         onGame([] { game::invokeNative(ids::kGravityLevel, 2); });
       },
       [] { return tgweather::gravityLevel() == 2; },
       [] { return count(ids::kGravityLevel) == 1 && tgweather::gravityLevel() == 0; },
       [] { return ::world::options().gravity == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SetUp();
    c.set();
    tickUntil(now + 1.0);
    EXPECT_TRUE(c.held()) << "held while the options are on";

    ui::experimentalOptions = false;
    worldfx::clear();
    tickUntil(now + 2.0);
    EXPECT_FALSE(c.held()) << "held with the options off";
    EXPECT_TRUE(c.givenBack()) << "what it set given back, once";
    EXPECT_TRUE(c.kept()) << "the row keeps the player's value";

    ui::experimentalOptions = true;
    worldfx::clear();
    tickUntil(now + 1.0);
    EXPECT_TRUE(c.held()) << "held again once they are on";
    TearDown();
  }
}

// Density None with the options off sweeps nothing: the cars around stay.
TEST_F(World, DensityNoneSweepsNothingWhileExperimentalOptionsAreOff) {
  ::world::options().trafficDensity = 0;
  ui::experimentalOptions = false;
  const game::Entity car = make(entities::kVehicle, 30, 0);
  tickUntil(now + 3.0);
  EXPECT_TRUE(exists(car));
  ui::experimentalOptions = true;
  tickUntil(now + 1.0);
  EXPECT_FALSE(exists(car));
}

TEST_F(World, RevealMapAsksTwiceThenSpreadsItsPointsOverFrames) {
  onGame([] { ::world::revealMap(); });
  EXPECT_TRUE(hasNotice("Press Reveal Map again to clear the fog from the whole map. It can't be undone"));
  now += 4.5;
  onGame([] { ::world::revealMap(); });
  EXPECT_FALSE(::world::runtime().revealing) << "more than 4 s apart: only the warning again";
  now += 1.0;
  onGame([] { ::world::revealMap(); });
  EXPECT_TRUE(::world::runtime().revealing);
  EXPECT_TRUE(hasNotice("Revealing the map..."));
  onGame([] { ::world::revealMap(); });
  EXPECT_TRUE(hasNotice("Already revealing the map: give it a few seconds"));
  const uint64_t m = harness::mark();
  const int frames = menufx::onGame([] { jobs::runNext(); }, 100000);
  EXPECT_GT(frames, 2) << "the job yields between frames";
  EXPECT_EQ(count(ids::kFogReveal), 420009);
  EXPECT_EQ(count(ids::kFogUpdate), 1);
  EXPECT_EQ(lastWords(ids::kFogUpdate), (std::vector<uint64_t>{1, 0x36548962}));
  EXPECT_EQ(menufx::countMenuLines(m, "world: reveal map: 420009 points over 14300 x 18300 m in "), 1);
  EXPECT_TRUE(hasNotice("Map revealed: open the pause map"));
  EXPECT_FALSE(::world::runtime().revealing);
}

// Time of Day and Minute move from the game's clock; Freeze Clock holds the
// clock when the game runs it again.
TEST_F(World, TheClockRowsStartFromTheGamesClockAndFreezeClockHoldsIt) {
  ui::resetPages();
  int32_t page = -1;
  onGame([&] { page = ::world::registerTimeWeatherPage(); });
  ASSERT_GE(page, 0);
  const auto row = [&](const char* label) -> ui::Row& {
    for (ui::Row& r : ui::page(page).rows)
      if (r.label == label) return r;
    ADD_FAILURE() << label;
    return ui::page(page).rows[0];
  };
  const auto right = [&](const char* label) { onGame([&] { ui::Row::adjust(row(label), +1); }); };
  worldfx::setting("clock", "2140");
  tick();
  right("Time of Day");
  EXPECT_EQ(lastWords(ids::kSetClockTime), (std::vector<uint64_t>{22, 40, 0, 0}));
  worldfx::setting("clock", "0712");  // the game's clock moved on (a mission, sleeping)
  tick();
  EXPECT_EQ(::world::options().minute, 10);
  right("Time of Day");
  EXPECT_EQ(lastWords(ids::kSetClockTime), (std::vector<uint64_t>{8, 12, 0, 0})) << "the minute stays the game's";
  right("Minute");
  EXPECT_EQ(lastWords(ids::kSetClockTime), (std::vector<uint64_t>{8, 15, 0, 0}));

  // Frozen at 08:15; the game runs its clock again: held there.
  worldfx::setting("clock-runs", "1");
  right("Freeze Clock");
  EXPECT_EQ(lastWords(ids::kPauseClock), (std::vector<uint64_t>{1, 0}));
  worldfx::setting("clock-paused", "0");
  for (int f = 1; f <= 90; ++f) tgweather::frame(f);  // three minutes of the game's clock
  worldfx::clear();
  now += 1.0;
  tick();
  EXPECT_EQ(lastWords(ids::kSetClockTime), (std::vector<uint64_t>{8, 15, 0, 0}));
  EXPECT_EQ(lastWords(ids::kPauseClock), (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(::world::options().hour, 8);
  EXPECT_EQ(::world::options().minute, 15);
  // Off: the clock runs and is not held.
  right("Freeze Clock");
  for (int f = 91; f <= 270; ++f) tgweather::frame(f);  // six minutes
  worldfx::clear();
  now += 1.0;
  tick();
  EXPECT_EQ(count(ids::kSetClockTime), 0);
  EXPECT_EQ(::world::options().minute, 20);
  ui::resetPages();
}

TEST_F(World, ClockAndForceMissionFail) {
  onGame([] { ::world::setClock(23, 55); });
  EXPECT_EQ(lastWords(ids::kSetClockTime), (std::vector<uint64_t>{23, 55, 0, 0}));

  player::options().godMode = true;
  onGame([] { ::world::forceMissionFail(); });
  EXPECT_TRUE(hasNotice("Press Force Mission Fail again within 3 s to confirm"));
  now += 3.5;
  onGame([] { ::world::forceMissionFail(); });
  EXPECT_EQ(count(ids::kSetEntityHealth), 0) << "3.5 s later only asks again";
  now += 2.0;
  onGame([] { ::world::forceMissionFail(); });
  EXPECT_FALSE(player::options().godMode);
  ASSERT_EQ(count(ids::kSetEntityHealth), 1);
  const std::vector<uint64_t> w = lastWords(ids::kSetEntityHealth);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[0], me().a);
  EXPECT_EQ(w[2], 0u);
  bool dead = false;
  setState(me(), [&](entities::State& s) { dead = s.dead; });
  EXPECT_TRUE(dead);
}
}  // namespace
