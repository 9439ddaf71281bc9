// Run Speed, Super Jump and Explosive Landing.
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/world.h"
#include "places/teleport.h"
#include "player/calls.h"
#include "player/ids.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/playerstate.h"

namespace player {

namespace {
struct RunState {
  game::Entity ped;
  // sincePush starts at 99 so that the speed limit in the air, which needs a push within the last
  // 0.6 s, can't act before the first push.
  float boost = 0, ramp = 0, held = 0, sincePush = 99;
  bool logged = false;
};
struct JumpState {
  game::Entity ped;
  bool active = false, launched = false, landed = false, released = false, exploded = false;
  float launchTime = 0, landTime = 0;
  float heldX = 0, heldY = 0;
  bool steering = false;
  int stuck = 0;
  game::Vector3 last{};
  float peak = 0, launchSpeed = 0, flight = 0;
  float ix = 0, iy = 0, iz = 0;
  game::Vector3 prevSpeed{};
  bool prevValid = false;
  float dirX = 0, dirY = 1;
};
RunState g_run;
JumpState g_jump;

// A long frame counts as 0.1 s at most, so a hitch can't turn into one huge push.
float clampDt(float dt) { return std::clamp(dt, 0.0f, 0.1f); }
bool is(uint64_t id, const game::Entity& ped) { return pcall::yes(id, ped); }
game::Vector3 speedOf(const game::Entity& ped) { return pcall::vector(pid::kSpeedVector, ped, false); }
void applyForce(const game::Entity& ped, float x, float y, float z, bool local) {
  game::invokeNative(pid::kApplyForce, ped, int32_t(1), game::makeVector3(x, y, z), game::makeVector3(0, 0, 0),
                     int32_t(0), local, true, true, false, true);
}
}  // namespace

// The move rate does the first part, up to 1.15; beyond that a force along the direction of travel
// makes up the speed. Leaving the ground drops the force at once and, for 0.6 s after the last
// push, holds the horizontal speed to what the ped had on the ground.
void runSpeedTick(const game::Entity& ped, float speed, float dt) {
  const float d = clampDt(dt);
  RunState& r = g_run;
  if (ped != r.ped) {
    r = RunState{};
    r.ped = ped;
  }
  r.sincePush += d;
  pcall::word(pid::kMoveRate, ped, std::min(speed, 1.15f));
  const game::Vector3 s = speedOf(ped);
  const float m = std::hypot(s.x, s.y);
  if (is(pid::kInAir, ped) || is(pid::kFalling, ped) || is(pid::kJumping, ped)) {
    r.boost = r.ramp = 0;
    if (r.sincePush < 0.6f && m > r.held + 0.5f && m > 0.1f) {
      pcall::word(pid::kSetVelocity, ped, game::makeVector3(s.x * r.held / m, s.y * r.held / m, s.z));
      if (!r.logged)
        util::log("run speed: in the air at %.1f m/s, held to the %.1f m/s you had on the ground", m, r.held);
      r.logged = true;
    }
    return;
  }
  if (!is(pid::kOnFoot, ped) || is(pid::kRagdoll, ped) || is(pid::kSwimming, ped) || is(pid::kClimbing, ped) ||
      is(pid::kVaulting, ped) || is(pid::kDiving, ped) || is(pid::kGettingUp, ped) || noclip::isActive()) {
    r.boost = r.ramp = 0;
    return;
  }
  r.held = m;
  r.logged = false;
  const float base = is(pid::kSprinting, ped) ? 7.0f : is(pid::kRunning, ped) ? 4.5f : is(pid::kWalking, ped) ? 1.6f : 0.0f;
  // Past this point m is at least 0.8 (half of the walking base), so the divisions by m below
  // can't hit zero.
  if (speed <= 1.001f || base <= 0 || m < base * 0.5f) {
    r.boost = r.ramp = 0;
    return;
  }
  const float target = base * speed;
  r.held = std::min(m, target);
  const float b = (target - base) / 0.8f;
  // b is the starting push and boost corrects it by how far the speed is from the target.
  // Sprinting at 7 with speed 2: target 14, b 8.75; a 0.016 s tick adds 0.35 to boost and brings
  // ramp to 0.053, so v starts near 0.49. The lower limit of -b keeps v from going negative, so
  // this never brakes.
  r.boost = std::clamp(r.boost + (target - m) * 2.5f * d / 0.8f, -b, 70.0f);
  r.ramp = std::min(r.ramp + d / 0.3f, 1.0f);
  const float v = std::clamp((r.boost + b) * r.ramp, 0.0f, 70.0f);
  if (v == 0) return;
  const game::Vector3 f = pcall::vector(pid::kForwardVector, ped);
  // Turns the direction of travel into the ped's own right and forward axes, as the force is
  // applied with local on. Facing (0, 1) and moving along +x gives right = v and forward = 0.
  const float right = (f.y * s.x - f.x * s.y) / m * v;
  const float forward = (f.x * s.x + f.y * s.y) / m * v;
  applyForce(ped, right, forward, 0, true);
  r.sincePush = 0;
}

void runSpeedChanged() {
  if (std::abs(options().runSpeed - 1.0f) <= 0.001f) pcall::word(pid::kMoveRate, game::playerPed(), 1.0f);
}

// Switching off respects God Mode and No Ragdoll: what those options still want stays in place.
void setJumpProtection(const game::Entity& ped, bool on) {
  if (on) {
    pcall::word(pid::kSetInvincible, ped, true);
    pcall::word(pid::kSetCanBeDamaged, ped, false);
    blockRagdoll(ped);
    return;
  }
  if (!options().godMode) {
    pcall::word(pid::kSetInvincible, ped, false);
    pcall::word(pid::kSetCanBeDamaged, ped, true);
  }
  if (!options().noRagdoll) restoreRagdoll(ped);
}

// Runs for the first jump and again for a jump made right after landing; the flight values are
// cleared later, when the launch ends. dirX and dirY become a unit vector, from the movement above
// 1 m/s and from the facing otherwise.
void startSuperJump(const game::Entity& ped) {
  JumpState& j = g_jump;
  j.launchTime = j.landTime = 0;
  j.heldX = j.heldY = 0;
  j.steering = false;
  j.stuck = 0;
  j.landed = j.released = j.exploded = false;
  j.active = true;
  j.launched = false;
  const game::Vector3 s = speedOf(ped);
  const game::Vector3 f = pcall::vector(pid::kForwardVector, ped);
  const float sl = std::hypot(s.x, s.y);
  if (sl > 1.0f) {
    j.dirX = s.x / sl, j.dirY = s.y / sl;
  } else {
    const float fl = std::max(std::hypot(f.x, f.y), 0.001f);
    j.dirX = f.x / fl, j.dirY = f.y / fl;
  }
  j.last = game::entityCoords(ped);
  j.peak = j.last.z;
  setJumpProtection(ped, true);
}

void endSuperJump() {
  JumpState& j = g_jump;
  if (j.active && game::entityExists(j.ped)) setJumpProtection(j.ped, false);
  j.active = j.launched = false;
}

bool superJumpActive() { return g_jump.active; }

// A jump passes through three phases here: launch, where the speed is set directly for 0.12 s in
// the air; flight, where forces follow the planned arc; and landing, which lasts 1 s and keeps the
// protection on.
void superJumpTick(const game::Entity& ped, float height, float dt) {
  const float d = clampDt(dt);
  JumpState& j = g_jump;
  if (ped != j.ped) {
    if (j.active && game::entityExists(j.ped)) setJumpProtection(j.ped, false);
    j = JumpState{};
    j.ped = ped;
  }
  const bool blocked = noclip::isActive() || options().freeze || teleport::isBusy();
  if (!j.active) {
    if (!is(pid::kJumping, ped) || !is(pid::kOnFoot, ped) || is(pid::kSwimming, ped) || is(pid::kClimbing, ped) ||
        is(pid::kRagdoll, ped) || blocked)
      return;
    startSuperJump(ped);
  }
  if (blocked || !is(pid::kOnFoot, ped) || pcall::yes(pid::kDeadOrDying, ped, true)) {
    endSuperJump();
    return;
  }
  const bool inAir = is(pid::kInAir, ped) || is(pid::kFalling, ped);
  blockRagdoll(ped);
  // Launch speed for the wanted height, sqrt(2 * 9.81 * height): 10 m needs about 14.0 m/s.
  // Heights under 1 count as 1.
  const float u = std::sqrt(std::max(height, 1.0f) * 19.62f);
  if (!j.launched) {
    if (!inAir) {
      if (!is(pid::kJumping, ped)) endSuperJump();
      return;
    }
    j.launchTime += d;
    const game::Vector3 s = speedOf(ped);
    if (options().jumpForward) {
      j.heldX = u * j.dirX, j.heldY = u * j.dirY;
      pcall::word(pid::kSetVelocity, ped, game::makeVector3(j.heldX, j.heldY, std::max(u, s.z)));
    } else {
      if (u > s.z) pcall::word(pid::kSetVelocity, ped, game::makeVector3(s.x, s.y, u));
      if (std::hypot(s.x, s.y) > std::hypot(j.heldX, j.heldY)) j.heldX = s.x, j.heldY = s.y;
    }
    if (j.launchTime >= 0.12f) {
      j.launched = true;
      j.flight = j.ix = j.iy = j.iz = 0;
      j.prevValid = false;
      j.launchSpeed = u;
      j.steering = std::hypot(j.heldX, j.heldY) > 0.5f;
    }
    return;
  }
  const game::Vector3 pos = game::entityCoords(ped);
  if (inAir && !j.landed) {
    j.peak = std::max(j.peak, pos.z);
    j.landTime = 0;
    const game::Vector3 s = speedOf(ped);
    j.flight += d;
    if (j.steering) {
      const float expected = std::hypot(j.heldX, j.heldY) * d;
      // Six ticks in a row at under a third of the expected distance mean something is in the way,
      // and steering stops for the rest of the flight instead of pressing into it.
      if (expected > 0.02f && std::hypot(pos.x - j.last.x, pos.y - j.last.y) < expected / 3) {
        if (++j.stuck >= 6) j.steering = false;
      } else {
        j.stuck = 0;
      }
    }
    game::Vector3 l = s;
    if (j.prevValid) l = game::makeVector3((s.x + j.prevSpeed.x) / 2, (s.y + j.prevSpeed.y) / 2, (s.z + j.prevSpeed.z) / 2);
    j.prevSpeed = s;
    j.prevValid = true;
    const float ex = j.steering ? j.heldX - l.x : 0, ey = j.steering ? j.heldY - l.y : 0;
    // Planned vertical speed less the measured one: launched at 14, after 1 s it should be 4.19
    // m/s. Falling faster than 15 m/s counts as no error, so a fast fall isn't forced back onto
    // the arc.
    const float ez = s.z < -15.0f ? 0 : j.launchSpeed - j.flight * 9.81f - l.z;
    j.ix = j.steering ? std::clamp(j.ix + ex * d, -20.0f, 20.0f) : 0;
    j.iy = j.steering ? std::clamp(j.iy + ey * d, -20.0f, 20.0f) : 0;
    j.iz = std::clamp(j.iz + ez * d, -20.0f, 20.0f);
    applyForce(ped, std::clamp(0.8f * ex + 4 * j.ix, -20.0f, 20.0f), std::clamp(0.8f * ey + 4 * j.iy, -20.0f, 20.0f),
               std::clamp(2 * j.iz + 0.8f * ez, -20.0f, 20.0f), false);
    float g = 0;
    // Slows a fast fall to 12 m/s just above the ground. The distance grows with the speed: 4 m at
    // least, 7.5 m at 30 m/s.
    if (s.z < -15.0f && game::groundZ(pos, &g) && pos.z - g < std::max(-0.25f * s.z, 4.0f) && pos.z > g - 1)
      pcall::word(pid::kSetVelocity, ped, game::makeVector3(s.x, s.y, -12.0f));
    j.last = pos;
    return;
  }
  j.last = pos;
  if (inAir && j.landed) return;
  j.landed = true;
  const bool jumping = is(pid::kJumping, ped);
  // The first jump's task can still be running on landing, so a new jump counts only after the old
  // one has been seen to stop.
  if (!jumping) {
    j.released = true;
  } else if (j.released) {
    startSuperJump(ped);
    return;
  }
  if (j.landTime == 0) {
    const float drop = j.peak - pos.z;
    if (!j.exploded && options().explosiveLanding && drop >= 1.5f) {
      j.exploded = true;
      explosiveLanding(pos, height);
    }
    if (drop >= 3.5f) {
      pcall::word(pid::kClearTasksNow, ped, false, false);
      pcall::word(pid::kSetVelocity, ped, game::makeVector3(0, 0, 0));
      j.peak = pos.z;
    }
  }
  j.landTime += d;
  if (j.landTime >= 1.0f) endSuperJump();
}

void addExplosion(const game::Vector3& position, int type, float size, int audible, int invisible, float shake) {
  const game::Vector3 p = game::makeVector3(position.x, position.y, position.z);
  game::invokeNative(pid::kAddExplosion, p, int32_t(type), size, int32_t(audible), int32_t(invisible), shake);
}

// Height 10 gives a centre blast of size 1.5 and a ring of 4 at 2.7 m, so it returns 5; below 8
// there is no ring. Ring blasts follow the ground only from 3 m below to 1.5 m above the centre,
// so a cliff or a roof nearby doesn't pull them away.
int explosiveLanding(const game::Vector3& position, float height) {
  const float h = std::clamp(height, 2.0f, 50.0f);
  const float size = h / 10 + 0.5f;
  const float cz = position.z - 1.0f;
  addExplosion(game::makeVector3(position.x, position.y, cz), 0, size, 1, 0, std::min(h / 20 + 0.5f, 3.0f));
  int n = 0;
  float r = 0;
  if (h >= 8.0f) {
    r = h * 0.12f + 1.5f;
    n = std::min(8, 3 + int(h / 10));
    for (int i = 0; i < n; ++i) {
      const float a = float(i) * 6.2831853f / float(n);
      game::Vector3 p = game::makeVector3(position.x + std::cos(a) * r, position.y + std::sin(a) * r, cz);
      float g = 0;
      if (game::groundZ(p, &g) && g > cz - 3.0f && g < cz + 1.5f) p.z = g;
      addExplosion(p, 0, size * 0.6f, 0, 0, 0.0f);
    }
  }
  util::log("super jump: explosive landing, %d blast(s), size %.1f, ring %.1f m", n + 1, size, r);
  return n + 1;
}

void resetMovementForTests() {
  g_run = RunState{};
  g_jump = JumpState{};
}

}  // namespace player
