/*
 * Applies the world options on each tick and carries out the one-off world actions. tick reads
 * g_options, keeps deadlines and held state in g_runtime, and hands on to the clock, weather and
 * weather fix ticks. Area clearing, freezing and riots all start from collectNearby, which gathers
 * peds and vehicles around the player, and then check game::isSpared before touching what they
 * found. The frozen and rioters lists remember who was changed, so that turnOff and turnOffExcept
 * can undo it along with the game-wide settings.
 */
#include "player/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/create.h"
#include "core/engine.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "player/weather.h"
#include "player/weatherfix.h"
#include "player/world_natives.h"
#include "ui/menu.h"

namespace world {

namespace {
constexpr int kLastSeat = 7;  // seats -1 (the driver) to 7

Options g_options;
Runtime g_runtime;

const float kRadii[] = {25.0f, 50.0f, 100.0f, 250.0f};
// Step 4 is the normal density, 1.0: tick sends nothing for it, so only the other six steps ever
// reach the natives.
const float kDensity[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

using game::Entity;

bool contains(const std::vector<Entity>& list, const Entity& e) {
  return std::find(list.begin(), list.end(), e) != list.end();
}

// Drops handles whose entity is gone, so that the frozen and rioters lists don't fill up with dead
// entries.
void prune(std::vector<Entity>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Entity& e) { return !game::entityExists(e); }),
             list.end());
}

Entity seat(const Entity& vehicle, int s) {
  game::begin(natives::kPedInVehicleSeat);
  game::push(vehicle);
  game::push((int32_t)s);
  return game::readEntity(game::call());
}

bool boolOf(uint64_t id, const Entity& e) {
  game::begin(id);
  game::push(e);
  return game::readBool(game::call());
}

int populationType(const Entity& e) {
  game::begin(natives::kPopulationType);
  game::push(e);
  return game::readInt(game::call());
}

bool isPlayerPed(const Entity& e) { return boolOf(natives::kIsPedAPlayer, e); }

// An entity of a story mission (population type 7) that the menu did not spawn.
bool storyMission(const Entity& e) { return !game::isMenuSpawned(e) && populationType(e) == 7; }

// `ids` must hold three natives, which all get the same multiplier. The setting isn't latched:
// tick repeats the calls for as long as a step other than 4 is picked.
void densityThisFrame(const uint64_t* ids, float value) {
  for (int i = 0; i < 3; ++i) game::invokeNative(ids[i], value);
}

// Zero handles, duplicates and whatever comes after the list holds `most` entries are dropped
// silently, so overlapping searches can feed one list.
void addUnique(std::vector<Entity>& list, const Entity& e, int most) {
  if (e.zero() || (int)list.size() >= most || contains(list, e)) return;
  list.push_back(e);
}

// Releases come first, then unspared peds on foot and vehicles found within 80 m are frozen. An
// entry stays listed when the player moves away from it, so unfreezeAll can still release it.
void freezePass() {
  const Nearby nearby = collectNearby(80.0f, 96, 8);
  const game::Spared spared = game::sparedNow();
  // What became the player's own since (the car they got into, a ped hired)
  // is let go.
  std::vector<Entity>& frozen = g_runtime.frozen;
  // No ++i after an erase, because the next entry has moved into this slot. Vanished entities are
  // stepped over here and left to prune at the end.
  for (size_t i = 0; i < frozen.size();) {
    if (!game::entityExists(frozen[i]) || !game::isSpared(frozen[i], spared)) {
      ++i;
      continue;
    }
    game::invokeNative(natives::kFreezeEntity, frozen[i], false);
    frozen.erase(frozen.begin() + (long)i);
  }
  for (const Entity& ped : nearby.peds) {
    if (game::isSpared(ped, spared)) continue;
    // Peds sitting in a vehicle aren't frozen themselves; the vehicle loop below deals with what
    // they ride in.
    game::begin(natives::kIsPedInAnyVehicle);
    game::push(ped);
    game::push(false);
    game::push(false);
    game::push(false);
    if (game::readBool(game::call())) continue;
    if (contains(g_runtime.frozen, ped)) continue;
    game::invokeNative(natives::kFreezeEntity, ped, true);
    g_runtime.frozen.push_back(ped);
  }
  for (const Entity& v : nearby.vehicles) {
    if (game::isSpared(v, spared) || contains(g_runtime.frozen, v)) continue;
    game::invokeNative(natives::kFreezeEntity, v, true);
    g_runtime.frozen.push_back(v);
  }
  prune(g_runtime.frozen);
}

