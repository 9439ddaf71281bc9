// Exact piece lists: a ped dressed until it wears exactly the saved pieces,
// the pieces outside the story wardrobe kept over a change, and the test of
// an outfit text saved piece by piece.
#include <algorithm>

#include "core/clock.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
bool hasItem(const std::vector<metaped::Worn>& list, uint32_t item) {
  for (const metaped::Worn& w : list)
    if (w.item == item) return true;
  return false;
}
bool hasItem(const std::vector<uint32_t>& list, uint32_t item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
// A negative keySlot means the piece was saved without a key; out is then left untouched and the
// caller has to look one up.
bool storedKey(const metaped::Worn& w, metaped::Piece* out) {
  if (w.keySlot < 0) return false;
  out->key = w.key;
  out->keyExtra = w.keyExtra;
  out->variant = w.variant;
  return true;
}
bool outsideCatalogueWithRow(uint32_t item) { return !catalogueEntry(item) && findExtraPiece(item, 0); }
// Sets bits 16 to 19 and leaves the others alone: 0x00120034 becomes 0x001F0034.
void forceExtra(metaped::Piece& p) { p.keyExtra = (p.keyExtra & 0xFFF0FFFFu) | 0x000F0000u; }

// Lists both directions, missing pieces first and then surplus ones: wanted A, B against worn B, C
// gives A, C. Only items are compared, so the same item under another key is no difference.
std::vector<metaped::Worn> differencesOf(const std::vector<metaped::Worn>& wanted, const std::vector<metaped::Worn>& worn) {
  std::vector<metaped::Worn> out;
  for (const metaped::Worn& w : wanted)
    if (!hasItem(worn, w.item)) out.push_back(w);
  for (const metaped::Worn& w : worn)
    if (!hasItem(wanted, w.item)) out.push_back(w);
  return out;
}
}  // namespace

// Each pass reads what the ped wears, puts on what is missing, then takes off what is surplus, and
// stops early once neither is left to do. The wanted list is a copy because kept body layers are
// struck from it. The return value comes from a fresh comparison at the end, not from the success
// of single steps.
bool wearPiecesExactly(const game::Entity& ped, std::vector<metaped::Worn> wanted, const std::string& pedName,
                       std::vector<metaped::Worn>* differences) {
  if (!keptBodyLayers().empty() && game::entityExists(ped))
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [&](const metaped::Worn& w) { return isBodyLayerKept(ped, w.item); }),
                 wanted.end());
  // Items whose key has been tried once. They aren't tried again in later passes, which keeps a
  // piece the game refuses from being loaded three times over.
  std::vector<uint32_t> tried;
  for (int pass = 1; pass <= 3; ++pass) {
    const std::vector<metaped::Worn> worn = wornPieces(ped);
    // An empty list gives nothing to compare with, and going on would treat every wanted piece as
    // missing.
    if (worn.empty()) break;
    std::vector<metaped::Worn> on, kept;
    std::vector<metaped::Piece> keys;
    for (const metaped::Worn& w : wanted) {
      if (hasItem(worn, w.item)) continue;
      metaped::Piece key;
      // The saved key comes first. Without one, a key is looked up by item, except for base body
      // categories, which are put on only by a saved key.
      bool keyed = !hasItem(tried, w.item) && storedKey(w, &key);
      if (!keyed && !hasItem(tried, w.item) && !metaped::isBodyBaseCategory(w.category)) {
        keyed = outsideCatalogueWithRow(w.item) ? extraPieceKey(ped, w.item, 0, &key) : metaped::itemKey(ped, w.item, &key);
      }
      if (!keyed) {
        // Missing pieces that can't be put on in this pass, either for want of a key or because
        // they were tried before. The hair test below relies on this list.
        kept.push_back(w);
        continue;
      }
      on.push_back(w);
      keys.push_back(key);
    }
    std::vector<metaped::Worn> off;
    for (const metaped::Worn& w : worn) {
      // Body layers are never taken off here, even when the outfit doesn't list them; nor, by the
      // next test, is a piece that is neither of a wearable category nor in the catalogue.
      if (hasItem(wanted, w.item) || metaped::isBodyLayerCategory(w.category)) continue;
      if (!metaped::isWearableCategory(w.category) && !catalogueEntry(w.item)) continue;
      // If the wanted hair can't go on, the present hair stays. Taking it off would leave the ped
      // with none.
      if (metaped::isHairCategory(w.category) &&
          std::any_of(kept.begin(), kept.end(), [&](const metaped::Worn& k) { return k.category == w.category; }))
        continue;
      off.push_back(w);
    }
    if (on.empty() && off.empty()) break;
    util::log("wardrobe: %s, 1:1 (pass %d): off %s; on %s", pedName.c_str(), pass, piecesLogText(off).c_str(),
              piecesLogText(on).c_str());

    std::vector<uint32_t> failedCategories;
    if (!keys.empty()) {
      for (metaped::Piece& k : keys) forceExtra(k);
      // Marked before loading, so a piece that times out counts as tried just like one that went
      // on.
      for (const metaped::Worn& w : on) tried.push_back(w.item);
      const std::vector<bool> loaded = waitForPiece(keys, keys.size() < 2 ? 6.0 : 10.0, ped, nullptr);
      for (size_t i = 0; i < keys.size(); ++i) {
        if (!game::entityExists(ped)) break;
        if (loaded[i] && metaped::applyPiece(ped, keys[i])) {
          hookapi::scriptWait(0);
          continue;
        }
        // The lists on and keys grow together, so index i names the same piece in both.
        failedCategories.push_back(on[i].category);
      }
    }
    // Removal follows the additions, so a new piece is in place before the old one goes. Hair
    // stays when a new piece of its category failed in this pass.
    for (const metaped::Worn& w : off) {
      if (!game::entityExists(ped)) break;
      if (metaped::isHairCategory(w.category) && hasItem(failedCategories, w.category)) continue;
      metaped::removeItem(ped, w.item);
    }
    // Gives the game time to show the changes before the next pass, or the final comparison, reads
    // the ped.
    hookapi::scriptWait(250);
  }
  const std::vector<metaped::Worn> diff = differencesOf(wanted, wornPieces(ped));
  if (differences) *differences = diff;
  if (diff.empty())
    util::log("wardrobe: %s wears exactly the saved %zu pieces", pedName.c_str(), wanted.size());
  else
    util::log("wardrobe: %s differs from the saved outfit in %zu piece%s: %s", pedName.c_str(), diff.size(),
              diff.size() == 1 ? "" : "s", piecesLogText(diff).c_str());
  return diff.empty();
}

