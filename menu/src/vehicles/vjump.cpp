/*
 * Turns an asked height into a starting speed, pushes the player's vehicle up once and follows it
 * until it stops rising. start refuses or arms the one shared State; tick then runs on that state
 * each frame, adds speed if the game delivered less than asked, and calls finish at the top or
 * when something else takes over. finish ends the watch and logs it but leaves the figures
 * readable through state().
 */
#include "vehicles/vjump.h"

#include <cmath>

#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "places/teleport.h"
#include "player/noclip.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"

namespace vjump {
namespace {
constexpr uint64_t kSeatPed = 0x8F49AC9944BF22DDull;
constexpr uint64_t kInAir = 0xB68DFF497791C813ull;
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAull;
constexpr uint64_t kSpeedVector = 0x95BE623A0D24F67Eull;
constexpr uint64_t kForce = 0xACCB24C8CE258313ull;

State g_state;

template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
void push(const game::Entity& v, float speed) {
  run(kForce, v, (int32_t)1, game::makeVector3(0, 0, speed), false, false, true, false);
}
int refuse(std::string* message, const char* text) {
  if (message) *message = i18n::tr(text);
  return 3;
}
}  // namespace

const State& state() { return g_state; }

int start(double now, std::string* message) {
  const game::Entity v = game::playerVehicle();
  if (v.zero()) return refuse(message, "Vehicle Jump: get in a vehicle first");
  if (game::readEntity(run(kSeatPed, v, (int32_t)-1)) != game::playerPed())
    return refuse(message, "Vehicle Jump: only the driver can jump it");
  if (noclip::isActive() || teleport::isBusy()) return refuse(message, "Vehicle Jump: not in Noclip or during a teleport");
  if (!vehicles::isRoadVehicle(game::entityModel(v))) return refuse(message, "Vehicle Jump: not on boats, aircraft or trailers");
  // Too soon and in the air return without a message, unlike the refusals.
  if (now < g_state.nextAllowed) return 1;
  if (game::readBool(run(kInAir, v))) return 2;
  if (game::readBool(run(kInWater, v))) return refuse(message, "Vehicle Jump: not in water");
  const float h = std::fmax(1.0f, std::fmin(10.0f, vehicles::options().jumpHeight));
  // Speed for a height without drag: v = sqrt(2 * 9.81 * h). 5 m gives sqrt(98.1), about 9.9 m/s.
  const float kick = std::sqrt(h * 19.62f);
  // Drops the old figures, so nextAllowed has to be set after it.
  g_state = State{};
  g_state.active = true;
  g_state.vehicle = v;
  g_state.start = now;
  g_state.nextAllowed = now + 1.0;
  g_state.kick = kick;
  g_state.asked = h;
  g_state.startZ = game::entityCoords(v).z;
  push(v, kick);
  return 0;
}

void tick(double now) {
  if (!g_state.active) return;
  const game::Entity v = g_state.vehicle;
  if (!game::entityExists(v) || game::playerVehicle() != v) return finish("you left the vehicle");
  if (noclip::isActive() || teleport::isBusy()) return finish("Noclip or a teleport took over");
  const double t = now - g_state.start;
  ++g_state.frames;
  const float vz = game::readVector(run(kSpeedVector, v, false)).z;
  const float rise = game::entityCoords(v).z - g_state.startZ;
  g_state.peak = std::fmax(g_state.peak, rise);
  // A fifth of the kick counts as having left the ground; only then is speed added.
  if (vz > 0.2f * g_state.kick) g_state.rising = true;
  if (t <= 0.25 && g_state.rising) {
    // What gravity should have left of the kick, less the real speed. With a kick of 9.9 after 0.1
    // s that is 8.92; at 7 m/s 1.92 is missing and gets pushed. All top-ups together stay within
    // half the kick.
    const float missing = g_state.kick - (float)t * 9.81f - vz;
    const float room = 0.5f * g_state.kick - g_state.added;
    if (missing > 0.25f && room > 0) {
      const float d = std::fmin(room, missing);
      push(v, d);
      g_state.added += d;
    }
  }
  // Waits 0.25 s first, because the kick may not show in the speed at once.
  if (t > 0.25 && (!g_state.rising || vz < 0))
    finish(g_state.rising ? "at the top" : "it didn't leave the ground");
  else if (t > 6.0)
    finish("still going up after 6 s");
}

// Does nothing when no watch runs, so it may be called at any time.
void finish(const char* reason) {
  if (!g_state.active) return;
  g_state.active = false;
  util::log("vjump: %.1f m asked, rose %.1f m (kick %.2f m/s, %.2f m/s added after it; %s)", g_state.asked,
            g_state.peak, g_state.kick, g_state.added, reason);
}

void resetForTests() { g_state = State{}; }
}  // namespace vjump
