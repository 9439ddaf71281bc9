// Costume heads: a costume of the table comes with a head of its own, which
// goes on with it (taking off what sits where the head goes, kept to put
// back) and comes off with it. Worker jobs (they wait).
#include <algorithm>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"

namespace wardrobe {
namespace {
// Ties a costume to the head listed for it, in both directions. putCostumeHead finds the row,
// strips heads left by an earlier costume, sets head coverings aside and dresses the head through
// putOnPiece; with no row it puts the set-aside pieces back instead. takeCostumeHeadOff undoes
// this when the costume comes off. The two meet in the ped's record, in costumeItem, costumeHead
// and displaced. Both wait while they work, so the list is copied out of the record first, and
// putCostumeHead looks the record up again before its late writes.
struct CostumeHead {
  uint32_t costume, costumeWord, head, headWord;
};
constexpr CostumeHead kCostumeHeads[] = {
    {0x1A63CD8E, 0x44E21C90, 0xF253EF95, 0x44E21C90},
    {0x408405AA, 0x44E21C90, 0xC69879C5, 0xD9E5EE46},
    {0x83350801, 0x44E21C90, 0xF6ECD8E2, 0x44E21C90},
    {0xAE55C064, 0x44E21C90, 0x45C56B41, 0x44E21C90},
};
// masks, wraps, hats and helmets, each with its alt and proxy forms.
constexpr uint32_t kHeadCovering[] = {0x7505EF42, 0xAD29236E, 0xD06BD5B2, 0xBF718B3A, 0xD2F55047, 0x398A31B5,
                                      0x9925C067, 0x1D79B81C, 0xF9C3EB12, 0x119F1244, 0xFC12C26E, 0x6AA98185};

bool isCostumeHead(uint32_t item) {
  return std::any_of(std::begin(kCostumeHeads), std::end(kCostumeHeads),
                     [&](const CostumeHead& r) { return r.head == item; });
}
bool isHeadCovering(uint32_t category) {
  return std::find(std::begin(kHeadCovering), std::end(kHeadCovering), category) != std::end(kHeadCovering);
}
bool wears(const std::vector<metaped::Worn>& worn, uint32_t item) {
  return std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == item; });
}
bool wearsCategory(const std::vector<metaped::Worn>& worn, uint32_t category) {
  return std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.category == category; });
}
void frames(int n) {
  for (int i = 0; i < n; ++i) hookapi::scriptWait(0);
}

// The pieces of the list the ped wears neither by item nor by category, put
// back together by their keys; how many went on.
int putBack(const game::Entity& ped, const std::vector<metaped::Worn>& pieces) {
  // Read once, before anything goes on, so two listed pieces of one category both pass the check
  // below if that category is empty now.
  const std::vector<metaped::Worn> worn = wornPieces(ped);
  std::vector<metaped::Piece> keys;
  for (const metaped::Worn& p : pieces) {
    if (wears(worn, p.item) || wearsCategory(worn, p.category)) continue;
    metaped::Piece key;
    if (!pieceKeyOf(ped, p, &key)) continue;
    keys.push_back(key);
  }
  return keys.empty() ? 0 : applyPieces(ped, keys, nullptr);
}
}  // namespace

bool pieceKeyOf(const game::Entity& ped, const metaped::Worn& piece, metaped::Piece* out) {
  // With a negative keySlot the stored key is passed over and one is looked up for the ped.
  if (piece.key && piece.keySlot >= 0) {
    *out = {piece.key, piece.keyExtra, piece.variant};
    return true;
  }
  if (!catalogueEntry(piece.item) && extraPieceKey(ped, piece.item, 0, out)) return true;
  return metaped::itemKey(ped, piece.item, out);
}

