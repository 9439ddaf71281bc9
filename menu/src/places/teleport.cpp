// The teleport job, the ground search and the sink watchdog.
#include "places/teleport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/world.h"
#include "places/bookmarks.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "vehicles/vehicles.h"

namespace teleport {

namespace {
// Hashes of game natives. The helpers below call them in one pattern: begin with the hash, push
// the arguments in the native's order, then call and read the result.
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0Eull;
constexpr uint64_t kCollisionLoaded = 0xAD4630A3414E9FF6ull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ull;

// Limit for the whole ground search. One pass over kProbes takes up to 5.2 s, or 5.9 s with a
// height hint, so a search without a hit gets through one pass and most of a second.
constexpr double kSearchMs = 10000.0;
constexpr double kWatchSeconds = 2.5;

// A height (absolute z) to hold the entity at while looking for ground below, and the longest stay
// there in milliseconds.
struct Probe {
  float height;
  double ms;
};
const Probe kProbes[] = {{40, 1400}, {140, 700}, {8, 700}, {280, 600}, {450, 600}, {650, 600}, {850, 600}};

// Set from the moment a teleport or recovery is queued until its job ends. It keeps a second one
// from starting and makes tick leave the watchdog alone meanwhile.
bool g_busy = false;
// Goes up with each run. A recovery remembers the number it was queued under and gives up if
// another teleport has run since.
uint32_t g_generation = 0;
Watchdog g_watch;
int g_water = -1;  // GET_WATER_HEIGHT_NO_WAVES: -1 not asked yet
double (*g_clock)() = util::now;
bool (*g_has)(uint64_t) = game::hasNative;

double now() { return g_clock(); }
int32_t msSince(double t) { return (int32_t)((now() - t) * 1000.0); }

bool isDead(const game::Entity& e) {
  game::begin(kIsEntityDead);
  game::push(e);
  return game::readBool(game::call());
}
// Existence is tested first, so the native isn't asked about an entity that is gone. The waiting
// loops repeat this test because the entity can die or vanish between frames.
bool valid(const game::Entity& e) { return game::entityExists(e) && !isDead(e); }

void requestCollision(float x, float y, float z) {
  game::begin(kRequestCollision);
  game::push(game::makeVector3(x, y, z));
  game::call();
}
bool collisionLoaded(const game::Entity& e) {
  game::begin(kCollisionLoaded);
  game::push(e);
  return game::readBool(game::call());
}
void freezeNative(const game::Entity& e, bool on) {
  game::begin(kFreeze);
  game::push(e);
  game::push(on);
  game::call();
}

// What the running job froze, and where its teleport started: a reload
// deletes the job mid-wait, and the undo chain puts the entity back there
// before it lets go (it may hang over ground whose collision is not loaded).
game::Entity g_held;
game::Vector3 g_from{};
float g_fromHeading = 0.0f;

void heldFrom(const game::Vector3& at, float heading) {
  g_from = at;
  g_fromHeading = heading;
}

void freeze(const game::Entity& e) {
  // With noclip on, nothing is frozen and g_held stays as it was, so a shutdown then has no entity
  // to put back.
  if (noclip::isActive()) return;
  freezeNative(e, true);
  g_held = e;
}
void release(const game::Entity& e) {
  // Forgotten first, even if the entity no longer exists. As e is a reference, passing g_held
  // itself would blank it here; callers pass a copy.
  if (e == g_held) g_held = {};
  if (!game::entityExists(e) || noclip::isActive()) return;
  // The player's own freeze option outlives the teleport: a ped with it switched on stays frozen.
  // Vehicles are always unfrozen.
  const bool keep = game::isPed(e) && e == game::playerPed() && player::options().freeze;
  freezeNative(e, keep);
  // Clears the speed, so the entity doesn't leave the spot with the motion it had before.
  game::begin(kSetVelocity);
  game::push(e);
  game::push(game::makeVector3(0, 0, 0));
  game::call();
}
void applyHeading(const game::Entity& e, const Request& r) {
  if (!r.setHeading) return;
  game::begin(kSetHeading);
  game::push(e);
  game::push(r.heading);
  game::call();
}
void put(const game::Entity& e, float x, float y, float z) { game::setEntityCoords(e, game::makeVector3(x, y, z)); }
bool groundAt(float x, float y, float z, float* out) { return game::groundZ(game::makeVector3(x, y, z), out); }

// Height of an entity's origin above the surface it is put on. A vehicle whose origin height is
// 0.5 is placed 0.8 above the ground, the extra 0.3 being clearance.
float originOffset(const game::Entity& e) { return game::isPed(e) ? 1.0f : vehicles::originHeight(e) + 0.3f; }

// Every end of a job: what it still holds (its entity died or was wrecked
// mid-search) is let go where it is, and no later reload moves it.
void letGo() {
  const game::Entity e = g_held;  // release clears g_held
  if (!e.zero()) release(e);
  g_held = {};
}

// Sinking from an exact spot means going below what is under it, not falling
// from a spot in the air: the ground there less 4 m, the water less 10 m, and
// never above 8 m under the spot.
float exactFloor(const game::Vector3& spot) {
  const float most = spot.z - 8.0f;
  float under = 0.0f;
  bool wet = false;
  if (!game::surfaceBelow(spot, &under, &wet)) return most;
  // With the spot at z 20: ground at 18 gives min(12, 14) = 12, ground at 10 gives min(12, 6) = 6,
  // and water at 15 gives min(12, 5) = 5.
  return std::min(most, under - (wet ? 10.0f : 4.0f));
}

// Replaces whatever was watched before and starts a new 2.5 s deadline. The attempts count is how
// often this target has already been retried.
void arm(const game::Entity& e, const game::Vector3& target, float floor, const game::Vector3& origin,
         float originHeading, const std::string& label, int32_t attempts) {
  g_watch = Watchdog{true, e, target, floor, origin, originHeading, label, now() + kWatchSeconds, attempts};
}
}  // namespace

// Undoes a teleport cut off halfway: collision is requested at the start point, then position and
// heading are restored, and the release comes last so the entity isn't let go over the target.
// Without a held entity it does nothing.
void shutdown() {
  const game::Entity e = g_held;
  g_held = {};
  if (e.zero()) return;
  if (game::entityExists(e)) {
    requestCollision(g_from.x, g_from.y, g_from.z);
    game::setEntityCoords(e, g_from);
    Request back;
    back.setHeading = true;
    back.heading = g_fromHeading;
    applyHeading(e, back);
  }
  release(e);
  util::log("teleport: a reload came during the teleport: put back where it started and let go");
}

// Pins the entity to a spot until the world there is solid. True comes after at least minMs, once
// collision is reported or ground has been found without a gap for 0.6 s; false at maxMs or when
// the entity is dead or gone. The entity stays frozen either way, so the caller has to release it.
bool holdAt(const game::Entity& entity, const game::Vector3& spot, int minMs, int maxMs, const Request* heading,
            bool* loaded) {
  const double t0 = now();
  double groundSince = -1.0;
  freeze(entity);
  game::setEntityCoords(entity, spot);
  if (heading) applyHeading(entity, *heading);
  while (valid(entity)) {
    const int32_t elapsed = msSince(t0);
    requestCollision(spot.x, spot.y, spot.z);
    game::setEntityCoords(entity, spot);
    float g;
    if (game::groundZ(spot, &g)) {
      if (groundSince < 0) groundSince = now();
    } else {
      // One miss starts the 0.6 s over. Ground found from 100 ms on without interruption, with no
      // collision report, ends the hold at about 700 ms.
      groundSince = -1.0;
    }
    const bool isLoaded = collisionLoaded(entity);
    if (isLoaded && loaded) *loaded = true;
    const bool steady = groundSince >= 0 && now() - groundSince >= 0.6;
    // Success is tested before the time limit, so ground confirmed on the last round still counts.
    if (elapsed >= minMs && (isLoaded || steady)) return true;
    if (elapsed >= maxMs) return false;
    hookapi::scriptWait(0);
  }
  return false;
}

// Looks for a water surface above the ground height given as near. When it returns false, out is
// left untouched.
bool waterHeight(float x, float y, float near, float* out) {
  // The game is asked once whether it has the native, and the answer is kept. Without it there is
  // no water height at all, and callers fall back on their own rules.
  if (g_water < 0) g_water = g_has(kWaterHeight) ? 1 : 0;
  if (!g_water) return false;
  // Tried from just above the ground, then from at least 40 m above sea level. For near = -30 the
  // heights are -27 and 40, for near = 10 they are 13 and 50.
  const float heights[2] = {near + 3.0f, std::max(near, 0.0f) + 40.0f};
  for (float h : heights) {
    alignas(16) uint8_t buffer[16] = {};
    game::begin(kWaterHeight);
    game::push(game::makeVector3(x, y, h));
    game::push((const void*)buffer);
    if (!game::readBool(game::call())) continue;
    float w;
    memcpy(&w, buffer, 4);
    // Rejects readings that can't be water over this ground. With near = 5, a value of 5.2 fails
    // because it isn't more than 0.3 above the ground; a failed reading moves on to the second
    // height.
    if (std::isfinite(w) && w > near + 0.3f && w < near + 80.0f && w > -20.0f && w < 300.0f) {
      *out = w;
      return true;
    }
  }
  return false;
}

// Works in two stages: it holds the entity at several heights until ground shows up below, then
// sets it on that ground and waits for the value to settle. The entity is still frozen on return.
// If it dies on the way, found stays false.
ProbeResult probeGround(const game::Entity& entity, float x, float y, float zHint) {
  ProbeResult r;
  const double t0 = now();
  std::vector<Probe> probes;
  // A known height is tried first, from 30 m above it: a hint of 25 holds the entity at 55 for up
  // to 0.7 s.
  if (zHint > 1.0f) probes.push_back({zHint + 30.0f, 700});
  probes.insert(probes.end(), std::begin(kProbes), std::end(kProbes));
  freeze(entity);
  float ground = 0;
  bool hit = false;
  while (!hit) {
    for (const Probe& p : probes) {
      const double tEntry = now();
      put(entity, x, y, p.height);
      for (;;) {
        if (!valid(entity)) return r;
        requestCollision(x, y, p.height);
        // From high up, collision is also requested near the usual ground level, since the surface
        // may lie far below the entity.
        if (p.height > 60.0f) requestCollision(x, y, 20.0f);
        put(entity, x, y, p.height);
        if (groundAt(x, y, p.height, &ground)) {
          hit = true;
          r.heldAt = p.height;
          break;
        }
        // Tested after the ground check, so each probe gets at least one look. When the 10 s run
        // out, the remaining heights of the pass still get one look each, without waiting.
        if ((now() - tEntry) * 1000.0 >= p.ms || (now() - t0) * 1000.0 >= kSearchMs) break;
        hookapi::scriptWait(0);
      }
      if (hit) break;
    }
    if (!hit && (now() - t0) * 1000.0 >= kSearchMs) break;
  }
  if (!hit) {
    float w;
    r.ms = msSince(t0);
    // No ground anywhere may mean deep water. The bed is then assumed at -30, and a surface found
    // above it counts as a place to land.
    if (waterHeight(x, y, -30.0f, &w)) {
      r.found = r.inWater = true;
      r.groundZ = -30.0f;
      r.putZ = w;
    }
    return r;
  }
  const float offset = originOffset(entity);
  const double tStart = now();
  double tChange = tStart;
  for (;;) {
    if (!valid(entity)) return r;
    put(entity, x, y, ground + offset);
    requestCollision(x, y, ground);
    float g2;
    // Seen from close up, the ground can differ from what the high probe gave. A change of more
    // than 0.3 m is adopted and restarts the settling time.
    if (groundAt(x, y, ground + offset, &g2) && std::fabs(g2 - ground) > 0.3f) {
      ground = g2;
      tChange = now();
    }
    const bool loaded = collisionLoaded(entity);
    if (loaded) r.collisionReported = true;
    const double t = now();
    // Done when the height has held for 0.2 s and collision is reported or 0.6 s have passed, and
    // at 1.5 s in any case. A change at 0.5 s thus delays the end to 0.7 s at the earliest.
    if ((t - tChange >= 0.2 && (loaded || t - tStart >= 0.6)) || t - tStart >= 1.5) break;
    hookapi::scriptWait(0);
  }
  r.found = true;
  r.groundZ = r.putZ = ground;
  float w;
  if (waterHeight(x, y, ground, &w)) {
    r.inWater = true;
    r.putZ = w;
  } else if (ground < -0.5f) {
    // Ground below sea level with no water reading is treated as sea bed: for ground at -12 the
    // entity goes to the surface at 0.
    r.inWater = r.seaLevel = true;
    r.putZ = 0.0f;
  }
  r.ms = msSince(t0);
  return r;
}

Result run(const Request& R) {
  Result out;
  g_busy = true;
  ++g_generation;
  const game::Entity e = game::playerVehicleOrPed();
  if (!valid(e)) {
    util::notify("Can't teleport right now");
    return out;
  }
  // Taken before anything moves: shutdown, the failed search and the watchdog all use this
  // position to bring the entity back.
  const game::Vector3 origin = game::entityCoords(e);
  const float originHeading = game::entityHeading(e);
  heldFrom(origin, originHeading);
  if (R.pushUndo) bookmarks::pushUndo();
  g_watch.armed = false;
  const std::string label = R.label.empty() ? i18n::tr("there") : R.label;
  const float x = R.position.x, y = R.position.y, z = R.position.z;

  if (R.mode == 1) {
    const double t0 = now();
    bool loaded = false;
    const bool held = holdAt(e, R.position, 250, 3000, &R, &loaded);
    // Released even when the hold timed out. For a living entity a timeout still counts as
    // arrival, and the watchdog armed below catches a fall.
    release(e);
    // Gone or dead during the hold: nothing more, as the ground search ends.
    if (!held && !valid(e)) return out;
    util::log("teleport: %s: exact spot (%.1f, %.1f, %.1f), collision %s in %d ms", label.c_str(), x, y, z,
              !held ? "not confirmed" : loaded ? "reported loaded" : "found by probe", msSince(t0));
    arm(e, R.position, exactFloor(R.position), origin, originHeading, label, 0);
    if (!R.quiet) util::notify("Teleported to %s", label.c_str());
    out.ok = true;
    out.groundZ = out.z = z;
    out.ms = msSince(t0);
    return out;
  }

  const ProbeResult P = probeGround(e, x, y, z);
  if (!valid(e)) return out;
  if (!P.found) {
    util::log("teleport: %s: no ground at (%.1f, %.1f) after %d ms: back where you were", label.c_str(), x, y, P.ms);
    Request back;
    back.setHeading = true;
    back.heading = originHeading;
    // Holds at the origin before letting go, because the collision there may have been unloaded
    // during the search.
    holdAt(e, origin, 250, 3000, &back, nullptr);
    release(e);
    // The player ends up where they started, so the undo entry pushed above would lead nowhere
    // new.
    if (R.pushUndo) bookmarks::dropLastUndo();
    util::notify("%s: the ground there didn't load (off the map?), so you're back where you were", label.c_str());
    return out;
  }
  // A ped in water is placed lower than on land: 0.5 above a surface at 0, against 13 on ground at
  // 12. A vehicle keeps its usual offset.
  const float offset = P.inWater && game::isPed(e) ? 0.5f : originOffset(e);
  const float putAt = P.putZ + offset;
  put(e, x, y, putAt);
  applyHeading(e, R);
  release(e);
  char water[32] = "";
  if (P.seaLevel)
    snprintf(water, sizeof water, ", sea level");
  else if (P.inWater)
    snprintf(water, sizeof water, ", water %.1f", P.putZ);
  util::log("teleport: %s: (%.1f, %.1f) ground %.1f%s found in %d ms (held at %.0f m, collision %s), put at %.1f",
            label.c_str(), x, y, P.groundZ, water, P.ms, P.heldAt,
            P.collisionReported ? "reported loaded" : "found by probe", putAt);
  // Ground at 12 gives a floor of 8. A bed at -12 under water at 0 gives -22, which leaves room to
  // dive or float without being pulled back.
  const float floor = P.inWater ? std::min(P.groundZ, P.putZ) - 10.0f : P.groundZ - 4.0f;
  arm(e, game::makeVector3(x, y, putAt), floor, origin, originHeading, label, 0);
  if (!R.quiet) util::notify(P.inWater ? "Teleported to %s (in the water)" : "Teleported to %s", label.c_str());
  out.ok = true;
  out.inWater = P.inWater;
  out.groundZ = P.groundZ;
  out.z = putAt;
  out.ms = P.ms;
  return out;
}

// Queues the teleport and returns at once. False means the freecam is on, another teleport is
// under way, or the job couldn't be queued; the landed callback then never runs.
bool start(const Request& request) {
  if (freecam::isActive()) {
    util::notify("Turn the freecam off first");
    return false;
  }
  if (g_busy) {
    util::notify("Still teleporting");
    return false;
  }
  // Set before queueing, so a second request is turned away even while the job has yet to begin.
  g_busy = true;
  const bool queued = jobs::enqueue("Teleporting", [request] {
    const Result r = run(request);
    // Covers the exits of run that return without a release, such as the entity dying during the
    // search.
    letGo();
    g_busy = false;
    if (r.ok && request.landed) request.landed();
    if (r.ok) game::listeners().teleported.tell(game::makeVector3(request.position.x, request.position.y, r.z), r.inWater);
    g_busy = false;
  });
  if (!queued) g_busy = false;
  return queued;
}

bool isBusy() { return g_busy; }

void recoverSink(const Watchdog& w, uint32_t generation) {
  if (generation != g_generation) {
    g_busy = false;
    return;
  }
  // A reload during the recovery should lead back to where the teleport began, not to the place
  // the entity has sunk to.
  heldFrom(w.origin, w.originHeading);
  // A target gets two retries: the watch starts at 0, the first sink arms it with 1, the second
  // with 2, and the third sink goes back to the origin and arms nothing.
  if (w.attempts >= 2) {
    Request back;
    back.setHeading = true;
    back.heading = w.originHeading;
    holdAt(w.entity, w.origin, 250, 3000, &back, nullptr);
    release(w.entity);
    util::notify("%s: the ground there wouldn't hold you, so you're back where you were", w.label.c_str());
  } else {
    // Held at least 500 ms, twice as long as a first arrival, to give the ground more time. The
    // null heading keeps the way the entity faces.
    holdAt(w.entity, w.target, 500, 3000, nullptr, nullptr);
    release(w.entity);
    arm(w.entity, w.target, w.floor, w.origin, w.originHeading, w.label, w.attempts + 1);
  }
  letGo();
  g_busy = false;
}

void tick(double t) {
  if (!g_watch.armed || g_busy) return;
  // The watch ends for good after its deadline, when the entity is lost, or once noclip or the
  // freecam is on, as being low then no longer means sinking. The time passed in must come from
  // the same clock as the deadline.
  if (t > g_watch.deadline || !valid(g_watch.entity) || noclip::isActive() || freecam::isActive()) {
    g_watch.armed = false;
    return;
  }
  const float z = game::entityCoords(g_watch.entity).z;
  if (z >= g_watch.floor) return;
  // The job runs later and arms g_watch anew, so it works on a copy. The watch is switched off
  // here so the same sink isn't reported again.
  const Watchdog copy = g_watch;
  g_watch.armed = false;
  g_busy = true;
  util::log("teleport: %s: sank to z %.1f (floor %.1f): %s", copy.label.c_str(), z, copy.floor,
            copy.attempts < 2 ? "put back on top" : "going back");
  const uint32_t gen = g_generation;
  if (!jobs::enqueue("Teleporting", [copy, gen] { recoverSink(copy, gen); })) g_busy = false;
}

void tickStep(double now, float) { tick(now); }

const Watchdog& watchdog() { return g_watch; }
uint32_t generation() { return g_generation; }

// Null brings back the real clock. Deadlines already set are not converted, so switch while no
// watch is armed.
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }
double clockNow() { return g_clock(); }
void useNativeCheck(bool (*has)(uint64_t)) {
  g_has = has ? has : game::hasNative;
  // The stored answer came from the previous check, so it is asked again on the next water lookup.
  g_water = -1;
  g_held = {};
}
void resetForTests() {
  g_busy = false;
  g_generation = 0;
  g_watch = Watchdog{};
  g_water = -1;
  g_held = {};
}

}  // namespace teleport
