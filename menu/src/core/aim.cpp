/*
 * Works out whether camera rotations come in degrees or radians, and remembers the last living ped
 * the player aimed at. Two per-frame steps feed file-level state: one collects votes until a unit
 * wins, the other stores a ped with its time. Direction and aim queries then read that state, so
 * their answers depend on the steps having run.
 */
#include "core/aim.h"

#include <cmath>
#include <cstring>

#include "core/clock.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/world.h"

namespace game {

namespace {
constexpr uint64_t kIsGameplayCamRendering = 0xB7CB1BED799F158Eull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kFreeAimingAt = 0xF47CF152597E83EEull;
constexpr uint64_t kGetPlayerIndex = 0x26A8372BB81C7A4Full;
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull;
constexpr float kDegToRad = 0.017453292f;

int g_units = 0;  // 0 undecided, 1 degrees, 2 radians
int g_degreeVotes = 0, g_radianVotes = 0;
Entity g_aimed;
double g_aimedAt = 0.0;

// Takes radians; zero pitch and yaw give (0, 1, 0), and a quarter turn of yaw gives (-1, 0, 0).
Vector3 forward(float pitch, float yaw) {
  return {-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch), 0.0f};
}
bool isDead(const Entity& e) {
  begin(kIsEntityDead);
  push(e);
  return readBool(call());
}
}  // namespace

void learnRotationUnits() {
  if (g_units != 0) return;
  begin(kIsGameplayCamRendering);
  if (!readBool(call())) return;
  const Entity ped = playerPed();
  if (ped.zero()) return;
  begin(kGameplayCamCoord);
  const Vector3 c = readVector(call());
  begin(kGameplayCamRot);
  push(int32_t(2));
  const Vector3 r = readVector(call());
  const Vector3 p = entityCoords(ped);
  float vx = p.x - c.x, vy = p.y - c.y, vz = p.z + 0.4f - c.z;
  const float len = std::sqrt(vx * vx + vy * vy + vz * vz);
  if (len > 0.00001f) {
    vx /= len;
    vy /= len;
    vz /= len;
  } else {
    vx = 0, vy = 1, vz = 0;
  }
  const Vector3 fd = forward(r.x * kDegToRad, r.z * kDegToRad);
  const Vector3 fr = forward(r.x, r.z);
  const float a = fd.x * vx + fd.y * vy + fd.z * vz;
  const float b = fr.x * vx + fr.y * vy + fr.z * vz;
  // When both readings point almost equally well at the player, the frame says nothing about the
  // unit and casts no vote.
  if (std::fabs(a - b) < 0.4f) return;
  if (a > 0.8f && a > b) ++g_degreeVotes;
  if (b > 0.8f && b > a) ++g_radianVotes;
  // Twelve votes aren't enough against opposition: with 3 radian votes, 12 is not above 4 * 3, so
  // a thirteenth is needed.
  if (g_degreeVotes >= 12 && g_degreeVotes > 4 * g_radianVotes) {
    g_units = 1;
    util::log("camera rotations are degrees");
  }
  if (g_units == 0 && g_radianVotes >= 12 && g_radianVotes > 4 * g_degreeVotes) {
    g_units = 2;
    util::log("camera rotations are radians");
  }
}

void learnRotationUnitsStep(double, float) { learnRotationUnits(); }
bool rotationsInDegrees() { return g_units != 2; }
bool rotationUnitsKnown() { return g_units != 0; }

Vector3 directionFromRotation(const Vector3& rotation) {
  const float k = rotationsInDegrees() ? kDegToRad : 1.0f;
  return forward(rotation.x * k, rotation.z * k);
}

Entity freeAimTarget() {
  begin(kGetPlayerIndex);
  const int32_t player = readInt(call());
  alignas(16) uint8_t slot[16] = {};
  begin(kFreeAimingAt);
  push(player);
  push((const void*)slot);
  if (!readBool(call())) return {};
  Entity e;
  memcpy(&e, slot, 16);
  return e;
}

void trackAim(double now) {
  const Entity t = freeAimTarget();
  // An unsuitable target leaves the earlier memory untouched, so looking away doesn't erase the
  // last ped.
  if (t.zero() || !isPed(t) || t == playerPed() || isDead(t) || listeners().isOwnPed.any(t)) return;
  g_aimed = t;
  g_aimedAt = now;
}

void trackAimStep(double now, float) { trackAim(now); }

Entity aimedPed(double seconds) {
  const Entity t = freeAimTarget();
  if (!t.zero() && isPed(t) && !listeners().isOwnPed.any(t)) return t;
  // The remembered ped may have died or vanished since, hence the fresh checks; its age is only
  // right if trackAim was given util::now() time.
  if (!g_aimed.zero() && util::now() - g_aimedAt <= seconds && entityExists(g_aimed) && !isDead(g_aimed))
    return g_aimed;
  return {};
}

void resetAim() {
  g_units = 0;
  g_degreeVotes = g_radianVotes = 0;
  g_aimed = {};
  g_aimedAt = 0.0;
}

}  // namespace game
