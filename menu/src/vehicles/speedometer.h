// The speedometer: the speed of the player's vehicle in a box on screen,
// checked against the speed measured from its positions.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace speedometer {

struct Sample {
  double time = 0;
  float x = 0, y = 0, z = 0;
  float gameSpeed = -1;  // -1: the game's reading was unusable
};
struct Settings {
  bool on = false;
  int32_t unit = 0;      // 0 mph, 1 km/h, 2 m/s
  int32_t position = 0;  // 0 Bottom Right, 1 Bottom Centre, 2 Top Right
};
// What the tick worked out this frame.
struct Reading {
  bool hasVehicle = false;
  game::Entity vehicle;
  float measuredSpeed = -1, averageGameSpeed = -1, gameReading = -1;
  float shownSpeed = 0, peakSpeed = 0;
  bool usingMeasured = false, fallbackLogged = false, checkDone = false;
  size_t samples = 0;
};

Settings& settings();
const Reading& reading();
// The unit's factor from m/s.
float unitFactor(int unit);

void loadSettings();
void saveSettings();
void tick(double now);
void draw();
void sample(double now, const game::Vector3& position, float gameSpeed);
int32_t registerPage();
bool isOn();
std::string vehicleName(const game::Entity& vehicle);
std::string checkText();
std::string peakText();
void resetPeak();
// The drawn texts: the number and "PEAK ..." as formatted last.
const std::string& speedText();
const std::string& peakLine();

// Tests: every measurement, the settings and the page back to the start.
void resetForTests();
}  // namespace speedometer
