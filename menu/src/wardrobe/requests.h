// Dressing requests: which ped a change is for, whether it goes through the
// story character's wardrobe or onto the live ped, and the named job that
// makes it. Row callbacks and per-frame steps call these; they never wait.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace wardrobe {

// One piece on or off the story character the player controls.
void toggleStoryPiece(uint32_t item, const std::string& pieceName, bool on);
// One piece on or off the ped the Clothing pages dress.
void putOnTarget(uint32_t item, const std::string& pieceName);
void takeOffTarget(uint32_t item, uint32_t category, const std::string& pieceName);
// A pick of the Extra Pieces pages, and its job.
void putOnExtraPiece(uint32_t item, uint32_t pack, const std::string& pieceName);
void runExtraPiece(const game::Entity& ped, const std::string& label, uint32_t item, const std::string& pieceName,
                   uint32_t pack, uint32_t pick);
// Whether an extra-piece pick waits or runs.
bool extraPickPending();
// Queues taking one piece off the story character's live ped.
void takeOffStoryPiece(uint32_t item, uint32_t category, const std::string& pieceName);
// Inside a job: the piece on the story character's live look.
void putOnStoryLive(uint32_t item, const std::string& pieceName);

// The piece-change jobs.
void runPieceChange(uint32_t item, const std::string& pieceName, bool on);
void takeOffOverLook(const game::Entity& ped, const std::string& name, uint32_t item, const std::string& pieceName);

// Tests: no pick pending.
void resetRequests();

}  // namespace wardrobe
