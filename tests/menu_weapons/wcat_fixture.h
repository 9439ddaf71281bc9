// The weapon catalogue, gives, pages and step on the stand-in's game thread:
// a clock the test moves, the stand-in's settings, its player's weapons, and
// what the natives were called with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "world_natives.h"

namespace wcatfx {
// fn on the game thread (it may wait frames); false past the frame limit.
void onGame(const std::function<void()>& fn, int limit = 2000);
// The jobs queued so far run to their end.
void runJobs();
// One frame of dt seconds: fn runs with the new clock.
void step(double dt, const std::function<void(double)>& fn);
double now();
void set(const std::string& key, const std::string& value);
game::Entity me();
bool hasNotice(const std::string& text);
// Menu log lines since the test began that hold text.
int logLines(const std::string& text);
std::vector<std::string> logged(const std::string& text);

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace wcatfx
