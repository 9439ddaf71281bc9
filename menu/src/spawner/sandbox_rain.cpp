// Car Rain and Ped Rain (the catalogue pools, the drop job, the pacing and
// the clean-up), the skip list, and the Money Gun's cash.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/create.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;      // SET_PED_CAN_RAGDOLL
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;  // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;          // FREEZE_ENTITY_POSITION
constexpr uint64_t kSetDynamic = 0x09931CBB0403BB8Cull;      // SET_ENTITY_DYNAMIC
constexpr float kTwoPi = 6.2831853f;
// Bounds how many models one rain holds loaded at a time.
constexpr size_t kMostModels = 8;

// Indexed by cashIndex, which clamps to 0..3, and in step with kCash in dropCash's log line: the
// entries must stay four and in order. modelKey reads the one starting with 0x as a ready hash.
const char* const kCashModels[] = {"prop_am_com_cash_roll_pocket_01a", "prop_am_com_cash_clip_pocket_01b",
                                   "prop_am_com_cash_envelope_pocket_01a", "0xCD618C56171950A2"};

// Vehicle models that failed to appear. vehicleClassModels leaves them out until resetSkipList
// empties the list.
std::vector<uint64_t> g_skipped;

bool has(const std::vector<uint64_t>& list, uint64_t key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}
// Runs from 0 to 1 with both ends included, given the Windows runtime's RAND_MAX of 32767.
float unit() { return float(rand()) / 32767.0f; }
const char* rainName(const Rain& rain) { return rain.isPed ? "Ped Rain" : "Car Rain"; }

uint64_t modelKey(const char* text) {
  if (text[0] == '0' && text[1] == 'x') return strtoull(text + 2, nullptr, 16);
  return util::nameHash(text);
}
int cashIndex() { return std::clamp(money.cash, 0, 3); }

// The loads wait up to 3 s each: the kind may change meanwhile, and the pool
// is recorded for the kind it was built from.
void loadPool(Rain& rain) {
  releaseModels(rain.models);
  rain.models.clear();
  const int kind = rain.kind;
  std::vector<uint64_t> pool = rain.isPed ? pedRainModels(kind) : vehicleClassModels(kind);
  shuffleKeys(pool);
  // Takes the first eight models that load from the shuffled pool; one that fails is passed over
  // and costs at most its wait.
  for (size_t i = 0; i < pool.size() && rain.models.size() < kMostModels; ++i)
    if (game::loadModel(pool[i], 3000)) rain.models.push_back(pool[i]);
  // Set even when nothing loaded. rainDrop then sees the kind as done and doesn't go through all
  // the waits again on each drop, until the kind changes or the rain is switched off.
  rain.loadedKind = kind;
  if (rain.models.empty()) util::notify("%s: no model of that kind loaded", rainName(rain));
}

bool isPeople(const std::string& c) {
  return c == "Ambient Male" || c == "Ambient Female" || c == "Gangs" || c == "Police & Law" ||
         c == "Service & Workers";
}
// Matches by prefix, so any category that begins with "Animals" counts.
bool isAnimal(const std::string& c) { return c.compare(0, 7, "Animals") == 0; }
}  // namespace

void resetSkipList() { g_skipped.clear(); }

// Fisher-Yates shuffle: each round swaps the last open place with a random one at or before it.
// Lists of no or one key skip the loop, so the modulo never sees zero.
void shuffleKeys(std::vector<uint64_t>& keys) {
  for (size_t i = keys.size(); i >= 2; --i) std::swap(keys[i - 1], keys[size_t(rand()) % i]);
}

void releaseModels(const std::vector<uint64_t>& keys) {
  for (uint64_t k : keys) game::releaseModel(k);
}

