// Clothing names, categories and piece lookups: what an item hash is called,
// which table row it is, the key of an extra piece, the other hashes of the
// same piece, the NPC models that carry it, and which pieces fit a body.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapieces.h"

namespace wardrobe {

// The extra-pieces row of an item or alias hash (pack 0: the first, own rows
// before alias rows; else the row of that pack); null when none. Phone cases
// are never found.
const ExtraRow* findExtraPiece(uint32_t item, uint32_t pack);
// The row's index in the extra-pieces table.
size_t extraRowIndex(const ExtraRow& row);
// 1 catalogue piece, 2 extra piece, 0 neither.
int pieceKind(uint32_t item);
std::vector<uint32_t> pieceAliases(uint32_t item, uint32_t pack);
std::vector<uint64_t> kitModels(uint32_t item);
bool extraPieceKey(const game::Entity& ped, uint32_t item, uint32_t pack, metaped::Piece* out);
// The key of a piece saved with a key word (its pack): a catalogue piece by the
// game's lookup; else the extra-pieces row of that pack, then (word not 0) of
// any pack, then the game's key under the word; finally the game's key.
bool pieceKeyWithWord(const game::Entity& ped, uint32_t item, metaped::Piece* out, uint32_t word);

std::string catalogPieceName(const CatalogRow& row);
std::string extraPieceName(const ExtraRow& row);
const std::string& extraPieceNames(size_t index, bool lowerCase);
std::string extraPieceLabel(size_t index, bool withGender);
std::string genderNote(const CatalogRow& row, bool show);
std::string pieceName(uint32_t item);
std::string pieceTitle(uint32_t item);
std::string pieceLogName(uint32_t item, uint32_t category);
std::string pieceCategoryName(uint32_t item);
std::string unlockNote(const CatalogRow& row);
std::string equippedNamesIn(int32_t category);

bool isClothingPiece(uint32_t item);
bool fitsBody(const CatalogRow& row, bool men, int32_t variant);
// Pieces fitting the body per listed category (every piece while
// showEveryPiece is on), the two body items left out.
const std::array<int32_t, 43>& categoryCounts(bool men, int32_t variant);
// The Clothing pages' show-every-piece setting.
bool& showEveryPiece();

// Tests: the fit answers and counts worked out again.
void resetLookupCaches();

}  // namespace wardrobe
