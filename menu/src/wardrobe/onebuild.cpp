// One build of the game's dressing routine for a whole outfit, the pieces
// outside the catalogue put on by key after it in up to two rounds, and the
// rounds that keep live pieces on after a dressing. Worker jobs only.
#include <algorithm>

#include "core/clock.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
bool has(const std::vector<uint32_t>& list, uint32_t item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
void addOnce(std::vector<uint32_t>& list, uint32_t item) {
  if (!has(list, item)) list.push_back(item);
}
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
bool goneOrDying(const game::Entity& ped) { return !isAlive(ped); }
std::vector<uint32_t> wornItems(const game::Entity& ped) {
  std::vector<uint32_t> out;
  for (const WornPiece& w : clothingWorn(ped)) out.push_back(w.item);
  return out;
}
// Clears bits 20 to 23 and sets bits 16 to 19, leaving the rest: 0x12345678 becomes 0x120F5678.
// Keys made from the extra-pieces table already have this form.
void forceExtra(metaped::Piece& p) { p.keyExtra = (p.keyExtra & 0xFF0FFFFFu) | 0x000F0000u; }
const char* who() { return isJason() ? "Jason" : "Lucia"; }
}  // namespace

// Catalogue items go through the dressing routine; the others go on by key afterwards, but only
// those named in byKey. An item that is in neither the catalogue nor byKey is passed over and not
// reported. When built is false no clothes were put on here, and the caller has to dress the
// character another way.
BuildResult dressInOneBuild(const game::Entity& ped, const std::vector<uint32_t>& items,
                            const std::vector<uint32_t>& byKey, bool learnKeys) {
  BuildResult result;
  std::vector<uint32_t> build, keyList;
  for (uint32_t item : items) {
    if (!item || isBodyItem(item) || has(build, item) || has(keyList, item)) continue;
    if (catalogueEntry(item)) build.push_back(item);
    else if (has(byKey, item)) keyList.push_back(item);
  }
  // Adds by-key pieces that items doesn't name. Catalogue pieces aren't added here, since they can
  // only come in through the build.
  for (uint32_t item : byKey)
    if (item && !catalogueEntry(item) && !isBodyItem(item)) addOnce(keyList, item);
  // Pieces by key alone don't make a build: at least one catalogue item is needed.
  if (build.empty() || !isAlive(ped) || !metaped::dressingAvailable()) return result;

  const double t0 = util::now();
  std::vector<metaped::Component> before, after;
  // Both readings must come before the build: the components show when it has taken effect, and
  // the worn items later tell a piece that was already on from one the game left out.
  metaped::readComponents(ped, &before);
  const std::vector<uint32_t> wornBefore = wornItems(ped);
  clearCharacterOutfitOverride();
  std::string reason;
  if (!metaped::dress(ped, build, &reason)) {
    util::log("wardrobe: one build for %s refused: %s", who(), reason.c_str());
    return result;
  }
  result.built = true;
  // The waits below and in the outfit change are measured from this moment.
  lastDressingBuild() = util::now();
  forgetPutOnLook(ped);

  // Keys for the key list.
  std::vector<std::pair<uint32_t, metaped::Piece>> pieces, learned;
  // An item without a key is only missing from the early requests. It stays in keyList, so it is
  // still tried through putOnPiece and reported if it doesn't go on.
  for (uint32_t item : keyList) {
    metaped::Piece p;
    bool fromTable = false;
    if (const ExtraRow* row = catalogueEntry(item) ? nullptr : findExtraPiece(item, 0)) {
      int32_t body = metaped::bodyVariant(ped);
      if (body < 0) body = row->gender == 1 ? 1 : 0;
      p.key = (uint64_t)(row->pack ? row->pack : kDefaultPack) << 32 | item;
      p.keyExtra = 0xFF0F0401u | (uint32_t)body << 4;
      p.variant = body;
      fromTable = true;
    } else if (!metaped::itemKey(ped, item, &p)) {
      continue;
    }
    forceExtra(p);
    pieces.push_back({item, p});
    // Only keys that came from the game's lookup go into the shared batch. Pieces with a key from
    // the table are put on one by one through putOnPiece.
    if (learnKeys && !fromTable) learned.push_back({item, p});
  }
  // Requested before waiting for the build, so the pieces can load in the meantime.
  for (const auto& [item, p] : pieces) metaped::requestPiece(p);

  waitForChange(ped, before, &after);
  std::vector<uint32_t> wornAfter = wornItems(ped);
  // The record starts afresh with each build; the by-key pieces that stayed on are added again at
  // the end.
  pedRecord(ped).added.clear();

  // Sorts the build's items three ways. Worn now: taken by the build. Not worn now, not before and
  // not in byKey: left out by the game, which is reported but not tried again. The rest, such as a
  // piece worn before the build and gone after it, is put on by hand.
  std::vector<uint32_t> remaining;
  for (uint32_t item : build) {
    if (has(wornAfter, item)) result.takenByBuild.push_back(item);
    else if (!has(byKey, item) && !has(wornBefore, item)) result.leftOutByGame.push_back(item);
    else remaining.push_back(item);
  }
  for (uint32_t item : keyList) addOnce(remaining, item);

  if (!remaining.empty()) {
    double deadline = util::now() + 1.0;
    // By-key pieces wait until 2.5 seconds after the build. Requests are repeated every second,
    // and a ped that dies or disappears ends the wait early.
    while (util::now() - lastDressingBuild() < 2.5) {
      if (goneOrDying(ped)) break;
      if (util::now() >= deadline) {
        for (const auto& [item, p] : pieces) metaped::requestPiece(p);
        deadline = util::now() + 1.0;
      }
      hookapi::scriptWait(100);
    }
    waitUntilSettled(ped, 20);
    const std::string name = storyCharacterName();
    // The second round takes only what the check at the end of the first found missing.
    for (int round = 0; round < 2 && !remaining.empty() && !goneOrDying(ped); ++round) {
      std::vector<metaped::Piece> batch;
      std::vector<uint32_t> batchItems;
      for (uint32_t item : remaining) {
        if (has(result.putOnByHand, item)) continue;
        const auto key = std::find_if(learned.begin(), learned.end(), [&](const auto& l) { return l.first == item; });
        if (key != learned.end()) {
          batch.push_back(key->second);
          batchItems.push_back(item);
        } else if (putOnPiece(ped, name, item, pieceTitle(item), true, 0)) {
          result.putOnByHand.push_back(item);
        }
      }
      if (!batch.empty()) {
        for (metaped::Piece& p : batch) forceExtra(p);
        // The batch loads under one shared limit: 6 seconds for a single piece, 10 for more.
        const std::vector<bool> loaded = waitForPiece(batch, batch.size() < 2 ? 6.0 : 10.0, ped, nullptr);
        size_t refused = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
          // The ped can disappear during the yield after each piece. Everything not yet tried then
          // counts as refused: in a batch of 5, losing the ped at index 2 adds 3.
          if (!game::entityExists(ped)) {
            refused += batch.size() - i;
            break;
          }
          if (loaded[i] && metaped::applyPiece(ped, batch[i])) {
            addOnce(result.putOnByHand, batchItems[i]);
            hookapi::scriptWait(0);
          } else {
            ++refused;
          }
        }
        util::log("wardrobe: %s: %zu piece%s outside the catalog put on together by key, %zu refused", who(),
                  batch.size(), batch.size() == 1 ? "" : "s", refused);
      }
      // A piece that was applied can still be dropped by the game, so the worn list is read again
      // after a pause. Missing pieces lose their place in putOnByHand, which lets the next round
      // try them again and keeps the final count right.
      hookapi::scriptWait(600);
      wornAfter = wornItems(ped);
      std::vector<uint32_t> still;
      for (uint32_t item : remaining)
        if (!has(wornAfter, item)) {
          still.push_back(item);
          result.putOnByHand.erase(std::remove(result.putOnByHand.begin(), result.putOnByHand.end(), item),
                                   result.putOnByHand.end());
        }
      remaining = still;
    }
  }
  result.didntGoOn = remaining;
  if (game::entityExists(ped)) {
    PedRecord& record = pedRecord(ped);
    // Only by-key pieces that weren't reported missing are remembered as added.
    for (uint32_t item : byKey)
      if (!has(result.didntGoOn, item)) addOnce(record.added, item);
  }
  result.seconds = util::now() - t0;
  util::log("wardrobe: %s in one build: %zu pieces (+%zu outside the catalog, by hand), %zu taken by the build, %zu put "
            "on by hand after it, %zu didn't go on, %zu wardrobe piece%s left out by the game, %.1f s",
            who(), build.size(), keyList.size(), result.takenByBuild.size(), result.putOnByHand.size(),
            result.didntGoOn.size(), result.leftOutByGame.size(), result.leftOutByGame.size() == 1 ? "" : "s",
            result.seconds);
  return result;
}