// Takes up to 24 unspared peds near the player, arms each newcomer and sends it to fight another
// candidate or, when allowed, the player.
void riotPass() {
  const Nearby nearby = collectNearby(60.0f, 32, 6);
  const Entity player = game::playerPed();
  const game::Spared spared = game::sparedNow();
  std::vector<Entity> candidates;
  for (const Entity& ped : nearby.peds) {
    if (candidates.size() >= 24) break;
    if (!game::isSpared(ped, spared)) candidates.push_back(ped);
  }
  const int n = (int)candidates.size();
  for (int i = 0; i < n; ++i) {
    const Entity& ped = candidates[(size_t)i];
    game::begin(natives::kIsPedDeadOrDying);
    game::push(ped);
    game::push(true);
    if (game::readBool(game::call())) continue;
    // Being in rioters means a ped was already armed, so a later pass only picks a target for it.
    // The same list tells calmRioters whom to release.
    if (!contains(g_runtime.rioters, ped)) {
      game::giveCheatLoadout(ped, i % 3);
      game::invokeNative(natives::kBlockNonTemporaryEvents, ped, true);
      g_runtime.rioters.push_back(ped);
    }
    Entity target;
    // With riotIncludesYou on, one roll in four picks the player. Otherwise the pick lies 1 to n -
    // 1 places after i, wrapped round, so it can't land on i itself: with n = 5, i = 3 and a
    // remainder of 2, (2 + 3 + 1) % 5 gives 1. A lone candidate gets no ped as target.
    if (g_options.riotIncludesYou && rand() % 4 == 0)
      target = player;
    else if (n > 1)
      target = candidates[(size_t)(((rand() % (n - 1)) + i + 1) % n)];
    if (target.zero() || target == ped) continue;
    game::begin(natives::kIsPedInCombat);
    game::push(ped);
    game::push(target);
    if (game::readBool(game::call())) continue;
    game::invokeNative(natives::kTaskCombatPed, ped, target, 0, 0, 0, 0);
  }
  prune(g_runtime.rioters);
}

// "population types 5:3 7:1, mission-entity flag 1, Lumicade's 0"
std::string populationSummary(const Nearby& n) {
  // Types 0 to 15 have a counter each; a value outside that range goes to `other`, which keeps the
  // array index valid.
  int types[16] = {}, other = 0, mission = 0, menu = 0;
  auto note = [&](const Entity& e) {
    const int t = populationType(e);
    if (t >= 0 && t < 16)
      ++types[t];
    else
      ++other;
    mission += boolOf(natives::kIsMissionEntity, e) ? 1 : 0;
    menu += game::isMenuSpawned(e) ? 1 : 0;
  };
  for (const Entity& e : n.peds) note(e);
  for (const Entity& e : n.vehicles) note(e);
  std::string text = "population types";
  for (int t = 0; t < 16; ++t)
    if (types[t]) text += util::format(" %d:%d", t, types[t]);
  if (other) text += util::format(" other:%d", other);
  text += util::format(", mission-entity flag %d, Lumicade's %d", mission, menu);
  return text;
}
}  // namespace

Options& options() { return g_options; }
Runtime& runtime() { return g_runtime; }
// Resets the variables alone and calls no native: what is frozen in the game stays frozen and is
// no longer listed.
void resetState() {
  g_options = Options{};
  g_runtime = Runtime{};
}

