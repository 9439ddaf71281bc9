// The NPC Inspector: the selected ped, the scan of the peds around the
// player, its pages of actions and tasks, and the marker over the selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace npc {

struct Scenario {
  std::string label;
  uint32_t hash = 0;
};

void select(const game::Entity& ped);
// The selected ped when it exists, else zero.
game::Entity selected();
// No selection, an empty scan list.
void clearSelection();
// scenarios.txt and the addons' scenario lines afresh; the Scenario row follows.
void reloadScenarios();

// The three pages; the NPC Inspector's index.
int32_t registerPages();
// Per-frame steps "npc::tick" and "npc::drawHud".
void tick(double now);
void drawHud();
void tickStep(double now, float dt);
void drawHudStep(double now, float dt);

// Inside, for the pages and tests.
// One line of scenarios.txt; false for a blank or comment line.
bool parseScenarioLine(const std::string& line, Scenario* out);
void loadScenarios();
const std::vector<Scenario>& scenarios();
void refreshScan();
const std::vector<game::Entity>& scanList();
void step(int direction);
std::string selectedName();
std::string scanPosition();
void selectAimed();
void lockTasks(const game::Entity& ped);
void swapOutfit(int direction);
void deleteSelected();
void clone();
void playScenario();

struct Settings {
  bool scanNearby = true;
  int32_t scanRadius = 40;
  bool showMarker = true;
  bool lockTasksOn = true;
  int32_t weaponSetIndex = 0;
  int32_t scenarioIndex = 0;
};
Settings& settings();

// The marker over an anchor on the screen: 12 arrow rows, the box behind
// the label and where the label goes.
struct Rect {
  float x, y, w, h;
  uint32_t colour;
};
struct Marker {
  Rect arrow[12];
  Rect box;
  float textX, textY;
};
Marker markerLayout(float x, float y, const std::string& label, float aspect, uint32_t accent, uint32_t accent2);
// The marker's label for a name, a distance and health.
std::string markerLabel(const std::string& name, float metres, int health);

// Tests: the state as at load.
void resetForTests();

}  // namespace npc