// Takes off recorded live pieces that are no longer wanted, then puts missing ones on until all
// have stayed on for a while. A buildTime of 0 means nothing was built, so there is no build to
// wait out.
LiveLookResult keepLiveLook(const game::Entity& ped, const std::vector<uint32_t>& live, const std::string& name,
                            double buildTime) {
  LiveLookResult r;
  const bool nothingLive = live.empty() && storyLivePieces().empty();
  if (buildTime > 0) {
    const double wait = nothingLive ? 1.0 : 2.5;
    while (util::now() - buildTime < wait && !goneOrDying(ped)) hookapi::scriptWait(100);
  }
  waitUntilSettled(ped, 20);
  if (nothingLive) return r;
  for (const LivePiece& p : storyLivePieces())
    if (!has(live, p.item) && takeOffPiece(ped, name, p.item, p.category, pieceTitle(p.item), true)) ++r.takenOff;
  double deadline = 0;
  // After a build the pieces must still be on 1.5 seconds later, as it may take them off late.
  // Without one, the first complete check is enough.
  if (!live.empty()) deadline = buildTime > 0 ? util::now() + 1.5 : util::now();
  std::vector<uint32_t> counted;
  for (;;) {
    if (goneOrDying(ped)) {
      // With the ped gone nothing can be confirmed, so every live piece is reported missing.
      r.missing = live;
      break;
    }
    // The binary search below needs this list sorted.
    const std::vector<uint32_t> worn = wornItemHashes(ped);
    r.missing.clear();
    for (uint32_t item : live)
      if (!std::binary_search(worn.begin(), worn.end(), item)) r.missing.push_back(item);
    if (!r.missing.empty()) {
      // Three rounds are the limit; missing then still holds what the last check didn't find.
      if (r.rounds == 3) break;
      if (r.rounds > 0)
        util::log("wardrobe: %zu live-look piece%s gone again after round %d: putting %s back", r.missing.size(),
                  r.missing.size() == 1 ? "" : "s", (int)r.rounds, r.missing.size() == 1 ? "it" : "them");
      ++r.rounds;
      for (uint32_t item : r.missing)
        if (putOnPiece(ped, name, item, pieceTitle(item), true, 0) && !has(counted, item)) {
          counted.push_back(item);
          ++r.putOn;
        }
      waitUntilSettled(ped, 20);
      // Each round starts the 1.5 seconds again, so a piece that drops off during them is noticed.
      deadline = util::now() + 1.5;
      continue;
    }
    if (util::now() >= deadline) break;
    hookapi::scriptWait(150);
  }
  return r;
}

}  // namespace wardrobe
