// Auto Drive: the game's driving AI takes the player's vehicle to the
// waypoint, a chosen spot, or around the roads, until the player steers.
#pragma once

#include <cstdint>

namespace autodrive {
void tick(double now);
bool isActive();
// The Auto Drive page and its two pickers; the page.
int32_t registerPage();
}  // namespace autodrive
