// Pieces laid over a worn look, and a ped dressed piece by piece in a list
// with a worn look built again once at the end. Worker jobs (they wait).
#include <algorithm>

#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pieces.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Compares item ids only: the same item under another category or key still counts as worn.
bool wears(const std::vector<metaped::Worn>& worn, uint32_t item) {
  return std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == item; });
}
// Exists and is neither dead nor dying.
bool standing(const game::Entity& ped) { return game::entityExists(ped) && isAlive(ped); }
// The key word a piece goes on with: 0 for a catalogue piece or one without a key.
uint32_t wordOf(const metaped::Worn& p) { return catalogueEntry(p.item) || !p.key ? 0 : (uint32_t)(p.key >> 32); }
}  // namespace

// Takes pieces off before it puts any on, and returns the two counts added up: 2 removed and 3 put
// on give 5. A piece that is already worn isn't counted.
int layerOverLook(const game::Entity& ped, const std::vector<metaped::Worn>& pieces,
                  const std::vector<uint32_t>& takeOff) {
  if (!isAlive(ped) || (pieces.empty() && takeOff.empty())) return 0;
  int count = 0, off = 0;
  const std::vector<metaped::Worn> worn = wornPieces(ped);
  for (uint32_t item : takeOff)
    if (wears(worn, item) && metaped::removeItem(ped, item)) ++off;
  // Gives the game three script ticks to carry out the removals before the worn pieces are read
  // again. This blocks, so call it from a job.
  if (off > 0)
    for (int i = 0; i < 3; ++i) hookapi::scriptWait(0);
  count += off;
  const std::string label = pedLabel(ped);
  for (const metaped::Worn& p : pieces) {
    if (!standing(ped)) break;
    const std::vector<metaped::Worn> now = wornPieces(ped);
    // The list is read again for each piece, since the one before may have changed it. A piece
    // also counts as worn under the low half of its key: 0x1111222233334444 is looked up as
    // 0x33334444.
    if (wears(now, p.item) || (p.key && wears(now, (uint32_t)p.key))) continue;
    bool on = putOnPiece(ped, label, p.item, pieceTitle(p.item), true, wordOf(p));
    // Second try, by the full key with its extra and variant, for a piece that putOnPiece refused.
    if (!on && p.key) on = applyPieces(ped, {{p.key, p.keyExtra, p.variant}}, nullptr) > 0;
    if (on) ++count;
    else util::log("wardrobe: %08X didn't go back on over %s's look", (unsigned)p.item, label.c_str());
  }
  return count;
}

// Returns how many pieces failed, or -1 when the worn look couldn't be built again afterwards.
int dressPedInPieces(const game::Entity& ped, const std::vector<metaped::Worn>& pieces, const std::string& source) {
  const bool lookOn = wearlook::isOn(ped);
  const std::string label = pedLabel(ped);
  // A reference to shared state, true while both loops run. They leave with break, not return, so
  // the flag is cleared before the rebuild.
  bool& deferred = dressingBatch();
  deferred = true;
  int on = 0, off = 0, failed = 0;
  for (const metaped::Worn& p : pieces) {
    // Pieces left over when the ped dies or vanishes are not counted as failed.
    if (!standing(ped)) break;
    if (wears(wornPieces(ped), p.item)) continue;
    if (putOnPiece(ped, label, p.item, pieceLogName(p.item, p.category), true, wordOf(p))) {
      ++on;
    } else {
      ++failed;
      util::log("wardrobe: %s's %08X (%s) didn't go on %s", source.c_str(), (unsigned)p.item,
                metaped::categoryName(p.category).c_str(), label.c_str());
    }
  }
  // Iterates a list taken once, after the new pieces went on, so removals don't disturb the loop.
  // Body layers, hair and listed pieces stay on.
  for (const metaped::Worn& w : wornPieces(ped)) {
    if (!standing(ped)) break;
    if (metaped::isBodyLayerCategory(w.category)) continue;
    if (!metaped::isWearableCategory(w.category) && !catalogueEntry(w.item)) continue;
    if (metaped::isHairCategory(w.category) || wears(pieces, w.item)) continue;
    if (takeOffPiece(ped, label, w.item, w.category, pieceLogName(w.item, w.category), true)) ++off;
  }
  deferred = false;
  util::log("wardrobe: %s %s %s: %d on, %d off, %d the game wouldn't put on", source.c_str(),
            lookOn ? "over the look of" : "on", label.c_str(), on, off, failed);
  // One rebuild covers the whole batch, and only if a look was on at the start and something
  // changed.
  if (lookOn && (on > 0 || off > 0) && isAlive(ped) && !wearlook::rebuildAfterChange(ped)) return -1;
  return failed;
}

}  // namespace wardrobe