// Class 0 means everything except boats, trailers and trains; 1 to 14 pick the category of that
// name.
std::vector<uint64_t> vehicleClassModels(int classIndex) {
  std::vector<uint64_t> out;
  // The range is checked before the table is read, so a bad index can't read past it.
  const std::string wanted = classIndex > 0 && classIndex < 15 ? kVehicleClasses[classIndex] : "";
  for (const models::Model& m : models::list(models::kVehicles)) {
    if (m.state < 0 || m.key == 0 || has(g_skipped, m.key)) continue;
    if (classIndex == 0 ? m.category == "Boats" || m.category == "Trailers & Trains" : m.category != wanted) continue;
    // A key listed twice in the catalogue goes in once, or it would be drawn more often than the
    // others.
    if (!has(out, m.key)) out.push_back(m.key);
  }
  return out;
}

// 0 takes people, 1 animals, 2 both, and any other value takes every ped. The skip list isn't
// consulted, as rainDrop only adds vehicles to it.
std::vector<uint64_t> pedRainModels(int whoFalls) {
  std::vector<uint64_t> out;
  for (const models::Model& m : models::list(models::kPeds)) {
    if (m.state < 0 || m.key == 0) continue;
    const bool people = isPeople(m.category), animal = isAnimal(m.category);
    const bool match = whoFalls == 0 ? people : whoFalls == 1 ? animal : whoFalls == 2 ? people || animal : true;
    if (match && !has(out, m.key)) out.push_back(m.key);
  }
  return out;
}

// Also takes the key out of the launcher's current pool, which was built earlier and would
// otherwise go on offering it.
void skipModel(uint64_t key) {
  if (has(g_skipped, key)) return;
  g_skipped.push_back(key);
  const models::Model* record = models::find(models::kVehicles, key);
  const std::string name = record ? record->category + "|" + record->name : "?";
  util::log("sandbox: 0x%016llX (%s) never finished: skipped from now on", (unsigned long long)key, name.c_str());
  std::vector<uint64_t>& pool = launcher.models;
  pool.erase(std::remove(pool.begin(), pool.end(), key), pool.end());
}

// busy marks a drop job that is queued or running. Until it clears, this neither queues another
// drop nor touches rain.models, which the job is using.
void rainTick(Rain& rain, double now) {
  if (rain.busy) return;
  if (rain.on && now >= rain.nextDrop) {
    // Rate 4 gives a drop every 0.25 s, and the floor of 0.1 makes 10 s the longest wait. Counting
    // from now means that drops missed during a slow load aren't made up in a burst.
    rain.nextDrop = now + 1.0 / std::max(0.1f, rain.rate);
    // Set before queueing, so that the job's own reset can't be overwritten; if the queue refuses
    // the job, nobody else would clear it.
    rain.busy = true;
    // The job keeps a pointer, so the Rain must outlive it.
    Rain* r = &rain;
    if (!jobs::enqueue(rainName(rain), [r] { rainDrop(*r); })) rain.busy = false;
    return;
  }
  if (!rain.on && rain.loadedKind >= 0) {
    std::vector<uint64_t> keys;
    // Empties the shared pool at once and hands the keys to the job as its own copy. With
    // loadedKind at -1 this branch doesn't run again, and the next drop loads afresh.
    keys.swap(rain.models);
    rain.loadedKind = -1;
    if (!keys.empty()) jobs::enqueue("Releasing the rain's models", [keys] { releaseModels(keys); });
  }
}

