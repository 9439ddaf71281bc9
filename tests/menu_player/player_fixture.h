// The player features on the stand-in's game thread: a clock the test moves
// frame by frame, the stand-in's settings, and what the natives were called with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/native.h"
#include "world_natives.h"

namespace playerfx {
// One frame: the clock moves by dt, fn runs on the game thread.
void step(double dt, const std::function<void()>& fn);
// n frames of dt each, fn every frame (with the frame's time).
void run(int n, double dt, const std::function<void(double)>& fn);
double now();
// A stand-in setting ("--story KEY VALUE").
void set(const char* key, const char* value);
game::Entity playerPed();
// The ped's entity and ped-state fields.
struct Ped {
  int32_t health, maxHealth;
  bool invincible, visible, frozen, collision;
  float pos[3], heading;
};
Ped ped(const game::Entity& e);
void setHealth(const game::Entity& e, int32_t health, int32_t max);
void setPos(const game::Entity& e, float x, float y, float z);
void velocity(const game::Entity& e, float* v);
float wordFloat(uint64_t w, bool high = false);
// The newest notices' texts.
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
int logLines(const std::string& text);

// Settings > Unload as the menu runs it (its sequence and give-back) from the
// first feature step of a frame, as a key bound to it does, with `after` as
// the frame's next steps; then `frames` frames of the UI script.
void unloadThenFrames(const std::vector<app::Step>& after, int frames);

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  uint64_t mark = 0;
};
}  // namespace playerfx
