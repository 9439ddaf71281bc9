// The World options around the player: clearing peds and vehicles, traffic
// and pedestrian density, freeze, riot, gravity and the map reveal; the
// Time & Weather and Mission pages; and the world tick that holds the game
// speed and runs the weather step and the weather-fix pass.
#pragma once

#include <cstdint>
#include <vector>

#include "core/native.h"

namespace world {

struct ClearResult {
  int pedsRemoved = 0, vehiclesRemoved = 0, kept = 0;
};
struct Nearby {
  std::vector<game::Entity> peds, vehicles;
};

// The option state, bound to the rows.
struct Options {
  int32_t clearRadius = 1;   // 25, 50, 100, 250 m
  int32_t clearWhat = 0;     // everything, peds, vehicles
  bool keepAreaClear = false;
  bool spareStoryMissions = true;
  int32_t trafficDensity = 4;
  int32_t pedDensity = 4;
  bool pedsFlee = false;
  bool noRandomPolice = false;
  bool freeze = false;
  bool riot = false;
  bool riotIncludesYou = false;
  int32_t gravity = 0;
  float gameSpeed = 1.0f;
  // Time & Weather page.
  int32_t slowMotionPreset = 0;
  int32_t hour = 12;
  int32_t minute = 0;
  bool freezeClock = false;
};
Options& options();

// What the tick and the actions keep between frames.
struct Runtime {
  std::vector<game::Entity> frozen, rioters;
  double nextPolice = 0, nextKeepClear = 0, nextSweep = 0, nextFreeze = 0, nextRiot = 0;
  bool timeScaleHeld = false;
  bool trainsBoatsOff = false;
  // Experimental Options were off at the last tick (ui::experimentalTurned).
  bool experimentalOff = false;
  bool revealing = false;
  double revealFirstPress = -100;
  double missionConfirm = 0;
  // The game's clock as last read (minutes of the day, -1 not yet), and the
  // time Freeze Clock holds (-1 none) with its next check and put-backs.
  int32_t gameClock = -1;
  int32_t heldClock = -1;
  double nextClockHold = 0;
  int clockHolds = 0;
};
Runtime& runtime();
// Tests: options and runtime back to their values at load.
void resetState();

int32_t registerWorldPages(int32_t timeWeatherPage);
int32_t registerTimeWeatherPage();
int32_t registerMissionPage();

void tick(double now);
// The UI script's step row.
void tickStep(double now, float dt);
void turnOff();
// Before the copy goes (the undo chain): the frozen peds and vehicles let
// go, the rioters calmed, the clock running, and Game Speed, Gravity, No
// Random Police, Traffic Density None (its trains and boats) and the
// weather's snow, rain, wind and Keep This Weather back to the game's unless
// kept names them (the game holds each after the copy).
void turnOffExcept(bool (*kept)(const void* value));
// At a copy's start, once the options the copy before kept in the game are
// this copy's (remember::adoptKept): what they hold there besides their values.
void adoptKept();
ClearResult clearArea(float radius, int what, int spread, bool log, bool density);
Nearby collectNearby(float radius, int most, int spread);
bool isSpared(const game::Entity& e, const game::Entity& playerVehicle);
void clearAreaNow();
void revealMap();
void unfreezeAll();
void calmRioters();
void setClock(int hour, int minute);
// The world tick's clock step: Time of Day and Minute show the game's clock,
// and Freeze Clock holds it when the game runs it again.
void clockTick(double now);
void forceMissionFail();

// The clock of the World, weather and weather-fix features (util::now; tests
// put their own in, null restores it).
double clockNow();
void useClock(double (*clock)());

// The radius table and the spread for a radius.
float clearRadius(int index);
int spreadFor(float radius);

}  // namespace world