// An index outside the table is clamped to its ends: -2 gives 25 m and 9 gives 250 m.
float clearRadius(int index) { return kRadii[index < 0 ? 0 : index > 3 ? 3 : index]; }

// How many peds collectNearby may use as further search centres: the 25 m choice gives 4, 50 m
// gives 10, 100 m gives 20 and 250 m gives 40.
int spreadFor(float radius) {
  if (radius <= 30.0f) return 4;
  if (radius <= 60.0f) return 10;
  if (radius <= 120.0f) return 20;
  return 40;
}

bool isSpared(const Entity& e, const Entity& playerVehicle) {
  return game::isSpared(e, game::sparedWith(playerVehicle));
}

// Works in three passes: a search around the player, searches around up to `spread` of the peds
// found, then the seats of the vehicles found. The later passes measure the distance to the player
// themselves, since a search around another ped can reach past `radius`. Both lists are empty when
// there is no player ped.
Nearby collectNearby(float radius, int most, int spread) {
  Nearby out;
  const Entity player = game::playerPed();
  if (player.zero() || !game::entityExists(player)) return out;
  const game::Vector3 at = game::entityCoords(player);
  const Entity playerVehicle = game::playerVehicle();
  for (const Entity& e : game::nearbyPeds(radius, most)) addUnique(out.peds, e, most);
  for (const Entity& e : game::nearbyVehicles(radius, most)) addUnique(out.vehicles, e, most);
  auto near = [&](const Entity& e) { return game::distance(game::entityCoords(e), at) <= radius; };
  // out.peds grows while this loop runs, so peds found here become search centres in turn, until
  // `spread` is used up, the ped list is full or no ped is left.
  for (size_t i = 0; spread > 0 && (int)out.peds.size() < most && i < out.peds.size(); ++i) {
    --spread;
    // Must be a copy: addUnique below may push into out.peds and reallocate it, which would leave
    // a reference dangling.
    const Entity ped = out.peds[i];
    if (!game::entityExists(ped)) continue;
    for (const Entity& e : game::pedsNear(ped, 64))
      if (!e.zero() && e != player && near(e) && !isPlayerPed(e)) addUnique(out.peds, e, most);
    for (const Entity& e : game::vehiclesNear(ped, 32))
      if (!e.zero() && e != playerVehicle && near(e)) addUnique(out.vehicles, e, most);
  }
  // Only out.peds grows here, so the references into out.vehicles stay valid.
  for (const Entity& v : out.vehicles)
    for (int s = -1; s <= kLastSeat; ++s) {
      const Entity p = seat(v, s);
      if (!p.zero() && p != player && game::entityExists(p) && near(p) && !isPlayerPed(p)) addUnique(out.peds, p, most);
    }
  return out;
}

