// The stand-in's ped behaviour: relationship groups, the player's group,
// combat settings (recorded), tasks (combat, follow, stand still, leave),
// damage records, seats 3 to 7, the guard models, aim and bullets, walls
// for the line-of-sight probe, and a few scenarios.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;
#include "testgame/world.h"

namespace pedscombat {
constexpr uint32_t kPoliceGroup = 0xA49E591Cu, kPlayerGroup = 0x6F0783F5u, kCivGroup = 0x02B8FA80u;
// The player's group handle.
constexpr uint64_t kPlayerGroupHandle = 0x47;

bool native(uint64_t id, NativeContext* ctx);
// "guards KEY VALUE" settings; 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
void frame(int64_t f);
void reset();
void dump(FILE* f);

// What a ped holds (tests read it back).
struct PedInfo {
  uint32_t group = 0, home = 0;
  bool groupSet = false;
  bool member = false, teleport = true;
  int32_t accuracy = -1, shootRate = -1;
  int32_t ability = -1, movement = -1, range = -1, lossResponse = -1;
  int attributesOn = 0, attributesOff = 0, floats = 0;
  bool canRagdoll = true, keepTask = false, lawCleared = false;
  int task = 0;  // 0 none, 1 combat, 2 follow, 3 stand still, 4 leave vehicle
  world::Entity combatTarget{0, 0};
  world::Entity leader{0, 0};
  float offset[3] = {0, 0, 0};
  float speed = 0;
  bool shooting = false;
  int registered = 0;
};
bool info(const world::Entity& ped, PedInfo* out);
// Scenario helpers for tests: a ped that fights the player (hurting it by
// damage each shot), a ped shooting at a target, damage by attacker.
void fight(const world::Entity& ped, const world::Entity& target);
void damage(const world::Entity& victim, const world::Entity& attacker, int amount);
void setShooting(const world::Entity& ped, bool on);
void setPlayerShooting(bool on, uint32_t weapon);
void setWeapon(const world::Entity& ped, uint32_t weapon);
void setSpeed(const world::Entity& e, float speed);
// The speed setSpeed gave the entity, if it gave one.
bool speedSet(const world::Entity& e, float* speed);
// The player's melee action now, and its melee target.
void setMelee(bool on, const world::Entity& target);
void addWall(const float* lo, const float* hi);
void setBulletsMiss(bool on);
void setPolice(uint64_t model);
}  // namespace pedscombat
