// The bodyguard squad: hired guards, their shared targets, the hiring tables,
// the combat profile, the orders and the state kept across a hot reload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/native.h"

namespace bodyguards {

using game::Entity;

struct Guard {
  Entity ped;
  std::string name;
  Entity target;
  double downAt = 0, boardingSince = 0, leavingSince = 0, taskAt = 0, stuckSince = 0, keptUpAt = 0;
  float lastDistance = 0;
  Entity ride;
  int32_t followMode = 0;
  bool regrouping = false, steppingAside = false;
  float asideOffset[3] = {0, 0, 0};
  double asideUntil = 0, lastAsideAt = 0, hurtYouAt = 0;
  int32_t fightingYouTicks = 0;
  std::vector<double> turnTimes;
  bool sendAway = false;
  int32_t firingAtYouTicks = 0;
  bool active() const { return downAt == 0; }
};

struct Target {
  Entity ped;
  double lastSeen = 0;
  bool ordered = false;
};

struct GuardType {
  const char* name;
  const char* models[3];
};

struct Spot {
  float x, y;
};

constexpr int maxGuards = 7;
constexpr uint32_t policeGroup = 0xA49E591Cu;  // "COP"
extern const GuardType guardTypes[8];
extern const char* const toughnessNames[4];
extern const Spot formation[7];

// Settings bound to the page.
extern int guardType, weapons, toughness, squadSize;
extern bool defendYou, backUpShots, rideWithYou, keepUp;

// Squad state.
std::vector<Guard>& guards();
std::vector<Target>& targets();
extern bool holding;
extern int pendingHires;
extern bool stateLoaded, pageDirty;
extern double nextFightPass;

bool isGuard(const Entity& ped);
void tick(double now);
void requestHire(int count);
void hireJob(int count, int typeIndex);
uint64_t chooseModel(int typeIndex, size_t index, std::string* name);
void recruitAimed();
void attackAimed();
void followMe();
void holdPosition();
void bringToMe();
void dismissAll();
void applyToughness();
void saveState();
void loadState();
void regroup();
void setUpGuard(Guard& g, bool giveWeapons);
void setUpCombat(Guard& g);
void joinPlayerSide(Guard& g, uint32_t groupHash);
void keepTough(Guard& g);
int toughnessHealth();
int activeCount();
void makeCombatProfile(engine::CombatProfile& p);
const engine::CombatProfile& combatProfile();
bool isPolice(const Entity& ped);
// The formation spot k (mod 7) beside the player, snapped to the ground.
engine::Vector3 spotPosition(const Entity& player, int k);
// The state file's value for the list as it stands.
std::string stateValue();

// The fight logic.
void fightPass(double now);
void scanThreats(double now);
bool onTurned(Guard& g, const Entity& player, double now, const std::string& reason);
bool isStaleTarget(const Target& t, double now, const engine::Vector3& p);
// Line of fire: whether the player (p) stands between G and T, and if so
// the spot to step to relative to the player; hurtNow forces blocked.
bool lineOfFireBlocked(const engine::Vector3& G, const engine::Vector3& T, const engine::Vector3& p, bool hurtNow,
                       float* stepX, float* stepY);

int32_t registerPage();
// The per-frame step of the UI script.
void tickStep(double now, float dt);
void resetFightTimers();

// Tests: the squad, its timers and settings back to the start.
void resetForTests();

}  // namespace bodyguards
