// The stand-in's clock, game speed, gravity, map fog, loading flags and
// weather: the natives of the Time & Weather page and the weather engine.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;

namespace tgweather {
bool native(uint64_t id, NativeContext* ctx);
// "story KEY VALUE" settings: weather-cycle N (frames between weather
// changes; 0 none, default 300), mission-weather-at F (a mission forces rain
// at frame F and holds its flag), timecycle-script-at F (a script changes the
// timecycle modifier index at frame F), loading-at F / loading-end-at F (the
// screen faded out), clock-paused 0|1. 1 taken, -1 bad, 0 not ours.
int configure(const std::string& key, const std::string& value);
// The game's index of a loaded type (-1 when the game has none of the hash).
int32_t typeIndex(uint32_t hash);
uint32_t prev();
uint32_t next();
float timeScale();
float wind();
// SET_GRAVITY_LEVEL's level now (0 normal), and the timecycle modifier (0 none).
int32_t gravityLevel();
uint32_t timecycleModifier();
int64_t epochSeconds();
// The SET_CLOCK_TIME calls made so far (serial, never reset) and, when one was
// made since the reset, the time it set and the epoch it set it at.
bool lastClockSet(uint64_t* serial, int* hour, int* minute, int64_t* at);
uint64_t fogPoints();
// Frames in which fog points were revealed, and the most in one frame.
uint64_t fogFrames();
uint64_t fogMostInAFrame();
// At start-up, after the settings: the loaded types and the first weather.
void start();
void frame(int64_t f);
void reset();
void dump(FILE* f);
}  // namespace tgweather
