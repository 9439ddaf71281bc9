// The player's switches and values, their effects on the player's ped, the
// wanted, cash and BuckMe locks and the pending armour vest.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace player {

struct Options {
  bool godMode = false;
  bool invisible = false;
  bool freeze = false;
  bool policeIgnore = false;
  bool everyoneIgnores = false;
  bool neverWanted = false;
  bool noRagdoll = false;
  bool unlimitedStamina = false;
  bool unlimitedFocus = false;
  bool noVehicleEjection = false;
  bool fastRegen = false;
  bool superJump = false;
  bool jumpForward = false;
  float jumpHeight = 5.0f;
  bool explosiveLanding = false;
  float runSpeed = 1.0f;
  int32_t stars = 0;
};

Options& options();
void applyOptions(const Options& before);
void turnOff();
// turnOff for the undo chain: the locks let go of, training.ini left alone.
void turnOffInGame();
// Before the copy goes (the undo chain): every switch and value whose address
// kept does not name back to its start, and the change undone on the ped.
void turnOffExcept(bool (*kept)(const void* value));
// A ped the player leaves for the world (an NPC given back, the story
// character left at a switch): what the options held on it is undone.
void undoOptionsOn(const game::Entity& ped);
void tick(double now);
// The UI script's step "player::tick".
void tickStep(double now, float dt);

void setIgnored(uint64_t nativeId, const game::Entity& ped, bool on);
void stopAttackers(const game::Entity& ped, bool policeOnly);
void blockRagdoll(const game::Entity& ped);
void restoreRagdoll(const game::Entity& ped);
void fallGuard(const game::Entity& ped, double now);
void holdOnBike(const game::Entity& pedOrNone);
bool ejectionGuardAvailable();
void fillVitals(const game::Entity& ped);
void logVitals(const char* label, const game::Entity& ped);
void giveArmourItem(const game::Entity& ped);
bool focusAvailable();
bool focusEnabled(const game::Entity& ped);
std::string moneyText(int64_t amount);
bool readWalletCash(uint8_t guidOut[16], int64_t* amountOut);
int64_t walletCash();
int64_t buckMeBalance();
void setWantedLevel(int stars);
void restoreStarCap();
void lockWantedChanged();
void lockCashChanged();
void lockBuckMeChanged();
// The Armour Vest row: waits for the armour item (stage 1).
void startArmourVest();

// Movement (run speed, super jump, explosive landing).
void runSpeedTick(const game::Entity& ped, float speed, float dt);
void runSpeedChanged();
void superJumpTick(const game::Entity& ped, float height, float dt);
void startSuperJump(const game::Entity& ped);
void endSuperJump();
bool superJumpActive();
void setJumpProtection(const game::Entity& ped, bool on);
int explosiveLanding(const game::Vector3& position, float height);
void addExplosion(const game::Vector3& position, int type, float size, int audible, int invisible, float shake);

// The story character a lock's amount was taken on: their character id, or
// their ped where the game keeps no record of them.
struct LockOwner {
  uint32_t character = 0;
  game::Entity ped;
};

// Lock state, outside the record.
struct Locks {
  bool wanted = false;
  int32_t wantedLevel = 0;
  bool cash = false;
  int64_t cashAmount = -1;
  LockOwner cashOwner;
  bool buckMe = false;
  int64_t buckMeAmount = -1;
  LockOwner buckMeOwner;
  double nextWantedCheck = 0, nextMoneyCheck = 0, buckMeRetry = 0;
  bool cashBusy = false, buckMeBusy = false, buckMePayBusy = false;
  // Add Cash and Set Cash changes queued or running: the cash pass waits.
  int32_t cashChanges = 0;
};
Locks& locks();
// The character whose wallet the player's cash and BuckMe are now, and whether
// a lock taken on owner is theirs (its amount is written or moved only then;
// a lock with no owner yet takes this one).
LockOwner walletOwner();
bool isWalletOf(LockOwner& owner);

// Wanted-level state read by the Player pages.
struct WantedState {
  int32_t savedCap = -1;
  int32_t clearingCap = -1;
  bool sixStars = false;
  int32_t turnOffCount = 0;
};
WantedState& wanted();

// The vest's stage: 0 none, 1 waiting for the armour item, 2 for the vest.
int vestStage();

// Tests: stand-ins for the wardrobe calls of the armour vest (null: the
// wardrobe's); the wallet's calls have their seam in walletcalls.h.
struct WardrobeCalls {
  bool (*isStoryCharacter)(const game::Entity& ped) = nullptr;
  void (*toggleStoryItem)(uint32_t item) = nullptr;
  void (*dressPed)(const game::Entity& ped, uint32_t item) = nullptr;
};
void useWardrobeForTests(const WardrobeCalls* calls);

// Everything back to the start (tests).
void resetForTests();

}  // namespace player
