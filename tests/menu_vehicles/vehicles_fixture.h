// The vehicle tests on the stand-in's game thread: the stand-in's world fresh
// per test, the jobs run to their end, the notices and log lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "world_natives.h"

namespace vehfx {
constexpr double kFrame = 0.05;
double now();
void onGame(const std::function<void()>& fn, int limit = 2000);
void runJobs();
// A stand-in setting ("--story KEY VALUE").
void set(const char* key, const char* value);
game::Entity me();
game::Entity car();  // the world's own car, the player driving it
// A vehicle of the model at x, y on the ground, facing heading (degrees).
game::Entity makeVehicle(uint64_t model, float x, float y, float heading = 0);
void seat(const game::Entity& ped, const game::Entity& vehicle, int seat = -1);
struct Pos {
  float x, y, z, heading;
  bool frozen;
};
Pos where(const game::Entity& e);
void place(const game::Entity& e, float x, float y, float z, float heading = -1000);
bool exists(const game::Entity& e);
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
int logLines(const std::string& text);
std::vector<std::string> logSince();
// The first log line holding text, empty when none.
std::string logLine(const std::string& text);
uint64_t nameKey(const char* name);
float plane(float x, float y);

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace vehfx
