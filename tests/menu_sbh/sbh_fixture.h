// Spawn by Hash on the stand-in's game thread: the stand-in's world and the
// module fresh per test, the typed text resolved, jobs run, the page's rows,
// notices, log lines and the recent file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/create.h"
#include "core/hash.h"
#include "core/native.h"
#include "core/notices.h"
#include "core/world.h"
#include "spawner/spawnbyhash.h"
#include "ui/menu.h"
#include "world_natives.h"

namespace sbhfx {
void onGame(const std::function<void()>& fn);
// Types the text with the Type and resolves it.
const spawnByHash::Found& typeIn(const std::string& text, int type);
// Runs every waiting job.
void runJobs();
// The Spawn by Hash page (index 0), Search Results (1) or Recent (2), built.
ui::Menu& built(int which);
// The row of that label on the built page, or null.
ui::Row* rowOf(ui::Menu& m, const std::string& label);
void press(int which, const std::string& label);
// The row's value text, made on the game thread.
std::string valueOf(int which, const std::string& label);
std::string valueOf(const ui::Row& row);
bool hasNotice(const std::string& text);
// Every notice, one a line (for failure messages).
std::string notices();
int logLines(const std::string& text);
uint64_t keyOf(const char* name);
game::Entity me();
struct Pos {
  float x, y, z;
};
Pos where(const game::Entity& e);
void place(const game::Entity& e, float x, float y, float z, float heading);
bool frozen(const game::Entity& e);
bool exists(const game::Entity& e);
// Fixture catalogues: vehicles.txt and peds.txt lines.
void catalogues(const std::vector<const char*>& vehicles, const std::vector<const char*>& peds);
std::string recentFile();
void writeRecentFile(const std::string& text);

struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace sbhfx
