#include "testgame/world_population.h"

#include "testgame/callargs.h"
#include "testgame/context.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "testgame/entities.h"

namespace worldpop {
namespace {
constexpr uint64_t kLastVehicle = 0xF4F4E615D069188Dull;
constexpr uint64_t kIsMissionEntity = 0xB24B442EEC7E6F09ull;
constexpr uint64_t kClearArea = 0x15882A4EC477D569ull;
constexpr uint64_t kIsPedInCombat = 0x9959D871B7A60E03ull;
constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7Bull;

std::mutex mutex;
world::Entity lastVehicle{0, 0};
int64_t lastVehicleIndex = 0;  // the N-th entity made, resolved on first use
std::map<std::pair<uint64_t, uint64_t>, world::Entity> targets;
int clears = 0, cleared = 0;

using callargs::arg;
using callargs::put;
using callargs::lowFloat;
bool same(const world::Entity& a, const world::Entity& b) { return a.a == b.a && a.b == b.b; }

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
  float p[4];
  const uint64_t a = arg(c, 0), b = arg(c, 1);
  memcpy(p, &a, 8);
  memcpy(p + 2, &b, 8);
  const float radius = lowFloat(arg(c, 2));
  const world::Entity keepV = world::playerVehicle(), keepLast = resolveLast();
  const world::Entity player = world::player();
  // The player's own vehicle and who rides in it stay.
  std::vector<world::Entity> riders;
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
    bool go = false;
    entities::with(e, [&](entities::State& s) {
      const float dx = s.pos[0] - p[0], dy = s.pos[1] - p[1], dz = s.pos[2] - p[2];
      go = std::sqrt(dx * dx + dy * dy + dz * dz) <= radius && !s.mission && s.population != 7 &&
           s.kind != entities::kObject;
    });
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
      put(c, 0, live ? v.a : 0);
      put(c, 1, live ? v.b : 0);
      return true;
    }
    case kIsMissionEntity: {
      bool m = false;
      entities::with({arg(c, 0), arg(c, 1)}, [&](entities::State& s) { m = s.mission; });
      put(c, 0, m ? 1 : 0);
      return true;
    }
    case kClearArea:
      clearArea(c);
      return true;
    case kTaskCombatPed:
      if (entities::exists({arg(c, 0), arg(c, 1)}))
        targets[{arg(c, 0), arg(c, 1)}] = world::Entity{arg(c, 2), arg(c, 3)};
      return true;
    case kIsPedInCombat: {
      auto it = targets.find({arg(c, 0), arg(c, 1)});
      put(c, 0, it != targets.end() && same(it->second, {arg(c, 2), arg(c, 3)}) ? 1 : 0);
      return true;
    }
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  if (key != "last-vehicle") return 0;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end || n < 0) return -1;
  std::lock_guard<std::mutex> lock(mutex);
  lastVehicleIndex = n;
  return 1;
}

void setLastVehicle(const world::Entity& e) {
  std::lock_guard<std::mutex> lock(mutex);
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
  clears = cleared = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  int peds = 0, vehicles = 0, frozen = 0;
  for (const world::Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) {
      peds += s.kind == entities::kPed;
      vehicles += s.kind == entities::kVehicle;
      frozen += s.frozen;
    });
  fprintf(f, "population peds %d vehicles %d frozen %d game-clears %d game-cleared %d combat %zu\n", peds, vehicles,
          frozen, clears, cleared, targets.size());
}
}  // namespace worldpop
