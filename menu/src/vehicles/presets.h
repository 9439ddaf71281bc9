// Game presets on vehicles (three keep the body: its parts are put back), a
// vehicle's item and preset lists, vehicle versions and their one-line text,
// and which preset the menu put on which vehicle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace models {
struct Model;
}

namespace presets {

struct Version {
  std::string name;
  uint32_t preset = 0;  // 0: none
  std::vector<uint32_t> presets;
  std::vector<uint32_t> items;
};

bool available();
bool applyPlain(const game::Entity& vehicle, uint32_t preset);
// Waits up to 35 frames for the three that keep the body (worker script only).
bool apply(const game::Entity& vehicle, uint32_t preset);
bool keepsBody(uint32_t preset);
std::vector<uint32_t> vehicleItems(const game::Entity& vehicle);
std::vector<uint32_t> vehiclePresets(const game::Entity& vehicle);
uint32_t vehicleKit(const game::Entity& vehicle);
uint32_t findPresetFor(const game::Entity& vehicle, const std::vector<uint32_t>& candidates,
                       const std::vector<uint32_t>& items);
bool sameItems(std::vector<uint32_t> a, std::vector<uint32_t> b);
// The items the player sees: the hidden trackers left out (a version found
// again by its items matches with or without its tracker).
std::vector<uint32_t> withoutTrackers(std::vector<uint32_t> items);
Version parseVersion(const std::string& text);
std::string versionText(const Version& version);
void parseList(const std::string& text, std::vector<uint32_t>& out);
std::string hexList(const std::vector<uint32_t>& list);

}  // namespace presets

namespace vehicles {
// "name|0x%08X" of the preset, else of the presets list; "" when neither.
std::string versionKey(const models::Model& model, const presets::Version& version);
std::string versionName(const models::Model& model, const presets::Version& version, const std::string& fallback);
void noteAppliedPreset(const game::Entity& vehicle, uint32_t preset);
// A preset the menu put on the vehicle: recorded (Saved Vehicles store it)
// and, with No Trackers on, a tracker preset's tracker watched for removal.
void presetPutOn(const game::Entity& vehicle, uint32_t preset, const std::string& name);
uint32_t appliedPreset(const game::Entity& vehicle);
// Tests: the applied-preset memory empty.
void forgetAppliedPresets();
}  // namespace vehicles
