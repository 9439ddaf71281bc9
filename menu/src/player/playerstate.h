// The player options' own state, shared by their sources.
#pragma once

#include "core/native.h"

namespace player {

struct Regen {
  double next = 0, pauseUntil = 0;
  game::Entity ped;
  int32_t lastHealth = 0;
};
struct Vest {
  int stage = 0;
  game::Entity ped;
  double deadline = 0, nextCheck = 0;
};
struct FallGuard {
  game::Entity ped;
  bool tracking = false, positionValid = false;
  float lastZ = 0, highestZ = 0, prevZ = 0, standZ = 0;
  double landing = 0, standstill = 0, coolDown = 0;
};
struct PlayerState {
  double nextGodPass = 0;
  double prevTick = 0;
  double nextFocus = 0;
  Regen regen;
  Vest vest;
  FallGuard fall;
  game::Entity heldOnBike;
  // The player's ped the last tick held the options on.
  game::Entity heldOn;
  game::Entity bikeLookup;
  bool bikeAnswer = false;
  int stopAttackersLogs = 0;
};
PlayerState& state();

void wantedLockPass(const game::Entity& ped, double now);
void moneyLockPass(double now);
void vestPass(const game::Entity& ped, double now);
void resetMovementForTests();

}  // namespace player
