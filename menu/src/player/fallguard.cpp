// No Ragdoll's landing recovery: clears the ped's tasks once it lands (or
// stands still in the air) after a drop of 3.5 m or more.
#include <cmath>

#include "core/world.h"
#include "places/teleport.h"
#include "player/calls.h"
#include "player/ids.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/playerstate.h"

namespace player {

namespace {
// Metres between the highest point of the fall and the current height.
constexpr float kDrop = 3.5f;

// Any state in which height changes without a fall, or in which the player is moved by something
// else, stops the guard.
bool guardRuns(const game::Entity& ped) {
  if (!pcall::yes(pid::kOnFoot, ped) || pcall::yes(pid::kEntityDead, ped)) return false;
  if (options().freeze || noclip::isActive()) return false;
  for (uint64_t id : {pid::kInWater, pid::kSwimming, pid::kDiving, pid::kClimbing, pid::kVaulting, pid::kFreeFall})
    if (pcall::yes(id, ped)) return false;
  return !teleport::isBusy();
}

// Forgets the whole fall and allows no further recovery for 0.35 s.
void recover(FallGuard& g, const game::Entity& ped, double now) {
  pcall::word(pid::kClearTasksNow, ped, false, false);
  pcall::word(pid::kSetVelocity, ped, game::makeVector3(0, 0, 0));
  g.landing = g.standstill = 0;
  g.tracking = g.positionValid = false;
  g.coolDown = now + 0.35;
}
}  // namespace

void fallGuard(const game::Entity& ped, double now) {
  FallGuard& g = state().fall;
  if (!guardRuns(ped)) {
    g.landing = g.standstill = 0;
    g.tracking = g.positionValid = false;
    return;
  }
  const bool inAir = pcall::yes(pid::kInAir, ped);
  const float z = game::entityCoords(ped).z;
  // More than 15 m between two calls counts as a jump in position, not a fall, so the old peak is
  // dropped.
  if (g.positionValid && std::fabs(z - g.lastZ) > 15.0f) {
    g.landing = g.standstill = 0;
    g.tracking = false;
  }
  g.lastZ = z;
  g.positionValid = true;
  if (inAir && !g.tracking) {
    // If a landing is still waiting for its recovery, the old peak is kept, so a short bounce
    // doesn't hide the drop before it.
    g.highestZ = g.landing == 0 ? z : std::max(g.highestZ, z);
    g.landing = g.standstill = 0;
    g.prevZ = g.standZ = z;
    g.tracking = true;
    return;
  }
  if (inAir) {
    g.highestZ = std::max(g.highestZ, z);
    const float drop = g.highestZ - z, step = z - g.prevZ;
    g.prevZ = z;
    if (drop >= kDrop) {
      if (g.standstill == 0) {
        // A step under 3 cm starts the standstill; it then has to stay within 25 cm of that height
        // for 0.25 s.
        if (std::fabs(step) < 0.03f) g.standstill = now, g.standZ = z;
      } else if (std::fabs(z - g.standZ) > 0.25f) {
        g.standstill = 0;
      } else if (now >= g.coolDown && now - g.standstill >= 0.25) {
        recover(g, ped, now);
      }
    }
    return;
  }
  if (g.tracking) {
    g.tracking = false;
    g.standstill = 0;
    // With a peak at 20 and ground at 16, the drop is 4 and the landing time is noted; the
    // recovery follows 0.1 s later.
    if (g.highestZ - z >= kDrop) g.landing = now;
  }
  if (g.landing != 0 && now >= g.coolDown && now - g.landing >= 0.1) recover(g, ped, now);
}

}  // namespace player
