// Addon jobs on the menu's worker script, the spawns offered only inside
// them, the entities an addon spawned, and the model and position queries.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "addons/host.h"
#include "core/create.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"

namespace addons {

namespace {
// Runs addon functions as jobs on the menu's worker and creates, tracks and deletes the entities
// addons ask for. queueJob wraps an addon's function in a job, and while it runs this marker names
// the addon and its fiber; spawnEntity refuses a caller that doesn't match both. Spawning waits
// for models, so the addon's state is checked again after the waits. A finished entity joins the
// addon's spawned list, which counts towards its limit and is the only source deleteEntity accepts
// entities from.
JobMarker g_marker;

constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ull;
// The worker's queue takes 32; addons leave room for the menu's own jobs.
constexpr size_t kMostWaiting = 23;

// Kinds are 0 for peds, 1 for vehicles and 2 for objects. A -1 (no model) would read as "object"
// here, so reportWrongKind handles it before asking.
const char* kindWord(int kind) { return kind == 1 ? "vehicle" : kind == 0 ? "ped" : "object"; }

// Only A to Z are folded; other bytes, such as those of accented letters, have to match exactly.
bool lowerEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int reportWrongKind(const Addon& a, int found, int wanted, uint64_t model) {
  const std::string reason = found < 0 ? std::string("not a model in this game build")
                                       : util::format("a %s model, not a %s", kindWord(found), kindWord(wanted));
  util::log("addon %s: spawn_%s 0x%016llX: %s", a.info.id, kindWord(wanted), (unsigned long long)model,
            reason.c_str());
  return kBadArgument;
}

// A queued entity_spawned event about e.
bool namesEntity(const QueuedEvent& q, const game::Entity& e) {
  // The entity's two words sit at bytes 16 to 31 of a 32-byte payload; the size test keeps the
  // copy below inside it.
  if (q.type != kEntitySpawned || q.payload.size() != 32) return false;
  uint64_t words[2];
  memcpy(words, q.payload.data() + 16, 16);
  return words[0] == e.a && words[1] == e.b;
}

// The finite test is needed on its own: a comparison with NaN is false, so the range test would
// let NaN through.
bool badPosition(float v, float most) { return !std::isfinite(v) || std::fabs(v) > most; }

// Objects are created without a heading, which spawnEntity sets afterwards. A create call that
// reports success still counts as failed when the entity doesn't exist.
bool createForSpawn(int kind, uint64_t model, const game::Vector3& at, float heading, game::Entity* e) {
  *e = {};
  bool ok = kind == 1   ? game::createVehicle(model, at, heading, e)
            : kind == 0 ? game::createPed(model, at, heading, e)
                        : game::createObject(model, at, e);
  return ok && game::entityExists(*e);
}

int spawnFromSlot(void* ctx, int kind, uint64_t model, float x, float y, float z, float heading, Entity* out) {
  // Cleared before the caller is checked, so a refused call leaves a zero entity too.
  if (out) *out = Entity{0, 0};
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  return spawnEntity(*a, kind, model, x, y, z, heading, out);
}
}  // namespace

JobMarker& jobMarker() { return g_marker; }

int spawnVehicle(void* ctx, uint64_t m, float x, float y, float z, float h, Entity* out) {
  return spawnFromSlot(ctx, 1, m, x, y, z, h, out);
}
int spawnPed(void* ctx, uint64_t m, float x, float y, float z, float h, Entity* out) {
  return spawnFromSlot(ctx, 0, m, x, y, z, h, out);
}
int spawnObject(void* ctx, uint64_t m, float x, float y, float z, float h, Entity* out) {
  return spawnFromSlot(ctx, 2, m, x, y, z, h, out);
}

int queueJob(void* ctx, const char* name, LumicadeJobFn fn, void* user) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  if (!fn) return kBadArgument;
  // Both limits give the same answer. With 23 jobs waiting in the worker one more is still taken;
  // with 24 it is refused.
  if (a->pendingJobs >= options().jobCap || jobs::queued() > kMostWaiting) return kQueueFull;
  // Counted before the job is handed over; the job takes it back when it runs, or the code below
  // does when the worker refuses it.
  ++a->pendingJobs;
  std::string jobName = cleanText(name, 40);
  if (jobName.empty()) jobName = a->name();
  const bool queued = jobs::enqueue(jobName.c_str(), [ctx, fn, user] {
    // The record may have gone while the job waited, so it is looked up by ctx and not captured.
    Addon* r = findRecord(ctx);
    if (!r) return;
    // Before the state test, so a job of an addon switched off meanwhile still gives its place
    // back.
    --r->pendingJobs;
    if (r->state != kActive) return;
    callAddon(*r, "job", [r, fn, user, ctx] {
      const JobMarker before = g_marker;
      // Set inside the call, because callAddonRaw clears a marker of this fiber before it calls.
      // The fiber is part of it so that a tick of the same addon, run on another fiber while this
      // job waits, can't spawn.
      g_marker = {r, GetCurrentFiber()};
      fn(user, ctx);
      g_marker = before;
    });
  });
  if (!queued) {
    --a->pendingJobs;
    return kQueueFull;
  }
  return kOk;
}

