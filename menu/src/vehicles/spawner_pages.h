// The Vehicle Spawner's pages and the work behind their rows: captures of
// the player's vehicle, Delete All Spawned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace models {
struct Model;
}

namespace vehicles {
int32_t registerSpawnerPages();
void buildSpawnerPage(ui::Menu& m);
void buildCategoryPage(ui::Menu& m);
void buildSearchPage(ui::Menu& m);
void buildVersionsPage(ui::Menu& m);
void addModelRows(ui::Menu& m, const std::vector<int32_t>& indices, const std::string& query);
bool addFavoriteRow(ui::Menu& m, const std::string& key);
void addSearchMatches(ui::Menu& m, const std::string& query);
void spawnTypedModel(const std::string& text);
// "%016llX|" and the record's version text: its row, thing and favourite key.
std::string rowIdentity(const models::Model& record);
std::string modelRowLabel(const models::Model& record);
std::string modelRowLabel(const models::Model& record, const std::string& title);

// The page state: the Category page's category, the Versions page's model.
int32_t& spawnerCategory();
uint64_t& versionsModel();
int32_t versionsPage();
int32_t vehicleSearchPage();
int32_t vehicleCategoryPage();

// Captures.
struct Capture {
  std::string model;
  uint64_t key = 0;
  uint32_t preset = 0;
  std::vector<uint32_t> presets, items;
  std::string defaultName;
};
void captureCurrent();
void saveCapture(const Capture& capture, const std::string& typed);
void deleteAllSpawned();

// Tests: page indices and page state back to the start.
void resetSpawnerPagesForTests();
// Tests: the preset rotation counters emptied.
void resetRotationForTests();
}  // namespace vehicles
