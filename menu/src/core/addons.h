// What addons are told about the world. Off until addons load: nothing is sent.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/native.h"

namespace addons {
// kind 0 ped, 1 vehicle.
void postEntitySpawned(int kind, uint64_t model, const game::Entity& entity);
// The running addons as (id, display name), in the host's order.
std::vector<std::pair<std::string, std::string>> activeList();
}  // namespace addons