int spawnEntity(Addon& a, int kind, uint64_t model, float x, float y, float z, float heading, Entity* out) {
  if (out) *out = Entity{0, 0};
  if (a.state != kActive) return kNotRunning;
  if (g_marker.addon != &a || g_marker.fiber != GetCurrentFiber()) return kNotInJob;
  if (!out || model == 0 || badPosition(x, 100000) || badPosition(y, 100000) || badPosition(z, 100000) ||
      badPosition(heading, 10000))
    return kBadArgument;
  const int known = modelKind(model);
  // A model not known yet (-1) passes and is judged after the load; only a model known to be of
  // another kind is refused without waiting.
  if (known >= 0 && known != kind) return reportWrongKind(a, known, kind, model);
  if ((int)a.spawned.size() >= options().maxSpawns) {
    // Entities that no longer exist are dropped only when the list is full. With a limit of 10 and
    // 3 of 10 gone, 7 stay and the spawn goes on.
    std::erase_if(a.spawned, [](const game::Entity& e) { return !game::entityExists(e); });
    if ((int)a.spawned.size() >= options().maxSpawns) {
      limitReached(a, "spawned entities");
      return kLimitReached;
    }
  }
  const bool loaded = game::loadModel(model, 6000);
  if (a.state != kActive) {
    game::releaseModel(model);
    return kNotRunning;
  }
  if (!loaded)
    util::log("addon %s: spawn_%s 0x%016llX not loaded after 6 s, creating anyway", a.info.id, kindWord(kind),
              (unsigned long long)model);
  // Asks the game alone and not the menu's lists, now that loading has been tried. A failed load
  // isn't fatal, but a wrong or unknown kind is.
  const int found = gameModelKind(model);
  if (found != kind) {
    game::releaseModel(model);
    return reportWrongKind(a, found, kind, model);
  }
  const game::Vector3 at = game::makeVector3(x, y, z);
  game::Entity e;
  bool made = createForSpawn(kind, model, at, heading, &e);
  // One second try after a short pause and another load. Each step checks the state anew, since
  // the addon can be switched off during the one before.
  if (!made && a.state == kActive) {
    hookapi::scriptWait(250);
    if (a.state == kActive) game::loadModel(model, 2000);
    if (a.state == kActive) made = createForSpawn(kind, model, at, heading, &e);
  }
  game::releaseModel(model);
  // Every wait above may have seen the addon leave (switched off, restarted,
  // the menu going): what was made for it goes again.
  if (a.state != kActive) {
    if (made) {
      // Its queued events go with it, or they would announce an entity that is deleted on the next
      // line.
      std::erase_if(eventQueue(), [&e](const QueuedEvent& q) { return namesEntity(q, e); });
      game::deleteEntity(e);
    }
    return kNotRunning;
  }
  if (!made) {
    util::log("addon %s: spawn_%s 0x%016llX failed (the game didn't make it)", a.info.id, kindWord(kind),
              (unsigned long long)model);
    return kNotDone;
  }
  invokeEntityNative(kSetMissionEntity, e, 1, 1);
  // createVehicle has already applied the heading; objects were made without one, and peds are set
  // here as well.
  if (kind != 1) game::invokeNative(kSetEntityHeading, e, heading);
  // Events about this entity already in the queue get the addon as their source, matched by the
  // entity's two words.
  for (QueuedEvent& q : eventQueue()) {
    if (q.type != kEntitySpawned || q.payload.size() != 32) continue;
    uint64_t words[2];
    memcpy(words, q.payload.data() + 16, 16);
    if (words[0] == e.a && words[1] == e.b) q.source = &a;
  }
  a.spawned.push_back(e);
  made::note(made::kAddon, e);
  *out = Entity{e.a, e.b};
  return kOk;
}