// `what` is 0 for everything, 1 for peds and 2 for vehicles. `density` marks tick's sweep for a
// density of None, which also keeps menu-spawned entities. The vehicles to keep are settled before
// any deletion by hand, because the ped pass must know who sits in one. Without a player ped all
// counts stay as constructed.
ClearResult clearArea(float radius, int what, int spread, bool log, bool density) {
  ClearResult r;
  const Entity player = game::playerPed();
  if (player.zero() || !game::entityExists(player)) return r;
  const game::Vector3 at = game::entityCoords(player);
  const Entity vehicle = game::playerVehicle();
  game::begin(natives::kPlayersLastVehicle);
  const Entity last = game::readEntity(game::call());
  const Nearby nearby = collectNearby(radius, 400, spread);
  if (log)
    util::log("world: clear %.0f m found %d peds, %d vehicles; %s", radius, (int)nearby.peds.size(),
              (int)nearby.vehicles.size(), populationSummary(nearby).c_str());
  // Runs after the search on purpose: what the game's own clear takes away is already in the
  // lists, and the loops below count a vanished entity as removed.
  if (what == 0 && !density && ui::experimentalOptions) {
    game::invokeNative(natives::kClearArea, at, radius, (uint32_t)0x0B5C0583);
    game::invokeNative(natives::kStopFireInRange, at, radius);
    game::invokeNative(natives::kRemoveDecalsInRange, at, radius);
  }
  const bool spare = g_options.spareStoryMissions;
  const game::Spared spared = game::sparedWith(vehicle);
  std::vector<Entity> keptVehicles;
  for (const Entity& v : nearby.vehicles) {
    if (!game::entityExists(v)) continue;
    bool kept = (!vehicle.zero() && v == vehicle) || (!last.zero() && v == last);
    if (!kept && spare && storyMission(v)) kept = true;
    // A density sweep for peds alone keeps each vehicle, and inKeptVehicle then keeps the people
    // inside, so it removes only peds on foot.
    if (!kept && density && (game::isMenuSpawned(v) || what == 1)) kept = true;
    // One occupant worth keeping keeps the whole vehicle, and the search stops at that seat.
    for (int s = -1; s <= kLastSeat && !kept; ++s) {
      const Entity p = seat(v, s);
      if (p.zero() || !game::entityExists(p)) continue;
      kept = game::isSpared(p, spared) || (spare && storyMission(p)) || (density && game::isMenuSpawned(p));
    }
    if (kept) keptVehicles.push_back(v);
  }
  auto inKeptVehicle = [&](const Entity& ped) {
    for (const Entity& v : keptVehicles)
      for (int s = -1; s <= kLastSeat; ++s)
        if (seat(v, s) == ped) return true;
    return false;
  };
  if (what != 2) {
    for (Entity ped : nearby.peds) {
      if (!game::entityExists(ped)) {
        ++r.pedsRemoved;
        continue;
      }
      if (game::isSpared(ped, spared) || (spare && storyMission(ped)) || (density && game::isMenuSpawned(ped)) ||
          inKeptVehicle(ped)) {
        ++r.kept;
        continue;
      }
      if (game::deleteEntity(ped)) ++r.pedsRemoved;
    }
  }
  if (what != 1) {
    for (Entity v : nearby.vehicles) {
      if (!game::entityExists(v)) {
        ++r.vehiclesRemoved;
        continue;
      }
      if (contains(keptVehicles, v)) {
        ++r.kept;
        continue;
      }
      // Occupants are deleted before their vehicle and aren't added to pedsRemoved. A spared one
      // would already have put the vehicle in keptVehicles.
      for (int s = -1; s <= kLastSeat; ++s) {
        Entity p = seat(v, s);
        if (!p.zero() && game::entityExists(p) && !isPlayerPed(p)) game::deleteEntity(p);
      }
      if (game::deleteEntity(v)) ++r.vehiclesRemoved;
    }
  }
  // Deleted entities may have been frozen or rioting, so both lists are trimmed right away.
  prune(g_runtime.frozen);
  prune(g_runtime.rioters);
  return r;
}

void clearAreaNow() {
  static const char* const kRadiusLabels[] = {"25 m", "50 m", "100 m", "250 m"};
  static const char* const kWhatLabels[] = {"Everything", "Peds", "Vehicles"};
  const int ri = g_options.clearRadius < 0 ? 0 : g_options.clearRadius > 3 ? 3 : g_options.clearRadius;
  // A choice outside 0 to 2 falls back to 0, everything, and so also stays inside kWhatLabels.
  const int what = g_options.clearWhat < 0 || g_options.clearWhat > 2 ? 0 : g_options.clearWhat;
  const float radius = kRadii[ri];
  const ClearResult r = clearArea(radius, what, spreadFor(radius), true, false);
  const std::string suffix = r.kept > 0 ? util::format(", kept %d (yours or story mission)", r.kept) : std::string();
  const std::string label = i18n::tr(kRadiusLabels[ri]);
  if (what == 1)
    util::notify("Cleared %s: %d peds%s", label.c_str(), r.pedsRemoved, suffix.c_str());
  else if (what == 2)
    util::notify("Cleared %s: %d vehicles%s", label.c_str(), r.vehiclesRemoved, suffix.c_str());
  else
    util::notify("Cleared %s: %d peds, %d vehicles%s", label.c_str(), r.pedsRemoved, r.vehiclesRemoved,
                 suffix.c_str());
  if (r.pedsRemoved == 0 && r.vehiclesRemoved == 0 && r.kept > 0 && g_options.spareStoryMissions)
    util::notify("Everything here counts as a story mission's: switch off Spare Story Missions to clear it");
  util::log("world: clear %s (%s): %d peds, %d vehicles removed, %d kept, game clear %s", kRadiusLabels[ri],
            kWhatLabels[what], r.pedsRemoved, r.vehiclesRemoved, r.kept,
            what == 0 && ui::experimentalOptions ? "on" : "off");
}

