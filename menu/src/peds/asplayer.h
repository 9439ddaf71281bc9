// Acting as the player in another body: the body the player becomes takes
// the side, personality, brawling style, attribute ranks, health and weapons
// of the ped they were; an NPC taken over gets its own settings back; Check
// compares the ped played with the story character.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/native.h"

namespace asplayer {

constexpr int kRankCount = 16, kFlagCount = 4;
extern const int kRankIds[kRankCount];
extern const int kFlagIds[kFlagCount];
constexpr uint32_t kHealthConfig = 0xBACA8EF9u;
constexpr int kLastConfigFlag = 1115, kLastCombatAttribute = 162;

struct Settings {
  uint32_t group = 0, defaultGroup = 0, personality = 0, brawlingStyle = 0;
  int32_t maxHealth = 0;
  int32_t ranks[kRankCount] = {};
  bool flags[kFlagCount] = {};
};

struct Snapshot {
  bool valid = false;
  game::Entity ped;
  uint32_t group = 0, defaultGroup = 0, personality = 0, brawlingStyle = 0;
  int32_t maxHealth = 0, health = 0;
  int32_t ranks[kRankCount] = {};
  std::vector<uint32_t> weapons;
};

Settings readSettings(const game::Entity& ped);
Snapshot snapshot(const game::Entity& ped);
void rememberOwn(const game::Entity& ped);
void apply(const game::Entity& body, const Snapshot& snap, bool borrowed, bool isAnimal);
void giveBack(const game::Entity& ped);
// Logs every difference; the summary line.
std::string check();
bool* fightLikeYouOption();
bool* copyFlagsOption();

// What custody tells (app/wiring.cpp): the body left (its snapshot is kept
// for the next body), the NPC taken over, the new body, an NPC given back.
void onLeavingBody(const game::Entity& body);
void onTakingOver(const game::Entity& ped);
void onBodyChanged(const game::Entity& body, bool borrowed);
void onGivingBack(const game::Entity& ped);

// Tests: the remembered NPCs, and everything back as at load.
size_t rememberedCount();
void resetForTests();

}  // namespace asplayer
