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
constexpr uint64_t kTaskFleePed = 0x9202831602BAE8A5ull;
constexpr uint64_t kIsPedFleeing = 0xC7E07B7D44331FF4ull;
constexpr uint64_t kTaskHandsUp = 0x865806EF0D154CE6ull;
constexpr uint64_t kCrowdModel = 0x1111;

std::mutex mutex;
world::Entity lastVehicle{0, 0};
int64_t lastVehicleIndex = 0;  // the N-th entity made, resolved on first use
std::map<std::pair<uint64_t, uint64_t>, world::Entity> targets;
// Who flees from whom, and who holds their hands up (until which frame; -1: for good).
std::map<std::pair<uint64_t, uint64_t>, world::Entity> fleeing;
std::map<std::pair<uint64_t, uint64_t>, int64_t> handsUp;
int crowd = 0;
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
    // TASK_FLEE_PED(ped, from, distance, time)
    case kTaskFleePed:
      if (entities::exists({arg(c, 0), arg(c, 1)}) && entities::exists({arg(c, 2), arg(c, 3)}))
        fleeing[{arg(c, 0), arg(c, 1)}] = world::Entity{arg(c, 2), arg(c, 3)};
      return true;
    case kIsPedFleeing:
      put(c, 0, fleeing.count({arg(c, 0), arg(c, 1)}) ? 1 : 0);
      return true;
    // TASK_HANDS_UP(ped, ms, facing, ...)
    case kTaskHandsUp: {
      const int32_t ms = (int32_t)arg(c, 2);
      if (entities::exists({arg(c, 0), arg(c, 1)}))
        handsUp[{arg(c, 0), arg(c, 1)}] = ms < 0 ? -1 : world::frame() + ms / 16 + 1;
      return true;
    }
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  if (key != "last-vehicle" && key != "crowd") return 0;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end || n < 0 || (key == "crowd" && n > 500)) return -1;
  if (key == "crowd") {
    addCrowd((int)n);
    return 1;
  }
  std::lock_guard<std::mutex> lock(mutex);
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
  fleeing.clear();
  handsUp.clear();
  clears = cleared = crowd = 0;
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
  fprintf(f,
          "population peds %d vehicles %d frozen %d game-clears %d game-cleared %d combat %zu fleeing %zu hands-up %zu "
          "crowd %d\n",
          peds, vehicles, frozen, clears, cleared, targets.size(), fleeing.size(), handsUp.size(), crowd);
}
}  // namespace worldpop