bool putCostumeHead(const game::Entity& ped, const std::string& name, uint32_t costumeItem, const ExtraRow* record) {
  if (!isAlive(ped)) return false;
  const CostumeHead* row = nullptr;
  // Without a record no row can match, and the costume is handled as one with no head. A pack of 0
  // is compared as kDefaultPack. Item 0x408405AA under word 0x44E21C90 picks head 0xC69879C5,
  // which has a different word of its own, 0xD9E5EE46.
  if (record)
    for (const CostumeHead& r : kCostumeHeads)
      if (r.costume == record->item && r.costumeWord == (record->pack ? record->pack : kDefaultPack) && r.head) {
        row = &r;
        break;
      }
  PedRecord& rec = pedRecord(ped);
  // Starting from what an earlier costume displaced keeps those pieces remembered when one costume
  // directly follows another.
  std::vector<metaped::Worn> replaced = rec.displaced;
  const uint32_t oldHead = rec.costumeHead;
  const uint32_t head = row ? row->head : 0;
  const std::vector<metaped::Worn> worn = wornPieces(ped);
  int taken = 0;
  for (const metaped::Worn& w : worn) {
    if (w.item == head || !(w.item == oldHead || isCostumeHead(w.item))) continue;
    if (metaped::removeItem(ped, w.item)) ++taken;
  }
  if (row) {
    // The right head is on and no other had to go, so only the record changes and displaced stays
    // as it was.
    if (wears(worn, head) && taken == 0) {
      rec.costumeItem = costumeItem;
      rec.costumeHead = head;
      return true;
    }
    for (const metaped::Worn& w : worn) {
      if (!isHeadCovering(w.category) || w.item == head || w.item == oldHead || isCostumeHead(w.item)) continue;
      // Listed before the removal and whatever its result: putBack skips a piece that is still
      // worn.
      if (!wears(replaced, w.item)) replaced.push_back(w);
      if (metaped::removeItem(ped, w.item)) ++taken;
    }
    if (taken > 0) frames(3);
    // Clearing the marks of the head and its aliases gives them the full loading wait rather than
    // a single request.
    std::vector<uint32_t> parts = pieceAliases(head, row->headWord);
    parts.push_back(head);
    forgetUnloaded(parts);
    const ExtraRow* headRow = findExtraPiece(head, row->headWord);
    const std::string headName = headRow ? extraPieceName(*headRow) : std::string("head");
    bool on = putOnPiece(ped, name, head, headName, true, row->headWord);
    // One more try after half a second. Keys that timed out in the first are marked by now, so
    // this one only checks them briefly.
    if (!on && isAlive(ped) && !pickSuperseded()) {
      hookapi::scriptWait(500);
      on = putOnPiece(ped, name, head, headName, true, row->headWord);
    }
    if (!game::entityExists(ped)) return false;
    PedRecord& after = pedRecord(ped);
    after.costumeItem = costumeItem;
    // If the head failed, displaced is still stored, so the coverings return when the costume
    // comes off.
    after.costumeHead = on ? head : 0;
    after.displaced = replaced;
    util::log("wardrobe: costume %08X on %s: its head %08X %s; %d piece(s) off its place, %zu kept to put back",
              (unsigned)costumeItem, name.c_str(), (unsigned)head, on ? "went on too" : "didn't go on", taken,
              replaced.size());
    return on;
  }
  if (taken > 0) frames(3);
  int back = 0;
  if (!replaced.empty() && isAlive(ped)) back = putBack(ped, replaced);
  PedRecord& after = pedRecord(ped);
  after.costumeItem = costumeItem;
  after.costumeHead = 0;
  after.displaced.clear();
  util::log("wardrobe: costume %08X on %s: no head of its own; %d old head(s) off, %d piece(s) it had replaced back",
            (unsigned)costumeItem, name.c_str(), taken, back);
  return false;
}

void takeCostumeHeadOff(const game::Entity& ped, const std::string& name, uint32_t item) {
  PedRecord* rec = findPedRecord(ped);
  if (!rec || item == 0) return;
  // Only the head was taken off: the costume and its displaced list stay recorded for when the
  // costume itself goes.
  if (item == rec->costumeHead) {
    rec->costumeHead = 0;
    return;
  }
  if (item != rec->costumeItem) return;
  // Copied before forgetCostume, because the head and the list are still needed below.
  const std::vector<metaped::Worn> replaced = rec->displaced;
  const uint32_t head = rec->costumeHead;
  forgetCostume(ped);
  bool headOff = false;
  int back = 0;
  if (isAlive(ped)) {
    if (head && wears(wornPieces(ped), head) && metaped::removeItem(ped, head)) {
      headOff = true;
      frames(3);
    }
    back = putBack(ped, replaced);
  }
  util::log("wardrobe: costume %08X off %s: its head %s, %d of %zu piece(s) it had replaced back", (unsigned)item,
            name.c_str(), headOff ? "off too" : "wasn't on", back, replaced.size());
}

}  // namespace wardrobe
