// The spawn queue: every vehicle the menu makes for the player, one request
// at a time on the worker script, onto a clear spot; the spawned list, the
// sink watch and deleting.
#include <cmath>

#include "core/clock.h"
#include "core/create.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/format.h"
#include "core/story.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "peds/models.h"
#include "vehicles/fuel.h"
#include "ui/menu.h"
#include "ui/textentry.h"
#include "vehicles/nokey.h"
#include "vehicles/options.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicles.h"
#include "vehicles/vjump.h"

namespace vehicles {
// Takes spawn requests through a queue that one worker job empties, each passing through
// spawnNow(). That function picks which earlier vehicles must go, finds a spot, removes them,
// creates the new vehicle and seats the player if asked. Its waits let frames pass, so entities
// are checked again after them, and the vehicle the player sits in is frozen meanwhile and noted
// in g_frozen for shutdownSpawn(). Each new vehicle joins g_spawned, which the removal rules read,
// and g_sinks, which sinkWatch() follows for a second. Deleting on request is a separate job using
// the same rider checks.
void resetPlacementForTests();
void resetTickForTests();

namespace {
constexpr uint64_t kEntitySpeed = 0x5ACC207E04945AEFull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
constexpr uint64_t kIntoVehicle = 0x61E3F9C208A4F29Dull;
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50Bull;
constexpr uint64_t kVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kSeatPed = 0x8F49AC9944BF22DDull;
constexpr uint64_t kClearTasksNow = 0x834CDF67555CB075ull;
constexpr uint64_t kIsMission = 0xB24B442EEC7E6F09ull;  // IS_ENTITY_A_MISSION_ENTITY
constexpr size_t kMostWaiting = 8;

struct SinkWatch {
  game::Entity vehicle;
  game::Vector3 placed;
  float heading, groundZ;
  bool groundFound;
  std::string name;
  double until;
};

std::vector<SpawnRequest> g_queue;
bool g_jobQueued = false;
// Oldest first: new vehicles are appended and the spawn limit removes from the front.
std::vector<game::Entity> g_spawned;
game::Entity g_last;
std::string g_lastName;
std::vector<SinkWatch> g_sinks;
// The car the running spawn froze: let go by the undo chain when a reload
// deletes the job in one of its waits.
game::Entity g_frozen;
// The last answer of isRoadVehicle(). The set flag is needed because model 0 would otherwise match
// the empty cache.
struct RoadAnswer {
  uint64_t model = 0;
  bool road = false;
  bool set = false;
} g_road;

template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
float speedOf(const game::Entity& e) { return game::readFloat(run(kEntitySpeed, e)); }
bool contains(const std::vector<game::Entity>& list, const game::Entity& e) {
  for (const game::Entity& x : list)
    if (x == e) return true;
  return false;
}
void freeze(const game::Entity& e, bool on) { run(kFreeze, e, on); }

void drop(std::vector<game::Entity>& list, const game::Entity& e) {
  std::vector<game::Entity> kept;
  for (const game::Entity& x : list)
    if (x != e) kept.push_back(x);
  list.swap(kept);
}

// A story character the player isn't, or a ped a mission of the game holds.
bool mustStay(const game::Entity& who) {
  // Comes first because the player's own ped may be one of the two story characters tested next,
  // and it must not block a removal.
  if (who == game::playerPed()) return false;
  if (who == game::characterPed(game::kJasonId) || who == game::characterPed(game::kLuciaId)) return true;
  // Catches a ped that carries a story character's id without being the ped characterPed()
  // returns.
  const uint32_t id = game::pedCharacterId(who);
  if (id == game::kJasonId || id == game::kLuciaId) return true;
  // Peds the menu made are let through even when the game counts them as mission entities.
  return game::readBool(run(kIsMission, who)) && !game::isMenuSpawned(who);
}

std::vector<game::Entity> ridersOf(const game::Entity& vehicle) {
  std::vector<game::Entity> riders;
  for (int32_t seat = -1; seat <= 7; ++seat) {
    const game::Entity who = game::readEntity(run(kSeatPed, vehicle, seat));
    if (!who.zero() && game::entityExists(who)) riders.push_back(who);
  }
  return riders;
}

// What a spawn will remove for certain once it has its spot: the listed
// vehicles that exist, are not the one the player sits in, and carry nobody
// the menu leaves alone (nobody is moved to find out).
std::vector<game::Entity> leavingFor(const std::vector<game::Entity>& remove, const game::Entity& current) {
  std::vector<game::Entity> out;
  for (const game::Entity& e : remove) {
    if (e != current && game::entityExists(e) && !carriesSomeoneKept(e)) out.push_back(e);
  }
  return out;
}
}  // namespace

bool carriesSomeoneKept(const game::Entity& vehicle) {
  for (const game::Entity& who : ridersOf(vehicle))
    if (mustStay(who)) return true;
  return false;
}

// True when the vehicle may be removed, which includes one with nobody in it. All riders are
// judged before the first is touched, so a refusal disturbs nobody. playerIn is only ever set to
// true, so the caller must start it at false.
bool emptyForRemoval(const game::Entity& vehicle, bool* playerIn) {
  const std::vector<game::Entity> riders = ridersOf(vehicle);
  for (const game::Entity& who : riders)
    if (mustStay(who)) return false;
  const game::Entity ped = game::playerPed();
  for (const game::Entity& who : riders) {
    if (playerIn && who == ped) *playerIn = true;
    run(kClearTasksNow, who, false, false);
  }
  return true;
}

const std::vector<game::Entity>& spawned() { return g_spawned; }
game::Entity lastSpawned() { return g_last; }
const std::string& lastSpawnedName() { return g_lastName; }
size_t waitingSpawns() { return g_queue.size(); }
bool spawnJobQueued() { return g_jobQueued; }

void queueSpawn(uint64_t model, const std::string& name, const std::string& version, Done&& done) {
  // Replaces whatever still waits. The request being spawned has already left the queue and
  // carries on.
  if (spawner().despawnPrevious) g_queue.clear();
  if (g_queue.size() >= kMostWaiting) {
    util::notify("Still spawning: wait for the vehicles already on their way");
    // Moves the callback into a local, so it and whatever it captured are destroyed on this return
    // instead of staying with the caller.
    Done gone = std::move(done);
    return;
  }
  g_queue.push_back({model, name, version, std::move(done)});
  if (!g_jobQueued) {
    g_jobQueued = jobs::enqueue("Spawning a vehicle", runSpawnQueue);
    // Without a job nothing would take these requests, and they would turn up with some later
    // spawn.
    if (!g_jobQueued) g_queue.clear();
  }
}
void queueSpawnWith(uint64_t model, const std::string& name, const std::string& version, Done done) {
  queueSpawn(model, name, version, std::move(done));
}
void spawnByModel(uint64_t model, const std::string& name) { queueSpawn(model, name, std::string(), nullptr); }

void runSpawnQueue() {
  while (!g_queue.empty()) {
    // Moved out and erased before the spawn runs: spawnNow() waits, and queueSpawn() may clear or
    // grow the vector meanwhile, which would leave a reference into it dangling.
    SpawnRequest r = std::move(g_queue.front());
    g_queue.erase(g_queue.begin());
    spawnNow(r.model, r.name, r.version, r.done);
  }
  // Cleared only once the queue is empty, so requests that arrive during a spawn join this loop
  // instead of starting a second job.
  g_jobQueued = false;
}

void pruneSpawned() {
  // The vehicles the copy before a reload spawned join the list, oldest first.
  const std::vector<game::Entity> left = made::adopt(made::kVehicles);
  g_spawned.insert(g_spawned.begin(), left.begin(), left.end());
  std::vector<game::Entity> kept;
  for (const game::Entity& e : g_spawned)
    if (game::entityExists(e)) kept.push_back(e);
  g_spawned.swap(kept);
  if (!g_last.zero() && !game::entityExists(g_last)) g_last = {};
}

// Returns the vehicles that still stand: the player's own, those with a rider who must stay, and
// those two delete calls didn't remove. Ones already gone are in neither group.
std::vector<game::Entity> removeOld(const std::vector<game::Entity>& list) {
  std::vector<game::Entity> stayed, tried;
  const game::Entity own = game::playerVehicle();
  for (const game::Entity& e : list) {
    if (!game::entityExists(e)) continue;
    if (e == own || !emptyForRemoval(e)) {
      stayed.push_back(e);
      continue;
    }
    // deleteEntity() gets a copy, so the handle kept for the second look stays as it was.
    game::Entity copy = e;
    game::deleteEntity(copy);
    tried.push_back(e);
  }
  if (!tried.empty()) {
    // One frame passes before existence is asked again; what is still there gets a second delete.
    hookapi::scriptWait(0);
    for (const game::Entity& e : tried) {
      if (!game::entityExists(e)) continue;
      game::Entity copy = e;
      if (!game::deleteEntity(copy)) stayed.push_back(e);
    }
  }
  return stayed;
}

void spawnNow(uint64_t key, const std::string& requested, const std::string& version, const Done& done) {
  std::string name = requested;
  const game::Entity ped = game::playerPed();
  if (ped.zero()) return;
  const bool valid = game::isModelValid(key), isVehicle = game::isVehicleModel(key);
  util::log("spawn \"%s\": key 0x%016llX, IS_MODEL_VALID %d, IS_MODEL_A_VEHICLE %d", name.c_str(),
            (unsigned long long)key, valid, isVehicle);
  // Refused only when both checks fail; either one is enough to go on.
  if (!valid && !isVehicle) {
    util::notify("\"%s\" isn't a model in this game build (key 0x%016llX)", name.c_str(), (unsigned long long)key);
    return;
  }
  const bool loaded = game::loadModel(key, 5000);
  util::log("spawn \"%s\": model loaded %d", name.c_str(), loaded);
  // Must come before the limit is counted, or vehicles that no longer exist would use up places.
  pruneSpawned();
  const ModelExtents extents = modelExtents(key);

  const SpawnerSettings& o = spawner();
  const game::Entity current = game::playerVehicle();
  // True when the player sits in a vehicle from the list and the previous ones are to go. The
  // player is then moved to the new one even with spawnInside off, as the old one is deleted.
  const bool wasSpawned = o.despawnPrevious && !current.zero() && contains(g_spawned, current);
  const bool seat = o.spawnInside || wasSpawned;
  const float speed = current.zero() ? 0.0f : speedOf(current);

  std::vector<game::Entity> remove;
  if (o.despawnPrevious) {
    // This can include the vehicle the player sits in. removeOld() keeps that one, and it is dealt
    // with after the player has changed seats.
    remove = g_spawned;
  } else {
    size_t n = g_spawned.size();
    for (const game::Entity& e : g_spawned) {
      // Stops once there is room for one more. With a limit of 3 and 3 listed, the oldest goes, n
      // falls to 2 and the new vehicle makes 3 again. The player's vehicle is skipped without
      // lowering n, so a younger one goes in its place.
      if (n < (size_t)o.spawnLimit) break;
      if (e == current) continue;
      remove.push_back(e);
      --n;
    }
  }

  bool frozen = false;
  if (!current.zero() && game::entityExists(current)) {
    freeze(current, true);
    frozen = true;
    // Noted while frozen, so shutdownSpawn() can let it go if this job is deleted in a wait.
    g_frozen = current;
  }
  auto unfreeze = [&] {
    g_frozen = {};
    if (frozen && game::entityExists(current)) freeze(current, false);
  };
  // The speed was read before the freeze; afterwards the vehicle would be standing still.
  const bool moving = !current.zero() && speed > 3.0f && !seat;
  auto refuse = [&] {
    unfreeze();
    game::releaseModel(key);
    util::notify("No clear spot near you for %s: move somewhere more open", name.c_str());
  };

  // Nothing goes before the new vehicle has its spot; the spot may be where
  // one of those going stands.
  const std::vector<game::Entity> leaving = leavingFor(remove, current);
  SpawnSpot spot;
  if (!findSpawnSpot(extents, moving, spot, game::isBoatModel(key), leaving)) return refuse();
  // Runs after the spot is found, so a refusal for lack of space costs the player nothing.
  const std::vector<game::Entity> kept = removeOld(remove);
  int removed = 0;
  {
    std::vector<game::Entity> rest;
    for (const game::Entity& e : g_spawned) {
      // Leaves the list only if it was meant to go and didn't stay, so vehicles that couldn't be
      // deleted remain listed for the next spawn.
      if (contains(remove, e) && !contains(kept, e)) {
        ++removed;
        continue;
      }
      rest.push_back(e);
    }
    g_spawned.swap(rest);
  }
  bool stayed = false;
  for (const game::Entity& e : leaving) stayed = stayed || contains(kept, e);
  // The spot was chosen as if everything in leaving would be gone. If one of those stayed, it may
  // stand right there, so the search runs again with nothing left out.
  if (stayed && !findSpawnSpot(extents, moving, spot, game::isBoatModel(key))) return refuse();
  game::Entity made;
  bool ok = game::createVehicle(key, spot.position, spot.heading, &made);
  // One retry, a quarter of a second later and with the model requested again, unless vspawn has
  // given up. Both attempts use the same spot.
  if (!ok && !vspawn::gaveUp()) {
    util::log("spawn \"%s\": first attempt failed, retrying once", name.c_str());
    hookapi::scriptWait(250);
    game::loadModel(key, 2000);
    ok = game::createVehicle(key, spot.position, spot.heading, &made);
  }
  // Held until after the retry, which still needs the model.
  game::releaseModel(key);
  if (!ok || made.zero()) {
    unfreeze();
    util::notify("Couldn't spawn %s (Torvalen.log has the reason)", name.c_str());
    return;
  }
  g_spawned.push_back(made);
  // Noted so that pruneSpawned() can adopt the vehicle after a reload, when g_spawned starts
  // empty.
  made::note(made::kVehicles, made);
  // The name applyVersion() returns replaces the requested one in everything that follows:
  // tracker, last name, messages and sink watch.
  if (!version.empty()) name = applyVersion(made, key, version, name);
  if (trackers::noTrackers()) trackers::watchVehicle(made, !version.empty(), name, false);
  if (nokey::option()) nokey::queue(made);
  if (done) done(made);
  g_last = made;
  g_lastName = name;

  if (seat) {
    run(kIntoVehicle, ped, made, (int32_t)-1);
    // Waits up to 20 frames for the seat change to show; the code below checks where the player is
    // rather than assuming it worked.
    for (int i = 0; i < 20 && game::playerVehicle() != made; ++i) hookapi::scriptWait(0);
  }
  bool deleted = false, held = false;
  if (wasSpawned && game::entityExists(current) && game::playerVehicle() != current) {
    // Asked only once the player is out of the old vehicle. Other riders may still be in it, and
    // one who must stay keeps it.
    held = !emptyForRemoval(current);
  }
  if (wasSpawned && !held && game::entityExists(current) && game::playerVehicle() != current) {
    game::Entity copy = current;
    deleted = game::deleteEntity(copy);
    if (deleted) {
      drop(g_spawned, current);
      ++removed;
    }
  }
  // A vehicle that stays has to be let go, whatever the reason; a deleted one has nothing to
  // unfreeze.
  if (!deleted) unfreeze();
  g_frozen = {};
  std::string seatText = "you stay where you are";
  if (seat) {
    const bool in = game::playerVehicle() == made;
    // Carries the old vehicle's speed over, but only with the player in the new one and above 2.0,
    // so a spawn from near standstill stays put.
    if (in && speed > 2.0f) run(kForwardSpeed, made, speed, false);
    seatText = in ? "you're in it" : "you didn't get in";
  }
  util::log("spawn \"%s\": made at (%.1f, %.1f, %.1f) heading %.2f, ground %s %.1f, %d earlier removed%s, %s",
            name.c_str(), spot.position.x, spot.position.y, spot.position.z, spot.heading,
            spot.groundFound ? "found at" : "assumed at", spot.groundZ, removed,
            held                    ? " (the one you were in stayed: someone the menu leaves alone is in it)"
            : wasSpawned && !deleted ? " (the one you were in stayed: you're still in it)"
                                     : "",
            seatText.c_str());
  util::notify("Spawned %s", name.c_str());
  g_sinks.push_back({made, spot.position, spot.heading, spot.groundZ, spot.groundFound, name, util::now() + 1.0});
}

void shutdownSpawn() {
  // Copied and cleared first, so a second call finds nothing to do.
  const game::Entity e = g_frozen;
  g_frozen = {};
  if (e.zero()) return;
  if (game::entityExists(e)) freeze(e, false);
  util::log("spawn: a reload came during a spawn: the vehicle you were in let go");
}

// Puts a vehicle back once if it falls more than 3 units below its ground height. With ground at
// 20.0, a z of 16.9 triggers it and 17.0 doesn't. The watch ends when the vehicle is put back,
// when its time runs out or when it no longer exists.
void sinkWatch(double now) {
  std::vector<SinkWatch> kept;
  for (const SinkWatch& s : g_sinks) {
    if (now > s.until || !game::entityExists(s.vehicle)) continue;
    const float z = game::entityCoords(s.vehicle).z;
    if (s.groundZ - 3.0f > z) {
      game::setEntityCoords(s.vehicle, s.placed);
      // Stops the fall as well; the position alone would leave the vehicle its downward speed.
      run(kVelocity, s.vehicle, game::makeVector3(0, 0, 0));
      util::log("spawn \"%s\": it sank to z %.1f (ground %.1f): put back at %.1f", s.name.c_str(), z, s.groundZ,
                s.placed.z);
      continue;
    }
    kept.push_back(s);
  }
  g_sinks.swap(kept);
}

void deleteVehicle(const game::Entity& vehicle, std::string name) {
  if (!game::entityExists(vehicle)) {
    util::notify("Nothing to delete");
    return;
  }
  const game::Entity v = vehicle;
  // The handle and name are captured by value because the job runs after this call has returned.
  jobs::enqueue(i18n::tr("Deleting a vehicle").c_str(), [v, name] { deleteVehicleJob(v, name); });
}

void deleteVehicleJob(game::Entity vehicle, const std::string& name) {
  // Checked again, since the vehicle may have gone while the job waited its turn.
  if (!game::entityExists(vehicle)) {
    pruneSpawned();
    return;
  }
  const game::Entity ped = game::playerPed();
  bool playerIn = false;
  if (!emptyForRemoval(vehicle, &playerIn)) {
    util::notify("%s stays: a story character or a mission's ped is in it", name.c_str());
    return;
  }
  if (playerIn) {
    hookapi::scriptWait(0);
    // If clearing the tasks didn't get the player out within a frame, they are set down 2.5 units
    // to the vehicle's side before it is deleted.
    if (game::playerVehicle() == vehicle) game::setEntityCoords(ped, game::offsetFromEntity(vehicle, -2.5f, 0, 0));
    hookapi::scriptWait(150);
  }
  int tries = 0;
  bool gone = false;
  // Up to ten tries with 100 ms after each failure, so a vehicle that won't go holds the worker
  // for about a second.
  while (tries < 10 && !gone) {
    ++tries;
    game::Entity copy = vehicle;
    gone = game::deleteEntity(copy);
    if (!gone) hookapi::scriptWait(100);
  }
  pruneSpawned();
  if (gone) {
    if (tries > 1) util::log("vehicles: %s deleted on try %d", name.c_str(), tries);
    util::notify("Deleted %s", name.c_str());
    return;
  }
  int taken = 0;
  // Only for the log: counts the riders left, which may show why the deletion failed.
  for (int32_t seat = -1; seat <= 7; ++seat) {
    const game::Entity who = game::readEntity(run(kSeatPed, vehicle, seat));
    taken += !who.zero() && game::entityExists(who);
  }
  util::log("vehicles: %s still exists after %d tries (%d seat(s) taken, you %s in it)", name.c_str(), 10, taken,
            game::playerVehicle() == vehicle ? "still" : "not");
  util::notify("Couldn't delete %s", name.c_str());
}

bool isRoadVehicle(uint64_t key) {
  // Answers from the cache while the model stays the same, so the log line below is written once
  // per change of model.
  if (g_road.set && g_road.model == key) return g_road.road;
  // A model missing from the list leaves name and category empty. It then counts as a road vehicle
  // unless its key is 0 or the game calls it a boat.
  const models::Model* entry = models::find(0, key);
  const std::string name = entry ? entry->name : std::string(), category = entry ? entry->category : std::string();
  bool listed = false;
  // These names are ruled out whatever their category says: "maverick" gives false even if its
  // entry isn't under Helicopters.
  for (const char* n : {"buzzard", "cargobob", "crake", "lazer", "maverick", "polmav", "valkyrie", "coastguard"})
    listed = listed || name == n;
  const bool boat = game::isBoatModel(key) || category == "Boats";
  const bool road = key != 0 && !boat && !listed && category != "Helicopters" && category != "Planes" &&
                    category != "Trailers & Trains";
  g_road = {key, road, true};
  char keyText[24];
  snprintf(keyText, sizeof keyText, "0x%016llX", (unsigned long long)key);
  util::log("vehicle %s (%s): %s", entry ? name.c_str() : keyText, category.empty() ? "not in the list" : category.c_str(),
            road ? "a road vehicle" : "a boat, aircraft or trailer: no Grip or Vehicle Jump");
  return road;
}

std::string modelInfoText(const models::Model& entry) {
  // Three states by sign: positive accepted, negative rejected, zero not checked yet.
  const char* state = entry.state > 0   ? "accepted by the game"
                      : entry.state < 0 ? "REJECTED by this game build"
                                        : "not checked yet";
  return util::format("%s  |  model \"%s\", key 0x%016llX, %s.",
                      i18n::trName("category", entry.category, entry.category).c_str(), entry.name.c_str(),
                      (unsigned long long)entry.key, i18n::tr(state).c_str());
}

void askSearch(int page) {
  // The page number is captured by value, as the callback can run after askSearch() has returned.
  // The page's present filter is passed as the starting text.
  ui::beginTextEntry("Search vehicles (part of a name):", ui::page(page).filter,
                     [page](const std::string& text) { ui::setFilterRowAction(page, text); });
}

void resetForTests() {
  // Waiting requests are dropped unrun, together with their callbacks.
  g_queue.clear();
  g_jobQueued = false;
  g_spawned.clear();
  g_last = {};
  g_lastName.clear();
  g_sinks.clear();
  g_frozen = {};
  g_road = {};
  spawner() = SpawnerSettings{};
  options() = VehicleOptions{};
  resetPlacementForTests();
  resetTickForTests();
  vjump::resetForTests();
  nokey::resetForTests();
  fuel::resetForTests();
}
}  // namespace vehicles
