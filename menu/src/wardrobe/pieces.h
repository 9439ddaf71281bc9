// Clothing pieces: the wardrobe's lists of what a ped wears, the per-ped
// record, the waits that watch a ped's clothing settle, and the one-line text
// form of a list ("=item:category[:key:extra:variant]" tokens joined by ",").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"

namespace wardrobe {

struct WornPiece {
  uint32_t item = 0;
  uint32_t category = 0;
  metaped::Piece key;
  bool keyed = false;
};

struct PedRecord {
  game::Entity ped;
  uint64_t model = 0;
  bool ownRemembered = false;
  std::vector<WornPiece> own;   // what it wore before the wardrobe's first change
  std::vector<uint32_t> added;  // items the wardrobe put on it
  bool stayUndressed = false;
  int32_t putOnLook = -1;
  int32_t ownLook = -1;
  double nextCheck = 0, windowStart = 0;
  int32_t removalAttempts = 0;
  uint32_t costumeItem = 0, costumeHead = 0;
  std::vector<metaped::Worn> displaced;
};

// What the ped wears, one entry per item (item 0 dropped); empty when unreadable.
std::vector<metaped::Worn> wornPieces(const game::Entity& ped);
std::vector<uint32_t> wornItemHashes(const game::Entity& ped);
// The clothing the wardrobe deals with, and the pieces it doesn't know.
std::vector<WornPiece> clothingWorn(const game::Entity& ped, std::string* reason = nullptr);
std::vector<WornPiece> otherPiecesWorn(const game::Entity& ped, int* bodyLayerCount = nullptr);
std::vector<uint32_t> itemKeysItems(const std::vector<metaped::Piece>& keys);
std::vector<uint32_t> uniqueHashes(std::vector<uint32_t> hashes);
std::string piecesLogText(const std::vector<metaped::Worn>& pieces);
// ",=item:category[...]" per piece; empty for no pieces.
std::string piecesText(const std::vector<metaped::Worn>& pieces);
// False unless the token begins with "="; a well-formed piece of item not 0 is appended.
bool readPieceToken(const std::string& token, std::vector<metaped::Worn>* out);
// Hexadecimal and decimal fields as the text form reads them.
uint32_t readHex32(const std::string& text);
uint64_t readHex64(const std::string& text);
int32_t readDecimal(const std::string& text);

// Waits (worker jobs only).
bool waitUntilSettled(const game::Entity& ped, int samples);
bool waitForChange(const game::Entity& ped, const std::vector<metaped::Component>& before,
                   std::vector<metaped::Component>* current);

PedRecord& pedRecord(const game::Entity& ped);
// The record of the entity when one exists (never made, model not checked).
PedRecord* findPedRecord(const game::Entity& ped);
void forgetCostume(const game::Entity& ped);
void forgetPutOnLook(const game::Entity& ped);
// Drops the records whose ped is gone or has another model.
void dropStaleRecords();
// The entities that have a record.
std::vector<game::Entity> recordedPeds();
// Tests: no records.
void clearPedRecords();

}  // namespace wardrobe
