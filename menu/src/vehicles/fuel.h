// Fuel: the gauge text, a refill, and infinite fuel on the vehicle the
// player is in.
#pragma once

#include <string>

#include "core/native.h"

namespace fuel {
// Infinite Fuel (off by default).
bool& option();
bool refill(const game::Entity& vehicle);
void setInfinite(const game::Entity& vehicle, float value);
// "%d%%", "?" when unreadable, empty without the vehicle.
std::string gaugeText(const game::Entity& vehicle);
void tick(double now);
// The vehicle that has infinite fuel now (zero for none).
game::Entity infiniteVehicle();
// Turn Everything Off: the option off, the vehicle holding it given back.
void turnOff();
// Tests: the option off, nothing held.
void resetForTests();
}  // namespace fuel