// Emptying the list makes a second call do nothing, so the callers needn't check whether Freeze is
// on.
void unfreezeAll() {
  for (const Entity& e : g_runtime.frozen)
    if (game::entityExists(e)) game::invokeNative(natives::kFreezeEntity, e, false);
  g_runtime.frozen.clear();
}

// Lifts the event block and clears the combat task; the weapons handed out in riotPass are not
// taken back.
void calmRioters() {
  for (const Entity& e : g_runtime.rioters)
    if (game::entityExists(e)) {
      game::invokeNative(natives::kBlockNonTemporaryEvents, e, false);
      game::invokeNative(natives::kClearPedTasks, e, false, false);
    }
  g_runtime.rioters.clear();
}

// Settings that must be repeated are sent on each call, while slower work waits for its deadline
// in g_runtime, moved on by a fixed interval whenever it runs. Without a player ped nothing below
// happens, the clock and weather ticks included.
void tick(double now) {
  const Entity player = game::playerPed();
  if (player.zero()) return;
  Options& o = g_options;
  Runtime& rt = g_runtime;
  // A changed speed is sent again on each tick. timeScaleHeld makes the return to 1.0 a single
  // call, after which the time scale is left alone.
  if (std::fabs(o.gameSpeed - 1.0f) > 0.001f) {
    game::invokeNative(natives::kSetTimeScale, o.gameSpeed);
    rt.timeScaleHeld = true;
  } else if (rt.timeScaleHeld) {
    game::invokeNative(natives::kSetTimeScale, 1.0f);
    rt.timeScaleHeld = false;
  }
  // Experimental Options off: the Traffic & Peds rows and Gravity hold
  // nothing, keeping their values; what they set goes back once.
  const bool experimental = ui::experimentalOptions;
  const int turned = ui::experimentalTurned(rt.experimentalOff);
  if (turned < 0) {
    if (o.noRandomPolice) game::invokeNative(natives::kCreateRandomCops, true);
    if (o.gravity != 0) game::invokeNative(natives::kGravityLevel, 0);
  } else if (turned > 0) {
    // A zero deadline lets the police call go out on this very tick instead of waiting out an old
    // interval.
    rt.nextPolice = 0;
    if (o.gravity != 0) game::invokeNative(natives::kGravityLevel, o.gravity);
  }
  // With Experimental Options off both read as step 4, which the tests below treat as normal. A
  // traffic choice of None therefore also gives trains and boats back.
  const int32_t traffic = experimental ? o.trafficDensity : 4, peds = experimental ? o.pedDensity : 4;
  if (traffic != 4 && traffic >= 0 && traffic < 7) {
    static const uint64_t ids[3] = {natives::kVehicleDensity, natives::kRandomVehicleDensity,
                                    natives::kParkedVehicleDensity};
    densityThisFrame(ids, kDensity[traffic]);
  }
  if (peds != 4 && peds >= 0 && peds < 7) {
    static const uint64_t ids[3] = {natives::kPedDensity, natives::kScenarioPedDensity, natives::kAmbientPedDensity};
    densityThisFrame(ids, kDensity[peds]);
  }
  if (o.pedsFlee && experimental) game::invokeNative(natives::kAllRandomPedsFlee, player);
  if (o.noRandomPolice && experimental && now >= rt.nextPolice) {
    rt.nextPolice = now + 0.75;
    game::invokeNative(natives::kCreateRandomCops, false);
  }
  if (o.keepAreaClear && now >= rt.nextKeepClear) {
    rt.nextKeepClear = now + 1.5;
    const float radius = clearRadius(o.clearRadius);
    // Uses half the spread of a manual clear, but at least 2, because this repeats: 100 m gives 10
    // and 25 m gives 2.
    clearArea(radius, o.clearWhat, std::max(spreadFor(radius) / 2, 2), false, false);
  }
  // Acts only on a change between None and the rest: going from step 0 to step 2 sends true once
  // to both natives, and going on to step 3 sends nothing.
  if ((traffic == 0) != rt.trainsBoatsOff) {
    game::invokeNative(natives::kRandomTrains, traffic != 0);
    game::invokeNative(natives::kRandomBoats, traffic != 0);
    rt.trainsBoatsOff = traffic == 0;
  }
  if (traffic == 0) game::invokeNative(natives::kAmbientVehicleRange, 0.0f);
  // Both at None sweep everything, traffic alone only vehicles, peds alone only peds. This sweep
  // stands down while Keep Area Clear is on.
  if ((traffic == 0 || peds == 0) && !o.keepAreaClear && now >= rt.nextSweep) {
    rt.nextSweep = now + 1.0;
    const int what = traffic == 0 && peds == 0 ? 0 : traffic == 0 ? 2 : 1;
    clearArea(100.0f, what, 2, false, true);
  }
  clockTick(now);
  weather::tick(now);
  weatherfix::tick(now);
  if (o.freeze && now >= rt.nextFreeze) {
    rt.nextFreeze = now + 1.0;
    freezePass();
  }
  if (o.riot && now >= rt.nextRiot) {
    rt.nextRiot = now + 2.0;
    riotPass();
  }
}

