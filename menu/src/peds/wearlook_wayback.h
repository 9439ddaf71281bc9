// Wear Their Look's way back: a story character back in exactly their own
// look, the pieces a look brings learned from a hidden ped, the guard that
// takes them off again when the game puts them back, and the jobs of Revert.
// Worker jobs wait; the guard's step runs on the UI script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"

namespace wearlook {

// How a ped's pieces differ from a target.
struct Diff {
  std::vector<metaped::Worn> off;         // wearable, worn, not in the target
  std::vector<metaped::Worn> backOn;      // wearable, in the target, not worn
  std::vector<metaped::Worn> bodyBackOn;  // body layers of the target not worn
  bool headBodyDiffers = false;
  bool otherDiffers = false;
  bool bodyLeft = false;
};

struct WayBackState;

// Takes character c (0 Lucia, 1 Jason) back; ped is the player's ped, written
// anew after each dressing. reason "the guard" makes the lighter form.
bool wayBack(int c, game::Entity& ped, bool rebuildFirst, double watchSeconds, const std::string& reason,
             bool useCleanLook);
void learnLookPieces(int c, const game::Entity& ped);
// What a ped of the model wears with the look (-1: its start look).
bool readOnHiddenPed(uint64_t model, int look, std::vector<metaped::Worn>* out);
// The items the character's wardrobe marks worn, cached for 5 s.
std::vector<uint32_t> wardrobeItems(int c, bool force);
// True when none of the pieces was a body layer.
bool takeOffPieces(int c, const game::Entity& ped, const std::vector<metaped::Worn>& pieces);
bool compareWithTarget(const std::vector<metaped::Worn>& target, const game::Entity& ped, Diff* diff,
                       const WayBackState* state);
bool dressAgainst(int c, const std::vector<metaped::Worn>& target, const game::Entity& ped, Diff* diff);
void rebuildAsWhole(int c, const game::Entity& ped, const std::vector<metaped::Worn>& target);
// The last way back failed to build the character from the story record.
bool wayBackRebuildFailed();

// The guard: its hash of what is worn (never 0), and the jobs it queues.
uint64_t wornHash(const std::vector<uint32_t>& items);
void learnLookPiecesJob(int c, const game::Entity& ped);
void guardWayBackJob(int c, const game::Entity& ped, bool bodyLayers);

// Revert to Yourself's job.
void revertJob(int c);

// Look index step wraps both ways over count looks.
int steppedLook(int look, int step, int count);

// Tests: the way back's flags cleared; the guard checks again at once.
void resetWayBack();
void resetGuard();

}  // namespace wearlook
