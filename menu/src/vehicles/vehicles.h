// What other areas use of the vehicles.
#pragma once

#include "core/native.h"

namespace vehicles {
// Metres by which the model's origin lies above its bottom (1.0 when the
// game gives no usable dimensions).
float originHeight(const game::Entity& vehicle);
}  // namespace vehicles
