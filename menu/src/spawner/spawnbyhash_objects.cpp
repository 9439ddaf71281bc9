// Spawn by Hash's objects: placing one on the ground in front of the player
// (or of the vehicle they sit in), past its own size, the list of those
// placed, and deleting them again.
#include <cmath>
#include <cstring>

#include "core/create.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "spawner/spawnbyhash.h"
#include "ui/menu.h"
#include "vehicles/vehicles.h"

namespace spawnByHash {

namespace {
constexpr uint64_t kGetModelDimensions = 0x2FAB58182347222Aull;
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kPlaceOnGround = 0x11DF055CA757AF15ull;
constexpr uint64_t kFreezePosition = 0x294E68AB82610485ull;

std::vector<game::Entity> g_objects;
bool g_freeze = true;

// How far ahead the object goes: its largest extent plus 1.5, at most 30;
// 2.5 without usable dimensions.
float distanceFor(uint64_t key) {
  if (!game::hasNative(kGetModelDimensions)) return 2.5f;
  alignas(16) float lo[8] = {}, hi[8] = {};
  game::begin(kGetModelDimensions);
  game::push(key);
  game::push((const void*)lo);
  game::push((const void*)hi);
  game::call();
  float h = 0.0f;
  for (float v : {lo[0], hi[0], lo[1], hi[1]}) h = std::fmax(h, std::fabs(v));
  if (std::isnan(lo[0]) || std::isnan(hi[0]) || std::isnan(lo[1]) || std::isnan(hi[1])) return 2.5f;
  if (!std::isfinite(h) || h <= 0.0f || h >= 30.0f) return 2.5f;
  return std::fmin(h + 1.5f, 30.0f);
}

// The first ground under the spot, from the lowest probe that finds any: a
// metre up first (a step up counts), then a metre higher each time while the
// probe starts inside a slope. A probe from below a roof finds the ground
// under it first, so the roof is never taken. Only ground within 6 m counts.
bool groundAt(const game::Vector3& pos, float* out) {
  constexpr float kReach = 6.0f;
  for (float up = 1.0f; up <= kReach; up += 1.0f) {
    float g = 0.0f;
    if (!game::surfaceBelow(game::makeVector3(pos.x, pos.y, pos.z + up), &g, nullptr)) continue;
    if (std::fabs(g - pos.z) >= kReach) return false;
    *out = g;
    return true;
  }
  return false;
}

// The objects the copy before a reload placed join the list, oldest first.
void adoptLeft() {
  const std::vector<game::Entity> left = made::adopt(made::kObjects);
  g_objects.insert(g_objects.begin(), left.begin(), left.end());
}

void pruneGone() {
  adoptLeft();
  std::vector<game::Entity> kept;
  for (const game::Entity& e : g_objects)
    if (game::entityExists(e)) kept.push_back(e);
  g_objects.swap(kept);
}
}  // namespace

void placeObject(uint64_t key, const std::string& title) {
  const game::Entity p = game::playerPed();
  if (!game::entityExists(p)) return;
  if (!game::loadModel(key, 6000)) {
    game::releaseModel(key);
    util::notify("%s didn't load (the game has the key, but not as something it can place)", title.c_str());
    return;
  }
  const float distance = distanceFor(key);
  // From a seat it goes ahead of the vehicle's front, clear of it.
  const game::Entity vehicle = game::playerVehicle();
  const game::Entity origin = vehicle.zero() ? p : vehicle;
  const float ahead = vehicle.zero() ? distance : vehicles::modelExtents(game::entityModel(vehicle)).halfLength + distance;
  game::Vector3 pos = game::offsetFromEntity(origin, 0.0f, ahead, 0.0f);
  float ground = 0.0f;
  if (groundAt(pos, &ground)) pos.z = ground;
  game::Entity made;
  bool ok = game::createObject(key, pos, &made);
  if (!ok && !vspawn::gaveUp()) {
    util::log("spawn by hash: object 0x%016llX: first attempt failed, retrying once", (unsigned long long)key);
    hookapi::scriptWait(250);
    ok = game::createObject(key, pos, &made);
  }
  game::releaseModel(key);
  if (!ok || !game::entityExists(made)) {
    util::notify("Couldn't spawn %s (Torvalen.log)", title.c_str());
    return;
  }
  game::invokeNative(kSetMissionEntity, made, true, true);
  // The game's heading is in degrees here; the object faces the player (or
  // the vehicle they sit in).
  game::invokeNative(kSetEntityHeading, made, game::entityHeading(origin) + 180.0f);
  game::invokeNative(kPlaceOnGround, made, false, false);
  if (g_freeze) game::invokeNative(kFreezePosition, made, true);
  pruneGone();
  g_objects.push_back(made);
  made::note(made::kObjects, made);
  util::notify("%s spawned", title.c_str());
}

void spawnObject(uint64_t key, const std::string& title) {
  jobs::enqueue(util::format("Spawning %s", title.c_str()).c_str(), [key, title] { placeObject(key, title); });
}

void deleteObjects(bool all) {
  adoptLeft();
  int deleted = 0;
  // Objects the game keeps stay listed, in their order, for a later press.
  std::vector<game::Entity> refused;
  while (!g_objects.empty()) {
    game::Entity e = g_objects.back();
    g_objects.pop_back();
    if (!game::entityExists(e)) continue;
    game::Entity copy = e;
    if (!game::deleteEntity(copy) || game::entityExists(e)) {
      util::log("spawn by hash: object %s refused deletion", game::entityLogText(e).c_str());
      refused.push_back(e);
      continue;
    }
    ++deleted;
    if (!all) break;
  }
  g_objects.insert(g_objects.end(), refused.rbegin(), refused.rend());
  if (deleted == 0)
    util::notify(!refused.empty() ? "Couldn't delete the object (Torvalen.log)" : "No spawned objects to delete");
  else
    util::notify(deleted == 1 ? "Deleted %d object" : "Deleted %d objects", deleted);
}

void addObjectRows(ui::Menu& m) {
  m.addToggle("Freeze Objects", &g_freeze,
              "Objects spawned from now on stay where they land (off: they fall, roll and can be pushed).", nullptr);
  m.addAction("Delete Last Object", "The last object spawned here.",
              [] { jobs::enqueue("Deleting objects", [] { deleteObjects(false); }); });
  m.addAction("Delete All Objects", "Every object spawned here that's still in the world.",
              [] { jobs::enqueue("Deleting objects", [] { deleteObjects(true); }); })
      .value([] {
        const size_t n = existingObjects();
        return n ? std::to_string(n) : std::string();
      });
}

bool& freezeObjects() { return g_freeze; }
std::vector<game::Entity>& spawnedObjects() { return g_objects; }
size_t existingObjects() {
  adoptLeft();
  size_t n = 0;
  for (const game::Entity& e : g_objects) n += game::entityExists(e);
  return n;
}

void resetObjectsForTests() {
  g_objects.clear();
  g_freeze = true;
}

}  // namespace spawnByHash