// Calls a native only where an option, a flag or a list shows that something was changed. The
// density multipliers need no call, since tick stops sending them at step 4.
void turnOff() {
  Options& o = g_options;
  Runtime& rt = g_runtime;
  unfreezeAll();
  calmRioters();
  o.keepAreaClear = o.pedsFlee = o.riot = o.freeze = false;
  o.trafficDensity = o.pedDensity = 4;
  // The flag has to decide here, not the density, which was already set back to 4 above.
  if (rt.trainsBoatsOff) {
    game::invokeNative(natives::kRandomTrains, true);
    game::invokeNative(natives::kRandomBoats, true);
    rt.trainsBoatsOff = false;
  }
  if (o.noRandomPolice) {
    o.noRandomPolice = false;
    game::invokeNative(natives::kCreateRandomCops, true);
  }
  if (o.gravity != 0) {
    o.gravity = 0;
    game::invokeNative(natives::kGravityLevel, 0);
  }
  if (std::fabs(o.gameSpeed - 1.0f) > 0.001f) {
    o.gameSpeed = 1.0f;
    game::invokeNative(natives::kSetTimeScale, 1.0f);
  }
  weather::resetIfActive();
}

// `kept` gets the address of an option and tells whether that option is to stay. The address is
// the key, so pass the field inside g_options, never a copy of its value.
void turnOffExcept(bool (*kept)(const void* value)) {
  Options& o = g_options;
  // Never remembered: the next copy starts them off and knows none of the
  // peds they hold.
  o.freeze = false;
  unfreezeAll();
  o.riot = false;
  calmRioters();
  if (o.freezeClock) {
    o.freezeClock = false;
    game::invokeNative(natives::kPauseClock, false, false);
  }
  // Lasting in the game: kept when the next copy restores them.
  Runtime& rt = g_runtime;
  if (o.gravity != 0 && !kept(&o.gravity)) {
    o.gravity = 0;
    game::invokeNative(natives::kGravityLevel, 0);
  }
  if (o.noRandomPolice && !kept(&o.noRandomPolice)) {
    o.noRandomPolice = false;
    game::invokeNative(natives::kCreateRandomCops, true);
  }
  // Trains and boats have no option of their own; they follow trafficDensity, so that is the
  // address asked about.
  if (rt.trainsBoatsOff && !kept(&o.trafficDensity)) {
    o.trafficDensity = Options{}.trafficDensity;
    game::invokeNative(natives::kRandomTrains, true);
    game::invokeNative(natives::kRandomBoats, true);
    rt.trainsBoatsOff = false;
  }
  weather::turnOffExcept(kept);
  if (!kept(&o.slowMotionPreset)) o.slowMotionPreset = Options{}.slowMotionPreset;
  // Game speed comes last because of this early return: a step added below would be skipped
  // whenever the speed is kept or already normal.
  if (kept(&o.gameSpeed) || std::fabs(o.gameSpeed - 1.0f) <= 0.001f) return;
  o.gameSpeed = 1.0f;
  game::invokeNative(natives::kSetTimeScale, 1.0f);
  g_runtime.timeScaleHeld = false;
}

