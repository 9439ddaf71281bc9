/*
 * Answers the script natives about ambient population and keeps the little state they need beside
 * the entity table. native() dispatches on the id under one mutex; combat, flee and hands-up
 * orders go into maps keyed by the ped's handle pair, and later queries read those maps back.
 * Positions, seats, health and the mission flag stay in entities and are reached through
 * entities::with. configure(), addCrowd() and addKindsCrowd() fill the world for a scenario,
 * dump() prints the counts, and reset() empties everything held here but leaves the entities
 * themselves alone.
 */
#include "testgame/world_population.h"

#include "testgame/callargs.h"
#include "testgame/context.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/entities.h"

namespace worldpop {
namespace {
constexpr uint64_t kLastVehicle = 0xF4F4E615D069188Dull;
constexpr uint64_t kIsMissionEntity = 0xB24B442EEC7E6F09ull;
constexpr uint64_t kClearArea = 0x15882A4EC477D569ull;
constexpr uint64_t kIsPedInCombat = 0x9959D871B7A60E03ull;
constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7Bull;
constexpr uint64_t kTaskFleePed = 0x9202831602BAE8A5ull;
constexpr uint64_t kIsPedFleeing = 0xC7E07B7D44331FF4ull;
constexpr uint64_t kTaskHandsUp = 0x865806EF0D154CE6ull;
// The null-model row of the kinds table uses the same number, so both crowds can hold peds whose
// model no catalogue lookup finds.
constexpr uint64_t kCrowdModel = 0x1111;

// Not recursive: addCrowd() and addKindsCrowd() lock it themselves, so nothing that already holds
// it may call them. The helpers in this unnamed namespace expect the caller to hold it.
std::mutex mutex;
world::Entity lastVehicle{0, 0};
// Counts from 1; 0 means no request is waiting and lastVehicle stands as it is.
int64_t lastVehicleIndex = 0;  // the N-th entity made, resolved on first use
std::map<std::pair<uint64_t, uint64_t>, world::Entity> targets;
// Who flees from whom, and who holds their hands up (until which frame; -1: for good).
std::map<std::pair<uint64_t, uint64_t>, world::Entity> fleeing;
std::map<std::pair<uint64_t, uint64_t>, int64_t> handsUp;
// Fights with the player that end at a frame.
std::map<std::pair<uint64_t, uint64_t>, int64_t> fightsUntil;
// Totals of what was added since reset(). They do not fall when a ped or vehicle is removed.
int crowd = 0, kinds = 0;

// The kinds crowd: one row per entity, models of the synthetic catalogue. A
// rider names the row of its vehicle and its seat (-1 the driver).
struct CrowdRow {
  entities::Kind kind;
  const char* model;  // null: a model outside the catalogue (0x1111)
  float dx, dy;
  bool human;
  int32_t health, maxHealth;
  bool dead;
  int vehicleRow, seat;  // -1: on foot
  bool fights;           // fights the player for the crowd's frames
};
// vehicleRow is an index into this same table, so a row inserted or moved above a vehicle means
// renumbering the riders that point at it. The seat column has no effect where vehicleRow is -1.
constexpr CrowdRow kKindsCrowd[] = {
    {entities::kPed, "s_m_y_cop_01", 6, 0, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "g_m_m_guardia_00", 0, 7, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "a_m_y_bystander_00", -8, 0, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "cs_hitman", 0, -9, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "s_m_x_aa_privatesecurityhigh_00", -10, 6, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "a_c_deer", 12, 0, false, 200, 200, false, -1, 0, false},
    {entities::kPed, nullptr, 10, 10, true, 200, 200, false, -1, 0, false},
    {entities::kPed, "a_m_y_bystander_00", 14, 4, true, 0, 200, true, -1, 0, false},    // dead
    {entities::kPed, "a_m_y_bystander_00", 15, -4, true, 15, 200, false, -1, 0, false},  // downed
    {entities::kPed, "s_m_x_aa_bouncerlow_00", 20, 0, true, 200, 200, false, -1, 0, true},
    {entities::kVehicle, "tg_police_cruiser", 25, 5, true, 1000, 1000, false, -1, 0, false},  // row 10
    {entities::kPed, "a_m_y_bystander_00", 25, 5, true, 200, 200, false, 10, -1, false},      // its civilian driver
    {entities::kVehicle, "tg_fire_truck", 30, -5, true, 1000, 1000, false, -1, 0, false},     // row 12
    {entities::kPed, "s_m_m_aa_bouncerhigh_00", 30, -5, true, 200, 200, false, 12, 0, false},  // a passenger
    {entities::kVehicle, "tg_plane", 40, 0, true, 1000, 1000, false, -1, 0, false},
    {entities::kVehicle, "buffalo", 35, 10, true, 1000, 1000, false, -1, 0, false},  // row 15
    {entities::kPed, "a_m_y_bystander_00", 35, 10, true, 0, 200, true, 15, -1, false},  // its shot driver
    {entities::kVehicle, "emerus", 45, -10, true, 1000, 1000, false, -1, 0, false},  // row 17
    {entities::kPed, "s_m_y_cop_01", 45, -10, true, 200, 200, false, 17, -1, false},   // a police driver
    {entities::kVehicle, "emerus", 50, 0, true, 0, 1000, true, -1, 0, false},        // a wreck
    {entities::kVehicle, "coquette4", 55, 5, true, 1000, 1000, false, -1, 0, false},
};

// Lower-cases the name before hashing, so "Buffalo" and "buffalo" give one key. The cast to
// unsigned char matters because tolower is undefined for negative char values.
uint64_t modelKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
int clears = 0, cleared = 0;

using callargs::arg;
using callargs::put;
using callargs::lowFloat;
bool same(const world::Entity& a, const world::Entity& b) { return a.a == b.a && a.b == b.b; }

// Turns a waiting index into a handle once, then drops the index. With index 3 the third entry of
// the table becomes the last vehicle; an index past the end of the table leaves the earlier handle
// in place and is dropped too.
world::Entity resolveLast() {
  if (lastVehicleIndex > 0) {
    const std::vector<world::Entity> all = entities::all();
    if ((size_t)lastVehicleIndex <= all.size()) lastVehicle = all[(size_t)lastVehicleIndex - 1];
    lastVehicleIndex = 0;
  }
  return lastVehicle;
}

// The game's clear: ambient peds and vehicles in range go; mission entities,
// story-mission population, the player and the player's vehicles stay.
void clearArea(const NativeContext* c) {
  // The centre arrives packed as floats in two 64-bit argument slots: x and y in the first, z in
  // the low half of the second. The fourth float is copied along but not used.
  float p[4];
  const uint64_t a = arg(c, 0), b = arg(c, 1);
  memcpy(p, &a, 8);
  memcpy(p + 2, &b, 8);
  const float radius = lowFloat(arg(c, 2));
  // Resolve the last vehicle before anything is removed, because a waiting index counts positions
  // in the entity table and removals change that table.
  const world::Entity keepV = world::playerVehicle(), keepLast = resolveLast();
  const world::Entity player = world::player();
  // The player's own vehicle and who rides in it stay.
  std::vector<world::Entity> riders;
  // First pass: find each entity that has the player in a seat and note it together with everyone
  // else seated in it. This has to be complete before the removal pass, since a rider may come
  // earlier in the table than the vehicle.
  for (const world::Entity& v : entities::all())
    entities::with(v, [&](entities::State& s) {
      bool mine = false;
      for (const world::Entity& x : s.seats) mine = mine || same(x, player);
      if (!mine) return;
      riders.push_back(v);
      for (const world::Entity& x : s.seats) riders.push_back(x);
    });
  ++clears;
  for (const world::Entity& e : entities::all()) {
    bool rider = false;
    for (const world::Entity& r : riders) rider = rider || same(r, e);
    if (rider) continue;
    // Stays false unless the callback below finds the entity in range and unprotected.
    bool go = false;
    entities::with(e, [&](entities::State& s) {
      const float dx = s.pos[0] - p[0], dy = s.pos[1] - p[1], dz = s.pos[2] - p[2];
      // Distance is measured in all three axes and the edge counts as inside: with radius 5, an
      // offset of (3, 4, 0) is cleared and (3, 4, 1) is not.
      go = std::sqrt(dx * dx + dy * dy + dz * dz) <= radius && !s.mission && s.population != 7 &&
           s.kind != entities::kObject;
    });
    // The removal waits until the callback has returned, so the entity's state is not in use while
    // it goes. Only removals that report success are counted.
    if (go && !same(e, keepV) && !same(e, keepLast) && entities::remove(e)) ++cleared;
  }
}
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case kLastVehicle: {
      const world::Entity v = resolveLast();
      const bool live = entities::exists(v);
      // A handle whose entity is gone is answered as zero in both result slots, so scripts do not
      // receive a stale vehicle.
      put(c, 0, live ? v.a : 0);
      put(c, 1, live ? v.b : 0);
      return true;
    }
    case kIsMissionEntity: {
      bool m = false;
      // m starts false, so a handle for which the callback does not run is reported as no mission
      // entity.
      entities::with({arg(c, 0), arg(c, 1)}, [&](entities::State& s) { m = s.mission; });
      put(c, 0, m ? 1 : 0);
      return true;
    }
    case kClearArea:
      clearArea(c);
      return true;
    case kTaskCombatPed:
      // Only the ped has to exist; the target is stored as given. A second order replaces the
      // first, so a ped has one target at a time.
      if (entities::exists({arg(c, 0), arg(c, 1)}))
        targets[{arg(c, 0), arg(c, 1)}] = world::Entity{arg(c, 2), arg(c, 3)};
      return true;
    case kIsPedInCombat: {
      auto end = fightsUntil.find({arg(c, 0), arg(c, 1)});
      // Timed fights end lazily, here, when somebody asks. A fight set to end at frame 300 is
      // dropped by the first query at frame 300 or later; until then combatTarget() and dump()
      // still show it.
      if (end != fightsUntil.end() && world::frame() >= end->second) {
        targets.erase(end->first);
        fightsUntil.erase(end);
      }
      auto it = targets.find({arg(c, 0), arg(c, 1)});
      // True only for the very target the ped was told to fight; a ped busy with somebody else
      // answers 0.
      put(c, 0, it != targets.end() && same(it->second, {arg(c, 2), arg(c, 3)}) ? 1 : 0);
      return true;
    }
    // TASK_FLEE_PED(ped, from, distance, time)
    case kTaskFleePed:
      // Unlike the combat order, both the ped and the one it flees from must exist, otherwise
      // nothing is recorded.
      if (entities::exists({arg(c, 0), arg(c, 1)}) && entities::exists({arg(c, 2), arg(c, 3)}))
        fleeing[{arg(c, 0), arg(c, 1)}] = world::Entity{arg(c, 2), arg(c, 3)};
      return true;
    case kIsPedFleeing:
      // Whom the ped flees from plays no part in the answer. Distance and time from the order are
      // not stored, so the row lasts until reset().
      put(c, 0, fleeing.count({arg(c, 0), arg(c, 1)}) ? 1 : 0);
      return true;
    // TASK_HANDS_UP(ped, ms, facing, ...)
    case kTaskHandsUp: {
      // A negative time is stored as -1, for good. Otherwise milliseconds become frames at 16 ms
      // each, plus one so that even 0 ms reaches the next frame: 1000 ms at frame 100 gives 100 +
      // 62 + 1 = 163.
      const int32_t ms = (int32_t)arg(c, 2);
      if (entities::exists({arg(c, 0), arg(c, 1)}))
        handsUp[{arg(c, 0), arg(c, 1)}] = ms < 0 ? -1 : world::frame() + ms / 16 + 1;
      return true;
    }
    default:
      // False tells the caller that the id is not one of these and its results were not set.
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  if (key == "kinds-crowd") {
    char* end = nullptr;
    const long long frames = strtoll(value.c_str(), &end, 10);
    // An empty value needs its own test: strtoll stops at once on the terminating zero, so *end
    // alone would accept it as 0.
    if (value.empty() || *end || frames < 1) return -1;
    addKindsCrowd(frames);
    return 1;
  }
  if (key != "last-vehicle" && key != "crowd") return 0;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  // The limit of 500 applies to the crowd only; a last-vehicle index may be larger, and 0 cancels
  // a waiting one.
  if (value.empty() || *end || n < 0 || (key == "crowd" && n > 500)) return -1;
  if (key == "crowd") {
    addCrowd((int)n);
    return 1;
  }
  std::lock_guard<std::mutex> lock(mutex);
  // Only the number is kept, so the setting may come before the entity it refers to has been made.
  lastVehicleIndex = n;
  return 1;
}

void addCrowd(int n) {
  float at[4] = {};
  entities::position(world::player(), at);
  for (int i = 0; i < n; ++i) {
    // Rings of twelve, 8 m apart, from 10 m out.
    const float angle = (float)(i % 12) * 0.5235988f, r = 10.0f + 8.0f * (float)(i / 12);
    const float p[3] = {at[0] + r * std::cos(angle), at[1] + r * std::sin(angle), at[2]};
    const world::Entity e = entities::create(entities::kPed, kCrowdModel, p, 0.0f, 0.0f);
    entities::with(e, [](entities::State& s) { s.visible = true; });
  }
  std::lock_guard<std::mutex> lock(mutex);
  crowd += n;
}

std::vector<world::Entity> addKindsCrowd(int64_t fightFrames) {
  float at[4] = {};
  entities::position(world::player(), at);
  constexpr size_t n = sizeof kKindsCrowd / sizeof kKindsCrowd[0];
  std::vector<world::Entity> made;
  // First pass: make every entity, so that made[i] matches table row i when the second pass looks
  // up vehicles by row.
  for (const CrowdRow& r : kKindsCrowd) {
    const float p[3] = {at[0] + r.dx, at[1] + r.dy, at[2]};
    const world::Entity e = entities::create(r.kind, r.model ? modelKey(r.model) : 0x1111, p, 0.0f, 0.0f);
    entities::with(e, [&](entities::State& s) {
      s.visible = true;
      s.human = r.human;
      s.health = r.health;
      s.maxHealth = r.maxHealth;
      s.dead = r.dead;
    });
    made.push_back(e);
  }
  const world::Entity player = world::player();
  std::lock_guard<std::mutex> lock(mutex);
  for (size_t i = 0; i < n; ++i) {
    const CrowdRow& r = kKindsCrowd[i];
    // Seat numbers start at -1 for the driver while the array starts at 0, hence the +1: the
    // driver goes to seats[0], a passenger in seat 0 to seats[1].
    if (r.vehicleRow >= 0)
      entities::with(made[(size_t)r.vehicleRow], [&](entities::State& s) { s.seats[r.seat + 1] = made[i]; });
    if (r.fights) {
      // Target and end frame are written together. At frame 200 with fightFrames 100, the
      // in-combat query turns false from frame 300 on.
      targets[{made[i].a, made[i].b}] = player;
      fightsUntil[{made[i].a, made[i].b}] = world::frame() + fightFrames;
    }
  }
  kinds += (int)n;
  return made;
}

void setLastVehicle(const world::Entity& e) {
  std::lock_guard<std::mutex> lock(mutex);
  // Also drops a waiting index; otherwise the next resolveLast() would overwrite the handle set
  // here.
  lastVehicle = e;
  lastVehicleIndex = 0;
}

world::Entity combatTarget(const world::Entity& ped) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = targets.find({ped.a, ped.b});
  return it == targets.end() ? world::Entity{0, 0} : it->second;
}

int clearAreaCalls() { return clears; }

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  lastVehicle = {0, 0};
  lastVehicleIndex = 0;
  targets.clear();
  fleeing.clear();
  handsUp.clear();
  fightsUntil.clear();
  clears = cleared = crowd = kinds = 0;
}

void tasksCleared(const world::Entity& ped) {
  std::lock_guard<std::mutex> lock(mutex);
  // The end frame goes with the target, so a later combat order is not cut short by the old
  // deadline.
  targets.erase({ped.a, ped.b});
  fightsUntil.erase({ped.a, ped.b});
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  // Peds, vehicles and frozen ones are counted from the entity table at this moment; the other
  // figures come from the state held here.
  int peds = 0, vehicles = 0, frozen = 0;
  for (const world::Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) {
      peds += s.kind == entities::kPed;
      vehicles += s.kind == entities::kVehicle;
      frozen += s.frozen;
    });
  fprintf(f,
          "population peds %d vehicles %d frozen %d game-clears %d game-cleared %d combat %zu fleeing %zu hands-up %zu "
          "crowd %d kinds-crowd %d\n",
          peds, vehicles, frozen, clears, cleared, targets.size(), fleeing.size(), handsUp.size(), crowd, kinds);
}
}  // namespace worldpop
