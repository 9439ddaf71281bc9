// The weather engine behind the Time & Weather rows: any weather type at
// once, kept against the game, rain and hail through timecycle modifiers,
// wind, snow with the game's snow level (1.0.2.1 only), and the way back.
#pragma once

#include <cstdint>
#include <string>

namespace weather {

void addRows(int32_t page);
// Table index 0-165; others are ignored.
void setWeather(int index);
void backToNormal();
void release();
bool isActive();
void resetIfActive();
// Before the copy goes (the undo chain): snow, rain, wind and Keep This
// Weather handed back to the game unless the next copy restores them (kept,
// given the row's value). The weather type set stays: its row is restored
// quietly, the game keeping it.
void turnOffExcept(bool (*kept)(const void* value));
// The undo chain, after turnOffExcept: what the engine still holds in the
// game (the weather set, its keep, rain, wind and snow) written to state.ini;
// takeOver, at the next copy's start, makes it that copy's, so that Back to
// Normal, Turn Everything Off and Unload give it back there too.
void handOver();
void takeOver();
// 1-5; any other value acts as snowOff.
void snowOn(int index);
void snowOff();
void tick(double now);
void shutdown();
std::string displayName(uint32_t hash);
bool snowLevelReady();
bool setSnowLevel(float value);
std::string currentWeatherText();

// The engine's state, read by tests and the weather fix.
struct State {
  int current = -1;
  uint32_t hash = 0, takenHash = 0;
  uint32_t before = 0;
  bool keep = false;
  int32_t listSelection = 0;
  int32_t rain = 0, wind = 0, snowList = 0;
  int snowActive = 0, beforeSnow = -1;
  uint32_t modifier = 0;
  float modifierStrength = 1.0f;
  int32_t modifierIndex = -1;
  double modifierCheck = 0.0;
  int putBacks = 0;
  double keepCheck = 0.0;
  int kept = 0;
  float snowTarget = -0.01f, snowCurrent = -0.01f;
  int snowAccess = 0;  // 0 unchecked, 1 ready, -1 off
  float* snowAddress = nullptr;
  // Experimental Options were off at the last tick (ui::experimentalTurned).
  bool experimentalOff = false;
};
State& state();
// Tests: everything back to the values at load.
void resetState();

}  // namespace weather