// Needs the restored options in place first. With the flag set, tick sees no change while None
// lasts, and raising the density later switches trains and boats back on.
void adoptKept() {
  // Traffic Density None came with the trains and boats the copy before held off.
  if (g_options.trafficDensity == 0) g_runtime.trainsBoatsOff = true;
}

// The first press only asks for confirmation; a second one in time queues the job. `revealing`
// stays true until the job ends and turns away presses made meanwhile.
void revealMap() {
  Runtime& rt = g_runtime;
  if (!game::hasNative(natives::kFogReveal)) {
    util::notify("Reveal Map: this game build doesn't have the native it needs");
    return;
  }
  if (rt.revealing) {
    util::notify("Already revealing the map: give it a few seconds");
    return;
  }
  const double now = world::clockNow();
  // A press at 10.0 is stored; another at 13.0 is 3 s later and goes ahead, while one at 15.0 is 5
  // s later and asks again.
  if (now - rt.revealFirstPress > 4.0) {
    rt.revealFirstPress = now;
    util::notifyResult("Press Reveal Map again to clear the fog from the whole map. It can't be undone");
    return;
  }
  // Puts the stored press far in the past, so the next reveal has to be confirmed anew.
  rt.revealFirstPress = -100;
  rt.revealing = true;
  util::notify("Revealing the map...");
  // The job may outlive this call, so the lambda captures nothing and reaches the flag through
  // g_runtime instead of the local rt.
  const bool queued = jobs::enqueue("Revealing the map", [] {
    const double start = util::now();
    double lastYield = start;
    int points = 0, frames = 0;
    // A 25 m grid of 733 rows by 573 columns, 420,009 points in all, far too many for one frame.
    for (float y = -8700.0f; y <= 9600.0f; y += 25.0f)
      for (float x = -10500.0f; x <= 3800.0f; x += 25.0f) {
        game::begin(natives::kFogReveal);
        game::push(game::makeVector3(x, y, 0.0f));
        game::push((uint32_t)0x36548962);
        game::call();
        // Time is checked on each 64th point only, and the job gives up the frame once 4 ms have
        // passed since its last wait.
        if (++points % 64 == 0 && util::now() - lastYield >= 0.004) {
          hookapi::scriptWait(0);
          ++frames;
          lastYield = util::now();
        }
      }
    game::invokeNative(natives::kFogUpdate, true, (uint32_t)0x36548962);
    util::log("world: reveal map: %d points over %.0f x %.0f m in %.1f s (%d frames)", points, 14300.0, 18300.0,
              util::now() - start, frames);
    util::notify("Map revealed: open the pause map");
    g_runtime.revealing = false;
  });
  // With no job queued nothing else would clear the flag, and each later press would be told that
  // a reveal is running.
  if (!queued) rt.revealing = false;
}

}  // namespace world