// The job that rainTick queues. Each way out has to clear busy, or this rain never drops again.
void rainDrop(Rain& rain) {
  if (rain.kind != rain.loadedKind) loadPool(rain);
  // Asked after loadPool because loading can wait for seconds, during which the rain may have been
  // switched off.
  if (!rain.on) {
    // Switched off meanwhile (after Unload no step would release them).
    releaseModels(rain.models);
    rain.models.clear();
    rain.loadedKind = -1;
  }
  if (rain.models.empty() || !rain.on) {
    rain.busy = false;
    return;
  }
  const Vector3 p = game::entityCoords(game::playerPed());
  // The square root spreads the drops evenly over the circle; without it they would crowd round
  // the player. A draw of 0.25 gives half the radius, which encloses a quarter of the area.
  const float a = unit() * kTwoPi, d = std::sqrt(unit()) * rain.radius;
  const Vector3 at = game::makeVector3(p.x + std::cos(a) * d, p.y + std::sin(a) * d, p.z + rain.height);
  const uint64_t model = rain.models[size_t(rand()) % rain.models.size()];
  const float heading = unit() * kTwoPi - 3.1415927f;
  Entity e;
  bool made;
  if (rain.isPed) {
    made = game::createPed(model, at, heading, &e);
    if (made && game::entityExists(e)) game::invokeNative(kCanRagdoll, e, true);
  } else {
    made = game::createVehicle(model, at, heading, &e);
  }
  // A model that can't be created leaves the pool and its load is released. When the last one
  // goes, loadedKind = -1 makes the next drop build a new pool, which for cars no longer holds the
  // skipped keys.
  if (!made || !game::entityExists(e)) {
    if (!rain.isPed) skipModel(model);
    rain.models.erase(std::remove(rain.models.begin(), rain.models.end(), model), rain.models.end());
    game::releaseModel(model);
    if (rain.models.empty()) rain.loadedKind = -1;
    rain.busy = false;
    return;
  }
  game::invokeNative(kCoordsNoOffset, e, at, false, false, false, -1.0f);
  launch(e, game::makeVector3(0, 0, -12));
  // Reads the clock again, because the loading above may have taken far longer than a frame since
  // rainTick ran.
  dropping.push_back({e, at.z, frameNow() + 5});
  rain.fallen.push_back(e);
  trimOldest(rain.fallen, rain.keep);
  rain.busy = false;
}

void removeRained(Rain& rain) { util::notify("Removed %d", removeAllListed(rain.fallen)); }

void dropCash() {
  const int index = cashIndex();
  const uint64_t model = modelKey(kCashModels[index]);
  // A failed load empties the queue instead of returning, so the loop is passed over and the
  // release and the busy reset at the end still run.
  if (!game::loadModel(model, 3000)) {
    util::notify("Money Gun: the model didn't load");
    money.landing.clear();
  }
  // The queue is looked at anew each round, so a landing point added meanwhile is served by this
  // same run.
  while (!money.landing.empty()) {
    const Vector3 l = money.landing.front();
    money.landing.pop_front();
    for (int n = 0; n < money.perShot; ++n) {
      // An angle from 0 to 6.27, nearly a full turn; it gives both the offset and the direction in
      // which the item slides outwards.
      const float h = float(rand() % 628) / 100.0f;
      // A single item lands on the spot; several are scattered 0.3 to 0.89 away from it.
      const float s = money.perShot == 1 ? 0.0f : float(rand() % 60) / 100.0f + 0.3f;
      Entity e;
      const Vector3 at = game::makeVector3(l.x + std::cos(h) * s, l.y + std::sin(h) * s, l.z + 0.4f);
      if (!game::createObject(model, at, &e) || !game::entityExists(e)) continue;
      // Unfrozen and made dynamic before the velocity is set, since a frozen object wouldn't move
      // with it.
      game::invokeNative(kFreeze, e, false);
      game::invokeNative(kSetDynamic, e, true);
      setVelocity(e, game::makeVector3(1.5f * std::cos(h), 1.5f * std::sin(h), 3));
      money.dropped.push_back(e);
      util::log("sandbox: money gun dropped %s", kCash[index]);
    }
    trimCash();
  }
  game::releaseModel(model);
  money.busy = false;
}

// Entries that no longer exist go first, so they don't count against the limit. With keep at 10
// and 12 listed, 3 of them gone, 9 remain and nothing is deleted.
void trimCash() {
  std::deque<Entity>& list = money.dropped;
  list.erase(std::remove_if(list.begin(), list.end(), [](const Entity& e) { return !game::entityExists(e); }),
             list.end());
  while ((int)list.size() > money.keep) {
    Entity old = list.front();
    list.pop_front();
    game::deleteEntity(old);
  }
}

void removeDroppedCash() {
  // Drops that are still waiting are cancelled too, or dropCash would lay out new cash after the
  // clean-up.
  money.landing.clear();
  for (Entity e : money.dropped)
    if (game::entityExists(e)) game::deleteEntity(e);
  money.dropped.clear();
}

}  // namespace sandbox
