/*
 * Works out what the story character wears from the pieces recorded as added to its ped, the
 * cached wardrobe entries and the clothing read off the ped, and turns that into lists, outfit
 * text and clash decisions. The live pieces feed both the wearing list and the text. Masks by
 * category decide which equipped entries come off for a new piece. Answers are as fresh as the
 * shared wardrobe cache, which waitForEquipped rereads; it and unequipClashing wait, so they
 * belong in a job.
 */
#include "wardrobe/storyclothes.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storywardrobe.h"

namespace wardrobe {
namespace {
constexpr uint64_t kEquipWithGuid = 0x7AD89F2F8CBCEE1Dull, kGetOutfit = 0x8213FCAC2369AA2Bull;

bool isBody(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
// Packs two masks, clears high and fills low. Bits: 1 top, 2 legs, 4 jacket, 8 vest, 16 bra, 32
// shoes, 64 socks, 128 hat. A dress is 1 + 2 = 3, an outfit 1 + 2 + 4 + 8 = 15. A category without
// a row gives 0.
uint64_t clashOfCategory(uint16_t index) {
  struct Row {
    const char* names;
    uint32_t fills, clears;
  };
  static const Row kRows[] = {
      {"|T-Shirts & Tops|Shirts|Sweatshirts|Hoodies|", 1, 1},
      {"|Jackets & Coats|", 4, 4},
      {"|Vests & Gilets|", 8, 8},
      {"|Bras & Bikini Tops|", 16, 17},
      {"|Bodysuits & Swimsuits|", 19, 19},
      {"|Dresses & Jumpsuits|Coveralls & Unitards|", 3, 3},
      {"|Outfits & Uniforms|", 15, 15},
      {"|Pants|Shorts|Skirts|Bikini Bottoms & Leggings|Leggings|", 2, 2},
      {"|Shoes|", 32, 32},
      {"|Socks|", 64, 64},
      {"|Hats & Caps|Helmets|", 128, 128},
  };
  if (index >= categoryCount() || category(index).group != 0) return 0;
  // The bars make the key match as a whole entry: plain "Shirts" would also be found inside
  // "T-Shirts & Tops".
  const std::string name = std::string("|") + category(index).key + "|";
  for (const Row& r : kRows)
    if (strstr(r.names, name.c_str())) return ((uint64_t)r.clears << 32) | r.fills;
  return 0;
}
}  // namespace

int32_t equipItemByGuid(uint32_t inventoryId, const uint8_t guid[16], bool equip, uint32_t value) {
  // A guid passed as bytes need not be aligned, so the native gets an aligned copy with zeros
  // after its 16 bytes.
  alignas(16) uint8_t buffer[32] = {};
  memcpy(buffer, guid, 16);
  return (int32_t)game::invokeNative(kEquipWithGuid, inventoryId, (const void*)buffer, equip, value);
}

// Keeps the recorded pieces that are still worn, so one that came off by other means drops out.
std::vector<LivePiece> storyLivePieces() {
  const game::Entity ped = storyCharacterPedOrPlayer();
  if (ped.zero() || !game::entityExists(ped)) return {};
  const PedRecord* r = findPedRecord(ped);
  if (!r || r->added.empty()) return {};
  std::vector<LivePiece> out;
  for (const WornPiece& p : clothingWorn(ped))
    if (std::find(r->added.begin(), r->added.end(), p.item) != r->added.end()) out.push_back({p.item, p.category});
  return out;
}

// The first source to list an item wins: live, then wardrobe, then the ped itself. When the ped
// isn't alive the last two are skipped and bodyLayerCount is left untouched.
std::vector<WornEntry> storyWearing(const game::Entity& ped, int* bodyLayerCount) {
  std::vector<WornEntry> out;
  const auto listed = [&](uint32_t item) {
    return std::any_of(out.begin(), out.end(), [&](const WornEntry& e) { return e.item == item; });
  };
  for (const LivePiece& p : storyLivePieces())
    if (!listed(p.item)) out.push_back({p.item, p.category, 1});
  for (const WardrobeEntry& e : cachedWardrobe().entries) {
    const CatalogRow* row = catalogueEntry(e.item);
    if (!e.equipped || !row || isBody(e.item) || listed(e.item)) continue;
    out.push_back({e.item, row->category, 0});
  }
  if (isAlive(ped)) {
    for (const WornPiece& p : clothingWorn(ped))
      if (!listed(p.item)) out.push_back({p.item, p.category, 2});
    for (const WornPiece& p : otherPiecesWorn(ped, bodyLayerCount))
      if (!listed(p.item)) out.push_back({p.item, p.category, 3});
  }
  return out;
}

uint64_t clashBits(uint32_t item) {
  const CatalogRow* row = catalogueEntry(item);
  return row ? clashOfCategory(row->slotCategory) : 0;
}

// Works one way outside a shared category: a bra clears 17 and a shirt fills 1, 17 & 1 = 1, so the
// shirt gives way; a shirt clears 1 and a bra fills 16, 1 & 16 = 0, so the bra stays.
bool clashesWith(const CatalogRow& piece, const CatalogRow& entry) {
  if (entry.slotCategory == piece.slotCategory) return true;
  const uint32_t clears = (uint32_t)(clashOfCategory(piece.slotCategory) >> 32);
  const uint32_t fills = (uint32_t)clashOfCategory(entry.slotCategory);
  return (clears & fills) != 0;
}

std::vector<WardrobeEntry> unequipClashing(uint32_t item) {
  std::vector<WardrobeEntry> out;
  const CatalogRow* piece = catalogueEntry(item);
  if (!piece) return out;
  // A copy, since scriptWait lets other code run that may reread the cache during the loop.
  const CharacterWardrobe w = cachedWardrobe();
  for (const WardrobeEntry& e : w.entries) {
    const CatalogRow* row = catalogueEntry(e.item);
    if (!e.equipped || e.item == item || isBody(e.item) || !row || !clashesWith(*piece, *row)) continue;
    equipItemByGuid(w.inventoryId, e.guid, false, 0);
    out.push_back(e);
    hookapi::scriptWait(0);
  }
  return out;
}

bool waitForEquipped(uint32_t item, bool equipped) {
  bool state = false;
  // Up to 30 waits of 50 ms, about 1.5 s. An entry missing from the wardrobe counts as not
  // equipped.
  for (int i = 0; i < 30; ++i) {
    hookapi::scriptWait(50);
    readCharacterWardrobe();
    const WardrobeEntry* e = wardrobeEntryOf(item);
    state = e && e->equipped;
    if (state == equipped) return true;
  }
  return state == equipped;
}

std::string storyOutfitHead() {
  std::string out;
  const auto token = [&](const std::string& t) { out += (out.empty() ? "" : ",") + t; };
  for (const WardrobeEntry& e : cachedWardrobe().entries)
    if (e.equipped) token(util::format("%08X", (unsigned)e.item));
  for (const LivePiece& p : storyLivePieces()) token(util::format("live:%08X", (unsigned)p.item));
  const game::Entity ped = characterPed();
  if (!ped.zero() && game::entityExists(ped)) {
    const PedRecord* r = findPedRecord(ped);
    const int look = r && r->model == game::entityModel(ped) ? r->putOnLook : -1;
    if (stillWearsLook(ped, look)) token(util::format("look:%d", look));
  }
  return out;
}

std::string storyOutfitText() {
  std::string out = storyOutfitHead();
  if (wearlook::isOnPlayer() && wearlook::lookModel())
    out += util::format(",wear:%016llX:%d", (unsigned long long)wearlook::lookModel(), wearlook::lookIndex());
  const game::Entity ped = characterPed();
  if (!ped.zero() && game::entityExists(ped)) out += piecesText(wornPieces(ped));
  // The wear part starts with a comma, which would lead the text when the head is empty.
  if (!out.empty() && out[0] == ',') out.erase(0, 1);
  return out;
}

bool wearsWardrobeClothing(const game::Entity& ped, std::string* text) {
  if (!metaped::available()) return false;
  // Only an outfit held for the character played counts.
  if ((uint32_t)game::invokeNative(kGetOutfit, isJason() ? game::kJasonId : game::kLuciaId) != 0) return false;
  std::vector<metaped::Worn> worn;
  if (!metaped::readWorn(ped, &worn)) return false;
  int counted = 0, on = 0;
  for (const WardrobeEntry& e : cachedWardrobe().entries) {
    if (!e.equipped || isBody(e.item) || !isClothingPiece(e.item)) continue;
    ++counted;
    on += std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == e.item; });
  }
  if (text) *text = util::format("%d of %d wardrobe clothing pieces on the look", on, counted);
  // The counted pieces must all be on: 3 of 4 is false, and so is 0 of 0, so a wardrobe with no
  // clothing equipped doesn't pass.
  return counted > 0 && on == counted;
}

}  // namespace wardrobe
