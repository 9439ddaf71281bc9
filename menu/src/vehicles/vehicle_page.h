// The Vehicle page and its sub-pages, and the actions, on-change handlers and
// value texts behind their rows.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
struct Menu;
}

namespace vehicles {
// Builds the whole tree once; the Vehicle page.
int32_t registerVehiclePages();
// The preset, tracker and siren rows of the Vehicle Modifications page.
void addModificationRows(ui::Menu& page);

// Row actions on the vehicle the player uses.
void repairNow();
void flipUpright();
void speedBoost();
void stopNow();
void maxPerformance();
void deleteCurrent();
void refuelNow();
void unlockNow();
void fixTyres();
void removeTrackerNow();
void sirenNow();
void jumpNow();
void stepPreset(int step);

void enginePowerChanged();
void topSpeedChanged();
void indestructibleChanged();

std::string fuelText();
std::string trackerText();
std::string presetStepText();
std::string autoDriveLinkText();
std::string protectionLinkText();

// Brake Power's multiplier of a list index (1.0 outside the list).
float brakeMultiplier(int index);
// The horizontal speed after one Brake Power frame of dt ms.
float brakedSpeed(float speed, int dtMs, float multiplier);

// Tests: the caches, the brake timer and the step text back to the start.
void resetActionsForTests();
// Tests: the pages made again by the next registerVehiclePages.
void resetVehiclePagesForTests();
}  // namespace vehicles
