/*
 * Answers the ped-switch and related ped and camera natives from a small state kept under one
 * mutex. A switch request just notes the ped and a due frame; frame() later makes that ped the
 * player if it still exists. The ready checks count frames from the first time a ped was asked
 * about, so they too depend on frame() moving the clock. native() and configure() report ids and
 * keys they do not know, which lets a caller try elsewhere.
 */
#include "testgame/world_bodies.h"
#include "testgame/world_player.h"

#include "testgame/callargs.h"
#include "testgame/context.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "testgame/entities.h"
#include "settingvalue.h"

namespace bodies {
namespace {
using settingvalue::number;
constexpr uint64_t kChangePlayerPed = 0x0AB768C90340657Cull;
constexpr uint64_t kPedReady = 0x317FC19343F91A7Bull;
constexpr uint64_t kReadyToRender = 0x273014C35F437051ull;
constexpr uint64_t kClearTasksNow = 0x834CDF67555CB075ull;
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;
constexpr uint64_t kCanBeDamaged = 0x46F179E0F2F92ADDull;
constexpr uint64_t kNoLongerNeeded = 0xE9D4698BB68E2D07ull;
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kOtherProtagonist = 0x11826210DD9800F0ull;
constexpr uint64_t kGameplayCamFov = 0x311391AF095691A5ull;

struct Settings {
  int64_t switchFrames = 2;
  int mode = 0;  // 0 any, 1 never, 2 fresh only
  int64_t readyFrames = 0, renderFrames = 0;
};
// One slot holds the request, so a second accepted switch before the first lands replaces it and
// its due frame.
struct Pending {
  world::Entity ped;
  int64_t due;
  bool on;
};

std::mutex mutex;
Settings settings;
Pending pending{};
// The frame each ped was first asked about, keyed by its two handle words XORed together.
std::map<uint64_t, int64_t> firstReadyAsk, firstRenderAsk;
int64_t nowFrame = 0;  // the frame story::frame last started
int asked = 0, landed = 0, released = 0, cleared = 0, destroyed = 0;

using callargs::arg;
using callargs::put;
world::Entity ent(const NativeContext* c, uint32_t i) { return {arg(c, i), arg(c, i + 1)}; }
// Writes four floats (16 bytes), so p needs room for four even when three are used.
void vec(const NativeContext* c, uint32_t i, float* p) {
  const uint64_t a = arg(c, i), b = arg(c, i + 1);
  memcpy(p, &a, 8);
  memcpy(p + 2, &b, 8);
}
// emplace keeps an existing entry, so later asks do not restart the wait. With frames 3 and a
// first ask in frame 10, the answer is no until frame 13; with 0 it is yes at once. A negative
// count says no without recording the ask.
bool ready(std::map<uint64_t, int64_t>& first, const world::Entity& ped, int64_t frames) {
  if (frames < 0) return false;
  auto it = first.emplace(ped.a ^ ped.b, nowFrame).first;
  return nowFrame - it->second >= frames;
}
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case kChangePlayerPed: {
      ++asked;
      // The ped is in argument words 1 and 2 and the fresh flag in word 3; word 0 is not read.
      const world::Entity ped = ent(c, 1);
      const bool fresh = (uint32_t)arg(c, 3) != 0;
      // A refused request leaves an earlier pending switch in place.
      const bool take = entities::exists(ped) && settings.mode != 1 && (settings.mode != 2 || fresh);
      // With the default 2 frames, a request made in frame 10 lands when frame(12) runs. A setting
      // of 0 still waits for the next frame() call, because nothing is switched here.
      if (take) pending = {ped, nowFrame + settings.switchFrames, true};
      put(c, 0, take ? 1 : 0);
      return true;
    }
    case kPedReady:
      put(c, 0, ready(firstReadyAsk, ent(c, 0), settings.readyFrames) ? 1 : 0);
      return true;
    case kReadyToRender:
      put(c, 0, ready(firstRenderAsk, ent(c, 0), settings.renderFrames) ? 1 : 0);
      return true;
    case kClearTasksNow:
      ++cleared;
      return true;
    case kCoordsNoOffset: {
      float p[4];
      vec(c, 2, p);
      // Copies 12 bytes: x, y and z, without the fourth float that vec() filled.
      entities::with(ent(c, 0), [&](entities::State& s) { memcpy(s.pos, p, 12); });
      return true;
    }
    case kCanBeDamaged:
      return true;
    case kNoLongerNeeded:
      ++released;
      return true;
    case kDeadOrDying: {
      bool dead = false;
      entities::with(ent(c, 0), [&](entities::State& s) { dead = s.dead; });
      put(c, 0, dead ? 1 : 0);
      return true;
    }
    case kOtherProtagonist:
      put(c, 0, 0);
      return true;
    case kGameplayCamFov: {
      const float f = 50.0f;
      uint32_t u;
      // The result slot holds an integer word, so the float goes in as its bit pattern, not as a
      // converted number.
      memcpy(&u, &f, 4);
      put(c, 0, u);
      return true;
    }
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex);
  int64_t n = 0;
  if (key == "switch-mode") {
    if (value == "any") settings.mode = 0;
    else if (value == "never") settings.mode = 1;
    else if (value == "fresh") settings.mode = 2;
    else return -1;
    return 1;
  }
  if (key == "cam-create") {
    if (!number(value, &n) || n < -1) return -1;
    worldplayer::setCamerasFail(n < 0);
    return 1;
  }
  // An unknown key leaves the pointer null and returns 0, which is different from the -1 for a bad
  // value.
  int64_t* target = key == "switch-frames"   ? &settings.switchFrames
                    : key == "ready-frames"  ? &settings.readyFrames
                    : key == "render-frames" ? &settings.renderFrames
                                             : nullptr;
  if (!target) return 0;
  if (!number(value, &n) || n < -1) return -1;
  *target = n;
  return 1;
}

