// The Sandbox on the stand-in's game thread: a clock the tests move, the
// stand-in's world fresh per test, the calls the Sandbox made, its log lines,
// notices and state file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "world_natives.h"

namespace sandboxfx {
// fn on the game thread.
void onGame(const std::function<void()>& fn);
// The same for work that waits for the game (model loads, creation).
void onGameLong(const std::function<void()>& fn);
// One sandbox::tick at the time given.
void tickAt(double now);
game::Entity me();
struct Pos {
  float x, y, z;
};
Pos where(const game::Entity& e);
void place(const game::Entity& e, float x, float y, float z);
// A ped or vehicle dx, dy, dz from the player.
game::Entity pedAt(float dx, float dy, float dz = 0);
game::Entity vehicleAt(float dx, float dy, float dz = 0);
bool exists(const game::Entity& e);
bool invincible(const game::Entity& e);
struct Flags {
  bool visible, frozen, collision, invincible, ragdoll;
};
Flags flagsOf(const game::Entity& e);
void setRagdoll(const game::Entity& e, bool on);
// The player's car, made and entered.
game::Entity car();

// The APPLY_FORCE_TO_ENTITY calls on e since the last clear: the force's x, y, z.
struct Force {
  float x, y, z;
};
std::vector<Force> forcesOn(const game::Entity& e);
// Calls of a native on e (its first argument).
int callsOn(uint64_t id, const game::Entity& e);
float wordFloat(uint64_t w, bool high = false);

// The model catalogue of a kind (0 vehicles, 1 peds) from "Category|name|HEX"
// lines; a line ending in " rejected" is a record the build check rejected.
void catalogue(int kind, const std::vector<std::string>& lines);
// Every waiting job run to its end; the empty queue (leftovers dropped) for none.
void runJobs();
// The last call of a native on e: its argument words (empty when none).
std::vector<uint64_t> lastCallOn(uint64_t id, const game::Entity& e);
// The entities made since the fixture started of a kind (0 ped, 1 vehicle, 2 object).
std::vector<game::Entity> madeOfKind(int kind);
uint64_t modelOf(const game::Entity& e);

bool hasNotice(const std::string& text);
int noticeCount(const std::string& text);
int logLines(const std::string& text);
std::string readState();
void writeState(const std::string& text);
void removeState();

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace sandboxfx
