// The Wear Their Look tests' fixture: the peds fixture with the story
// characters, the wardrobe's records and Wear Their Look's state fresh
// (wear_look.ini gone), and helpers for the stand-in's look models.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/hash.h"
#include "core/notices.h"
#include "peds/wearlook.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/world.h"

namespace wearlooktest {
using pedstest::logCount;
using pedstest::onGameLong;
using pedstest::setting;

struct Fixture : pedstest::Fixture {
  void SetUp() override;
  void TearDown() override;
  // The state of a fresh test, again (for cases in one test).
  void fresh();
};

uint64_t key(const char* modelName);
uint32_t item(const char* itemName);
// A stand-in item ("tg_<category>_x") with its category.
tgclothing::Piece piece(const char* itemName);
std::string title(uint64_t model);
game::Entity me();
int character();
std::set<uint32_t> wornItems(const game::Entity& ped);
// Worker-job calls, run to their end on the game thread.
int wear(uint64_t model, int look, std::string* reason);
void becomeLucia();
// The game dresses the player in their own model's outfit.
void redress();
// Every queued job run to its end.
void drain();
// The stand-in's mission starts or ends (key "mission-at" or "mission-end-at")
// two frames on; five frames later: whether a mission runs.
int missionAfterFrames(const char* key);
}  // namespace wearlooktest
