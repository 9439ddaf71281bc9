// The speedometer: the speed of the player's vehicle in a box on screen,
// checked against the speed measured from its positions.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace speedometer {
int32_t registerPage();
bool isOn();
}  // namespace speedometer
