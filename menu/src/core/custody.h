// Custody of the story character: handing the player's control between
// bodies, model changes and Play as NPC, the restore, the lead swap, the
// wardrobe rebuild behind a held view, and the per-frame transform tick.
// Script thread only; everything that waits runs in a script fiber.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace game {

// Hand-over helpers.
bool giveControlTo(const Entity& ped, bool fresh);
void stashPed(const Entity& ped, bool hide);
void unstashPed(const Entity& ped);
void placePed(const Entity& ped, const Vector3& spot, float heading, const Entity& vehicle, int seat);
int seatOfPed(const Entity& ped, const Entity& vehicle);
bool isPedInAnyVehicle(const Entity& ped, int a, int b, int c);
bool keepCurrentBody(const Entity& ped);
void leaveBody(const Entity& old, bool borrowed);
void leaveBodyBeside(const Entity& old, bool borrowed, const Entity& now);
void giveBackNpc(const Entity& ped);
Entity bringCharacterIntoWorld(uint32_t id);
Entity waitForCharacterPed(const Entity& record, int ms);

// Restore.
bool restoreOriginalCharacter(std::string* error = nullptr);
bool restoreStoryCharacter(std::string* error = nullptr);
bool restoreFromRecord(std::string* error = nullptr);
// The last restore that succeeded gave a story character other than the
// player's own (its notice named them).
bool restoredAsOther();
std::vector<uint32_t> restoreCandidates(const Entity& player);
void checkBodyAndRebuild(uint32_t id, bool alsoUnchecked);
bool finishRestore(uint32_t id, const char* how);
void restoreAfterDeath();

// Model change and Play as NPC.
bool changeModel(uint64_t model);
bool becomeModel(uint64_t model);
bool playAsNearestNpc(const Entity& ped);
bool takeOverPed(const Entity& ped);
// English text, or null when allowed.
const char* takeoverRefusal(const Entity& ped);
const char* switchBlocker();

// Lead swap.
bool switchLead(bool toJason, std::string* error = nullptr);
int switchBackLeadSwap(std::string* error = nullptr);
void noteLeadSwap(int character);

// Wardrobe rebuild and the view hold.
struct ViewHold {
  int camera = -1;
  float at[4] = {};
};
// The rebuild's record of the player's situation.
struct RebuildRecord {
  uint32_t id = 0;
  Vector3 spot{};
  float heading = 0;
  Entity vehicle;
  int seat = -2;
  int health = 0;
  uint64_t model = 0;
  Entity standIn;
};
bool rebuildStoryCharacter(uint32_t id);
void stayInStandIn(RebuildRecord& record, const char* what);
ViewHold holdView();
void retakeView(const ViewHold& hold, const char* when);
void releaseView(ViewHold& hold);
// The undo chain's step at a reload: a rebuild of the player still running
// gives the view back, and the player stays in the stand-in, shown.
void shutdownRebuild();

// The per-frame step.
void transformTick(double now);
// Tests: the tick's timers back to 0.
void resetTransformTick();

}  // namespace game
