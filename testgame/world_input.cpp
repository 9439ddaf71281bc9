/*
 * Puts the player behind the wheel of a car made when first needed and kept for later calls, or
 * empties that car's driver's seat.
 */
#include "testgame/world_input.h"

#include "testgame/entities.h"

namespace worldinput {
namespace {
world::Entity g_car{0, 0};
}  // namespace

bool isWorldKey(const std::string& key) { return key == "driver"; }

bool change(const std::string& key, int64_t value) {
  if (key != "driver") return false;
  const world::Entity player = world::player();
  // An existing car is reused, so repeating the key doesn't pile up vehicles.
  if (value && !entities::exists(g_car)) {
    float p[4] = {};
    entities::position(player, p);
    const float at[3] = {p[0] + 2.0f, p[1], p[2]};
    g_car = entities::create(entities::kVehicle, 0x2222, at, 0.0f, 1.0f);
  }
  entities::with(g_car, [&](entities::State& s) { s.seats[0] = value ? player : world::Entity{0, 0}; });
  return true;
}

}  // namespace worldinput
