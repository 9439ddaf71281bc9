// What a ped wears as an outfit: a learned look of its model plus pieces, or
// pieces alone.
#include <algorithm>

#include "core/world.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"

namespace wardrobe {
namespace {
// A binary search, so the list must be sorted by item or pieces will be missed.
bool contains(const std::vector<uint32_t>& sorted, uint32_t item) {
  return std::binary_search(sorted.begin(), sorted.end(), item);
}
// The look the wardrobe put on the ped, -1 without one.
int knownLook(const game::Entity& ped) {
  // The record counts only while the ped still has the model it was made for.
  const PedRecord* r = findPedRecord(ped);
  return r && r->model == game::entityModel(ped) ? r->putOnLook : -1;
}
}  // namespace

Outfit captureOutfit(const game::Entity& ped, bool allowLook) {
  Outfit out;
  const std::vector<WornPiece> worn = clothingWorn(ped);
  std::vector<uint32_t> others;
  // Pieces with neither a key nor a catalogue row. Only these make a look necessary; without them
  // the outfit is saved as pieces alone.
  for (const WornPiece& w : worn)
    if (!w.keyed && !catalogueEntry(w.item)) others.push_back(w.item);
  const std::vector<uint32_t>* chosen = nullptr;
  if (allowLook && !others.empty()) {
    loadLookItems();  // looks learned in earlier sessions
    const auto* looks = learnedLooks(game::entityModel(ped));
    if (looks && !looks->empty()) {
      const int known = knownLook(ped);
      auto k = looks->find(known);
      // The look the wardrobe put on is used even if it doesn't hold all of others.
      if (known >= 0 && k != looks->end()) {
        out.look = known;
        chosen = &k->second;
      } else {
        int best = -1;
        for (const auto& [look, items] : *looks) {
          // A look must hold every piece of others. Among those that do, the one with most worn
          // pieces wins; on a tie the first stays.
          if (!std::all_of(others.begin(), others.end(), [&](uint32_t i) { return contains(items, i); })) continue;
          int score = 0;
          for (const WornPiece& w : worn) score += contains(items, w.item);
          if (score > best) {
            best = score;
            out.look = look;
            chosen = &items;
          }
        }
      }
    }
  }
  for (const WornPiece& w : worn) {
    // The look already brings this piece.
    if (chosen && contains(*chosen, w.item)) continue;
    if (w.keyed) {
      out.keyed.push_back(w.key);
    } else if (catalogueEntry(w.item)) {
      out.keyed.push_back({w.item, 0, -1});
    } else if (const ExtraRow* row = findExtraPiece(w.item, 0)) {
      // The pack goes in the upper 32 bits and the item in the lower: pack 0x12 and item 0x34 give
      // 0x0000001200000034. The cast must come before the shift, or the pack wouldn't fit.
      out.keyed.push_back({((uint64_t)(row->pack ? row->pack : kDefaultPack) << 32) | w.item, 0, -1});
    } else {
      out.unsure.push_back(w.item);
    }
  }
  // Pieces of the look that the ped doesn't wear, noted so the look alone doesn't stand for the
  // whole outfit.
  if (chosen)
    for (uint32_t item : *chosen)
      if (std::none_of(worn.begin(), worn.end(), [&](const WornPiece& w) { return w.item == item; }))
        out.takenOff.push_back(item);
  return out;
}

}  // namespace wardrobe