// Picks from the pieces worn before the change those to carry over, waits for the ped to settle,
// then puts back what the change took off. Returns the sum of what applyPieces reported, so a
// piece put back in both attempts can count twice.
int keepPiecesOverChange(const game::Entity& ped, const std::vector<metaped::Worn>& before,
                         const std::function<bool(const metaped::Worn&)>& skip, double changeTime, bool includeAdded) {
  const std::vector<uint32_t> added = pedRecord(ped).added;
  std::vector<metaped::Worn> keep;
  for (const metaped::Worn& w : before) {
    // What passes is wearable but neither clothing nor a body layer, and each item is taken once.
    // Items of 0 are dropped.
    if (!w.item || metaped::isBodyLayerCategory(w.category) || !metaped::isWearableCategory(w.category) ||
        metaped::isClothingCategory(w.category) || hasItem(keep, w.item))
      continue;
    if (skip && skip(w)) continue;
    if (!includeAdded && hasItem(added, w.item)) continue;
    const WardrobeEntry* entry = wardrobeEntryOf(w.item);
    // A piece the wardrobe has equipped is left to the wardrobe, so that it isn't put on from two
    // sides.
    if (entry && entry->equipped) continue;
    keep.push_back(w);
  }
  if (keep.empty()) return 0;
  // Waits until 2.5 seconds have passed since the change: with changeTime 10.0 and the clock at
  // 11.0, about 1.5 seconds more. A changeTime of 0 skips this wait, and so does a dead ped.
  if (isAlive(ped) && changeTime > 0) {
    while (util::now() - changeTime < 2.5 && isAlive(ped)) hookapi::scriptWait(100);
  }
  waitUntilSettled(ped, 20);
  int putBack = 0;
  std::vector<metaped::Worn> attempted;
  // The second attempt catches pieces that the game took off again, or that didn't go on, after
  // the first.
  for (int attempt = 0; attempt < 2 && isAlive(ped); ++attempt) {
    const std::vector<metaped::Worn> worn = wornPieces(ped);
    std::vector<metaped::Piece> keys;
    for (const metaped::Worn& w : keep) {
      if (hasItem(worn, w.item)) continue;
      // Noted before a key is sought, so a piece without any key is still reported as off in the
      // log.
      if (!hasItem(attempted, w.item)) attempted.push_back(w);
      metaped::Piece key;
      bool keyed = storedKey(w, &key);
      if (!keyed) keyed = catalogueEntry(w.item) ? metaped::itemKey(ped, w.item, &key)
                          : findExtraPiece(w.item, 0) ? extraPieceKey(ped, w.item, 0, &key)
                                                      : metaped::itemKey(ped, w.item, &key);
      if (keyed) keys.push_back(key);
    }
    // Either everything is on or nothing missing has a key; a further attempt would change
    // neither.
    if (keys.empty()) break;
    putBack += applyPieces(ped, keys, nullptr);
    waitUntilSettled(ped, 10);
  }
  std::vector<metaped::Worn> stillOff;
  if (isAlive(ped)) {
    const std::vector<metaped::Worn> worn = wornPieces(ped);
    for (const metaped::Worn& w : attempted)
      if (!hasItem(worn, w.item)) stillOff.push_back(w);
  }
  const std::string tail = stillOff.empty() ? std::string() : "; still off: " + piecesLogText(stillOff);
  util::log("wardrobe: %s: %zu piece%s not from the wardrobe kept over the change (%d put back by key)%s",
            isJason() ? "Jason" : "Lucia", keep.size(), keep.size() == 1 ? "" : "s", putBack, tail.c_str());
  return putBack;
}

// The mark is an equals sign at the start of the text or right after a comma: "=x" and "a,=x"
// match, "a=x" doesn't.
bool isSavedOneToOne(const std::string& text) {
  return (!text.empty() && text[0] == '=') || text.find(",=") != std::string::npos;
}

}  // namespace wardrobe
