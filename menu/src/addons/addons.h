// The addon host: other plugins in the game's process that extend the menu
// through menu/include/lumicade_addon.h. What the rest of the menu calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ini.h"
#include "core/native.h"

namespace addons {

// The module scan's new module in the menu's folder: admitted when it
// exports the addon entry points. Nothing while the menu is unloaded.
void probeModule(void* module, const std::wstring& path);
// After a scan, with every module loaded: records of modules not among them go.
void dropGoneModules(const std::vector<void*>& loaded);

// The Addons, Addon Settings and Addon Limits pages; returns the Addons page.
int32_t registerPages();
// The Addon Settings page (-1 before registerPages).
int32_t settingsPageId();
// Records that are not replaced by a restart (the main menu's Addons row).
int loadedCount();
// The running addons as (id, display name), in list order.
std::vector<std::pair<std::string, std::string>> activeList();

// The host's keys of settings.ini.
void loadSettings(const util::Ini& ini);
void saveSettings(util::Ini& ini);

// The menu unloads: running addons get their shutdown, then go.
void shutdownAll();

// The frame step.
void tick(double now, float dt);

// Events for the addons that subscribed, handed over at the next frame step:
// the menu made a ped (kind 0) or a vehicle (1); the player's model changed;
// a teleport ended well; all effects off (5) or data files reloaded (6).
void postEntitySpawned(int kind, uint64_t model, const game::Entity& entity);
void postModelChanged(uint64_t oldKey, uint64_t newKey);
void postTeleported(const game::Vector3& where, bool inWater);
void postBareEvent(int type);

// The menu unloads (the undo chain): values.ini files with unwritten changes
// are written; no addon code runs.
void writePendingValues();

// A native taking an entity and two words (the self test's mission flag).
const uint64_t* invokeEntityNative(uint64_t id, const game::Entity& e, uint32_t a, uint32_t b);

// The lines the running addons add to one of the menu's lists (0 vehicles,
// 1 peds, 2 scenarios, 3 locations), in that list's line format.
std::vector<std::string> dataLines(int list);

}  // namespace addons
