// The dressing engine: one piece on or off a live ped through the game's
// clothing system, checked on screen. Worker jobs only (they wait).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/extrapieces.h"

namespace wardrobe {

bool putOnPiece(const game::Entity& ped, const std::string& pedName, uint32_t item, const std::string& pieceName,
                bool quiet, uint32_t pack);
bool takeOffPiece(const game::Entity& ped, const std::string& pedName, uint32_t item, uint32_t category,
                  const std::string& pieceName, bool quiet);
// One loaded flag per key; requests counts the request cycles.
std::vector<bool> waitForPiece(const std::vector<metaped::Piece>& keys, double seconds, const game::Entity& ped,
                               int* requests);
// Loads and applies the keys without a change check; how many went on, the
// items that didn't in notOn.
int applyPieces(const game::Entity& ped, std::vector<metaped::Piece> keys, std::vector<uint32_t>* notOn);
std::vector<uint32_t> gameCategoriesOf(uint32_t item);

// Picks of the Extra Pieces pages: the newest number and the one in progress.
uint32_t& newestPick();
uint32_t& pickInProgress();
bool pickSuperseded();
// Set while a caller puts several pieces on one after another.
bool& dressingBatch();
// The text the waits and the kit registration leave.
std::string& loaderReason();

// A piece the game knows for the body only once an NPC kit holding it has
// loaded: the kit models asked for until it does (a worker job).
bool registerKitPiece(uint32_t item, int32_t variant, const game::Entity& ped);
// The game categories cleared before the piece goes on.
std::vector<uint32_t> categoriesToClear(const game::Entity& ped, uint32_t item, bool assumeBody);

// Costume heads: the costume's own head on (true when it is on), and off
// again with the pieces it had replaced put back. The key a piece goes on
// with: its own, else the extra piece's or the catalogue's for the ped.
bool putCostumeHead(const game::Entity& ped, const std::string& name, uint32_t costumeItem, const ExtraRow* record);
void takeCostumeHeadOff(const game::Entity& ped, const std::string& name, uint32_t item);
bool pieceKeyOf(const game::Entity& ped, const metaped::Worn& piece, metaped::Piece* out);
// The keys the game didn't load in time before; forgetting the items' keys
// gives them a full wait again.
bool isKnownUnloaded(uint64_t key, uint32_t word);
void forgetUnloaded(const std::vector<uint32_t>& items);

// Tests: the engine's state of a fresh load.
void resetDressing();

}  // namespace wardrobe