bool isWorldKey(const std::string& key) { return key == "switch-back" || key == "player-dead"; }

// Takes no lock here, since it touches the world and the entity table but none of this namespace's
// state.
bool change(const std::string& key, int64_t value) {
  if (key == "switch-back") {
    if (value) world::setPlayer(world::storyPed());
  } else if (key == "player-dead") {
    entities::with(world::player(), [&](entities::State& s) {
      s.dead = value != 0;
      if (s.dead) s.health = 0;
    });
  } else {
    return false;
  }
  return true;
}

void frame(int64_t f) {
  std::lock_guard<std::mutex> lock(mutex);
  nowFrame = f;
  if (pending.on && nowFrame >= pending.due) {
    // Cleared before the check, so a request whose ped has gone by its due frame is dropped, not
    // retried, and does not count as landed.
    pending.on = false;
    if (entities::exists(pending.ped)) {
      world::setPlayer(pending.ped);
      ++landed;
    }
  }
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  settings = Settings{};
  pending = Pending{};
  firstReadyAsk.clear();
  firstRenderAsk.clear();
  worldplayer::resetCameras();
  asked = landed = released = cleared = destroyed = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  fprintf(f, "bodies switches %d landed %d released %d tasks-cleared %d\n", asked, landed, released, cleared);
  fprintf(f, "script-cams made %d destroyed %d rendering %d\n", worldplayer::camerasMade(), worldplayer::camerasDestroyed(),
          worldplayer::scriptCamsRendering() ? 1 : 0);
}

int switchesAsked() {
  std::lock_guard<std::mutex> lock(mutex);
  return asked;
}
// The script cameras are the player world's.
int camerasAlive() { return worldplayer::camerasAlive(); }
bool scriptCamsRendering() { return worldplayer::scriptCamsRendering(); }
uint32_t lastCameraType() { return worldplayer::lastCameraType(); }
}  // namespace bodies
