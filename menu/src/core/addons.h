// What addons are told about the world. Off until addons load: nothing is sent.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/native.h"

namespace util {
struct Ini;
}

namespace addons {
// kind 0 ped, 1 vehicle.
void postEntitySpawned(int kind, uint64_t model, const game::Entity& entity);
// The running addons as (id, display name), in the host's order.
std::vector<std::pair<std::string, std::string>> activeList();
// The addon host's keys of settings.ini.
void loadSettings(const util::Ini& ini);
void saveSettings(util::Ini& ini);
// The player's model changed from old to new.
void postModelChanged(uint64_t oldModel, uint64_t newModel);
// The lines the running addons add to one of the menu's lists (0 vehicles,
// 1 peds, 2 scenarios, 3 locations), in that list's line format.
std::vector<std::string> dataLines(int list);
}  // namespace addons
