// The World tests' fixture: the menu on the stand-in's game thread, every
// native recorded, the world, weather and the menu's state fresh per test,
// and a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "testgame/entities.h"

namespace worldtest {
extern double now;
double clock();

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

// Runs fn on the game thread in a script; fails the test when it did not end.
void onGame(std::function<void()> fn, int limit = 400);
// One world tick at the test clock, on the game thread.
void tick();
// Ticks while the clock moves on by step up to the time given.
void tickUntil(double until, double step = 0.25);
game::Entity make(entities::Kind kind, float dx, float dy, int population = 5);
game::Entity me();
void setState(const game::Entity& e, std::function<void(entities::State&)> fn);
bool exists(const game::Entity& e);
void seat(const game::Entity& vehicle, int seat, const game::Entity& ped);
// Notice texts, oldest first.
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
uint64_t floatWord(float f);
}  // namespace worldtest
