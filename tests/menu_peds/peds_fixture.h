// The peds tests' fixture: the World fixture with the stand-in's clothing
// system fresh, the menu's catalogue, MetaPed and looks state as after a
// load, frames paced at about a millisecond (the menu's waits are in real
// time), and a hook that runs at a chosen frame.
#pragma once
#include <functional>
#include <string>

#include "core/native.h"
#include "world_fixture.h"

namespace pedstest {
struct Fixture : worldtest::Fixture {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
// Runs fn once, at the n-th frame from now.
void atFrame(int n, std::function<void()> fn);
// Runs fn on the game thread for as long as it takes (up to about a minute).
void onGameLong(std::function<void()> fn);
// A stand-in setting ("clothing-fault", "resolve" ...); fails the test when refused.
void setting(const std::string& key, const std::string& value);
// Runs every queued menu job to its end, on the game thread.
void drainJobs();
// Whether the stand-in has the item on the ped.
bool wears(const game::Entity& ped, uint32_t item);
// A ped of a model 3 m from the player.
game::Entity pedOf(uint64_t model);
// Menu log lines since the test began that contain text.
int logCount(const std::string& text);
// Writes (or with an empty text removes) a file of the data folder.
void dataFile(const wchar_t* name, const std::string& text);
}  // namespace pedstest
