// The places tests on the stand-in's game thread: a clock that moves 50 ms
// with every game frame, the stand-in's world and terrain fresh per test, the
// data folder's place files, and the notices and log lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "world_natives.h"

namespace placesfx {
constexpr double kFrame = 0.05;
double now();
// fn on the game thread (a frame or more).
void onGame(const std::function<void()>& fn, int limit = 2000);
// Runs the queued jobs to their end, the watchdog ticking every frame.
void runJobs();
// n frames of the watchdog's tick.
void tickFrames(int n);
// Runs at every frame start until cleared (null).
void everyFrame(std::function<void()> fn);
// A stand-in setting ("--story KEY VALUE").
void set(const char* key, const char* value);
game::Entity me();
game::Entity car();  // the player's car, made and entered
struct Pos {
  float x, y, z, heading;
  bool frozen;
};
Pos where(const game::Entity& e);
void place(const game::Entity& e, float x, float y, float z);
void setDead(const game::Entity& e);
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
int logLines(const std::string& text);
std::vector<std::string> logSince();
// A data folder file.
void writeData(const wchar_t* name, const std::string& text);
std::string readData(const wchar_t* name);
void removeData(const wchar_t* name);
// The stand-in's ground plane under x, y.
float plane(float x, float y);
float wordFloat(uint64_t w, bool high = false);

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace placesfx