int deleteEntity(void* ctx, const Entity* entity) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  if (!entity || (entity->a == 0 && entity->b == 0)) return kBadArgument;
  const game::Entity wanted{entity->a, entity->b};
  auto it = std::find(a->spawned.begin(), a->spawned.end(), wanted);
  if (it == a->spawned.end()) return kUnknownHandle;
  game::Entity copy = wanted;
  // An entity the game has already removed counts as deleted and only leaves the list. When the
  // game fails to delete it, it stays listed, so the addon can try again.
  if (game::entityExists(copy) && !game::deleteEntity(copy)) return kNotDone;
  a->spawned.erase(std::find(a->spawned.begin(), a->spawned.end(), wanted));
  return kOk;
}

uint64_t modelHash(void* ctx, const char* name) {
  // A name that is too long gives 0 and isn't cut, as a cut name would hash to a different model.
  if (!caller(ctx) || !name || strlen(name) > 64) return 0;
  const std::string t = util::trim(cleanText(name, 64));
  if (t.empty()) return 0;
  for (int kind : {models::kVehicles, models::kPeds})
    for (const models::Model& m : models::list(kind))
      if (lowerEquals(m.name, t)) return m.key;
  // A name on neither list is hashed as it is, so a result other than 0 doesn't prove that the
  // model exists.
  return util::nameHash(t);
}

int modelKindSlot(void* ctx, uint64_t key) { return caller(ctx) ? modelKind(key) : -1; }

int modelKind(uint64_t key) {
  if (key == 0) return -1;
  // A listed vehicle with a negative state isn't accepted from the list; the ped list and then the
  // game decide.
  if (const models::Model* m = models::find(models::kVehicles, key); m && m->state >= 0) return 1;
  if (models::find(models::kPeds, key)) return 0;
  return gameModelKind(key);
}

int gameModelKind(uint64_t key) {
  if (key == 0) return -1;
  if (game::isVehicleModel(key)) return 1;
  if (game::isPedModel(key)) return 0;
  // Last, because a valid model says nothing about its kind: whatever is neither vehicle nor ped
  // counts as an object.
  if (game::isModelValid(key)) return 2;
  return -1;
}

// out needs room for four floats: x, y, z and heading. They are all zeroed when there is no player
// ped, but left untouched when the addon isn't running.
int playerPosition(void* ctx, float* out) {
  if (!caller(ctx)) return kNotRunning;
  if (!out) return kBadArgument;
  const game::Entity p = game::playerPed();
  if (p.zero() || !game::entityExists(p)) {
    memset(out, 0, 4 * sizeof(float));
    return kNotDone;
  }
  const game::Vector3 v = game::entityCoords(p);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = game::entityHeading(p);
  return kOk;
}

const uint64_t* invokeEntityNative(uint64_t id, const game::Entity& e, uint32_t a, uint32_t b) {
  // An entity takes two argument slots, a before b, ahead of the two plain arguments.
  game::begin(id);
  game::push(e.a);
  game::push(e.b);
  game::push(a);
  game::push(b);
  return game::call();
}

}  // namespace addons
