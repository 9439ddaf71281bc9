// The way back from a worn look: the look's pieces and the character's own
// body layers learned from hidden peds, the look's pieces found and taken off,
// a ped dressed against a target list, and the whole way back with its builds,
// dressings, watch and head-and-body check.
#include <algorithm>

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/create.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/made.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "peds/wearlook_wayback.h"
#include "wardrobe/outfits.h"
#include "wardrobe/storywardrobe.h"

namespace wearlook {
namespace {
// One set for both leads, cleared as each way back starts. g_piecesChanged tells its last steps
// that single pieces were moved, g_bodyLeftLogged holds one message to once per run, and
// g_rebuildFailed can still be asked for after the run.
bool g_rebuildFailed = false, g_piecesChanged = false, g_bodyLeftLogged = false;

using Pieces = std::vector<metaped::Worn>;
using Items = std::vector<uint32_t>;

bool has(const Items& list, uint32_t item) { return std::find(list.begin(), list.end(), item) != list.end(); }
uint32_t idOf(int c) { return c == kJason ? kJasonId : kLuciaId; }
std::string text(const Pieces& pieces) { return describePieces(pieces); }
Pieces withoutSettled(Pieces pieces, const Items& settled) {
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [&](const metaped::Worn& p) { return has(settled, p.item); }),
               pieces.end());
  return pieces;
}
Pieces readOn(const game::Entity& ped) {
  Pieces on;
  readItems(ped, &on);
  return on;
}
std::string diffText(const Diff& d) { return "left: " + text(d.off) + "; missing: " + text(d.backOn); }

// One fix of a dressing without its waits: take the look's pieces off, or
// dress against the target. Whether they are clean.
bool fixPieces(int c, const game::Entity& ped, const Pieces& target, bool guard, Diff* diff) {
  // dressAgainst answers for clothing alone, so a different head or body has to be tested here as
  // well.
  if (!target.empty()) return dressAgainst(c, target, ped, diff) && !diff->headBodyDiffers;
  Pieces left;
  // The wardrobe is read afresh for this first search. The searches in the loop may use the copy
  // cached for up to 5 seconds.
  int n = findLookPieces(c, ped, &left, true, guard);
  // takeOffPieces returns false when a body layer is among the pieces, which ends the loop, since
  // taking single items off can't clear it. The loop also ends when n is -1, the case where
  // nothing could be read.
  for (int i = 0; i < 3 && n > 0 && takeOffPieces(c, ped, left); ++i) {
    hookapi::scriptWait(400);
    n = findLookPieces(c, ped, &left, false, guard);
  }
  *diff = Diff{};
  // Without a target, any piece left over is reported as a head or body difference, because that
  // is what makes wayBack try another dressing or build. An unreadable ped (-1) is neither clean
  // nor marked this way.
  diff->headBodyDiffers = n > 0;
  diff->off = left;
  return n == 0;
}
}  // namespace

bool wayBackRebuildFailed() { return g_rebuildFailed; }

void resetWayBack() { g_rebuildFailed = g_piecesChanged = g_bodyLeftLogged = false; }

// A negative look reads the model as it is made, with no look put on. It waits in several places,
// so it must run where scriptWait is allowed. The list stays empty on every failure.
bool readOnHiddenPed(uint64_t model, int look, std::vector<metaped::Worn>* out) {
  out->clear();
  const game::Entity player = game::playerPed();
  game::Vector3 at = game::entityCoords(player);
  // Made 25 units below the player, then hidden, without collision and frozen, so that it neither
  // shows nor falls while it is read.
  at.z -= 25.0f;
  const float heading = game::entityHeading(player);
  game::loadModel(model, 6000);
  game::Entity ped;
  const bool made = game::createPedUnannounced(model, at, heading, &ped);
  // Released before the result is tested, so the failure path doesn't keep the model loaded.
  game::releaseModel(model);
  if (!made || !game::entityExists(ped)) {
    util::log("way back: no hidden ped of 0x%016llX could be made", (unsigned long long)model);
    return false;
  }
  made::note(made::kHelper, ped);
  game::invokeNative(game::kSetMissionEntity, ped, 1, 1);
  game::invokeNative(game::kSetEntityVisible, ped, 0);
  game::invokeNative(game::kSetEntityCollision, ped, 0, 0, 0);
  game::invokeNative(game::kSetInvincible, ped, 1);
  game::setEntityCoords(ped, at);
  game::invokeNative(game::kFreezeEntity, ped, 1);
  Pieces read;
  // A new ped may have no readable items yet, so this tries for up to 40 x 50 ms = 2 seconds.
  for (int i = 0; i < 40 && !readItems(ped, &read); ++i) hookapi::scriptWait(50);
  bool ok = !read.empty();
  if (ok && look >= 0) {
    const Items before = uniqueItems(read, false);
    std::string reason;
    ok = looks::putOnOwn(ped, look, &reason) == looks::kDone;
    game::invokeNative(game::kSetEntityVisible, ped, 0);
    if (ok) {
      const double start = util::now();
      // The look shows up a little after it is put on, so this waits for the list to change. A
      // look equal to what the ped already had never changes it, and the 0.75 second limit ends
      // the wait without counting it as a failure.
      while (uniqueItems(read, false) == before && util::now() - start < 0.75) {
        hookapi::scriptWait(0);
        readItems(ped, &read);
      }
      // The first change may be just part of the look, so the list is read once more after a
      // pause.
      hookapi::scriptWait(100);
      readItems(ped, &read);
    } else {
      util::log("way back: look %d of 0x%016llX didn't go on the hidden ped: %s", look, (unsigned long long)model,
                reason.c_str());
    }
  }
  if (ok) *out = read;
  for (int i = 0; i < 40 && game::entityExists(ped) && !(game::invokeNative(game::kReadyToRender, ped) & 1); ++i)
    hookapi::scriptWait(50);
  hookapi::scriptWait(100);
  // The ped stays noted as a helper through all the waits above and is forgotten just before it is
  // deleted.
  made::forget(ped);
  game::deleteEntity(ped);
  util::log("way back: the hidden ped of 0x%016llX (look %d) read and deleted", (unsigned long long)model, look);
  return ok && !out->empty();
}

// Learns two lists by making hidden peds: all items of the look, and the body layers of the
// character's own model. Each is kept once read. After a failure the same reading is tried again
// after 600 seconds at the earliest, so repeated calls don't keep making peds.
void learnLookPieces(int c, const game::Entity& ped) {
  load();
  WayBackState& s = wayBack(c);
  const WornLook& w = wornLook(c);
  const double now = util::now();
  if (w.model && (s.donorItems.empty() || s.donorModel != w.model || s.donorLook != w.look)) {
    // Joins model and look into one number, so that choosing another look skips the 600 second
    // wait. With look + 1, look -1 gives the bare model and look 0 something else.
    const uint64_t key = w.model ^ ((uint64_t)(int64_t)(w.look + 1) * 0x9E3779B97F4A7C15ull);
    if (key != s.donorReadKey || now - s.donorReadAt > 600) {
      s.donorReadKey = key;
      s.donorReadAt = now;
      Pieces read;
      if (readOnHiddenPed(w.model, w.look, &read)) {
        s.donorItems = uniqueItems(read, false);
        s.donorModel = w.model;
        s.donorLook = w.look;
        s.lastWornHash = 0;
        util::log("way back: %s's look %d is %zu pieces: %s", modelTitle(w.model).c_str(), (int)w.look, read.size(),
                  text(read).c_str());
        save();
      }
    }
  }
  if (s.baseItems.empty() && now - s.baseReadAt > 600 && game::entityExists(ped)) {
    s.baseReadAt = now;
    Pieces read;
    if (readOnHiddenPed(game::entityModel(ped), -1, &read)) {
      // Only body layers are kept: clothing on a freshly made ped says nothing about what belongs
      // to the character's body.
      s.baseItems = uniqueItems(read, true);
      s.lastWornHash = 0;
      util::log("way back: %s's model has %zu body pieces of its own", characterName(c), s.baseItems.size());
      save();
    }
  }
}

// The list is cached for 5 seconds unless force is set. A clock that has gone backwards also
// causes a new reading, as the cache would otherwise look fresh for too long. wardrobeRead
// remembers whether the reading worked, since an empty list alone can't tell.
std::vector<uint32_t> wardrobeItems(int c, bool force) {
  WayBackState& s = wayBack(c);
  const double now = util::now();
  if (force || now - s.wardrobeReadAt > 5.0 || now < s.wardrobeReadAt) {
    bool read = false;
    s.wardrobeItems = wardrobe::wornStoryItems(&read);
    s.wardrobeRead = read;
    s.wardrobeReadAt = now;
  }
  return s.wardrobeItems;
}

// Returns the number of the look's pieces still on, 0 for none, and -1 when the look's list is
// empty or the ped can't be read. Callers must keep -1 apart from 0. With look items A, B and C,
// where B is in the base list and C in the wardrobe, only A is found.
int findLookPieces(int c, const game::Entity& ped, std::vector<metaped::Worn>* out, bool refreshWardrobe,
                   bool strict) {
  load();
  out->clear();
  const WayBackState& s = wayBack(c);
  if (s.donorItems.empty()) return -1;
  Pieces worn;
  if (!readItems(ped, &worn)) return -1;
  const Items before = uniqueItems(s.beforeLook, false);
  for (const metaped::Worn& p : worn) {
    if (!has(s.donorItems, p.item) || has(s.baseItems, p.item) || has(s.ownItems, p.item) || has(before, p.item))
      continue;
    // The guard's stricter search passes over settled items and anything that is neither clothing
    // nor a body layer, so it doesn't act on tattoos or makeup.
    if (strict && ((!metaped::isWearableCategory(p.category) && !metaped::isBodyLayerCategory(p.category)) ||
                   has(s.settledItems, p.item)))
      continue;
    out->push_back(p);
  }
  // The wardrobe is asked last and only when candidates remain, so a clean ped costs no wardrobe
  // reading.
  if (!out->empty()) {
    const Items own = wardrobeItems(c, refreshWardrobe);
    out->erase(std::remove_if(out->begin(), out->end(), [&](const metaped::Worn& p) { return has(own, p.item); }),
               out->end());
  }
  return (int)out->size();
}

// The result tells whether the list was free of body layers, not whether each piece came off. Body
// layers are skipped here and left to a new build. A piece that refuses is logged, and the caller
// finds it again at its next search.
bool takeOffPieces(int c, const game::Entity& ped, const std::vector<metaped::Worn>& pieces) {
  bool noBodyLayer = true;
  for (const metaped::Worn& p : pieces) {
    if (metaped::isBodyLayerCategory(p.category)) {
      noBodyLayer = false;
      continue;
    }
    std::string reason;
    if (metaped::removeItem(ped, p.item, &reason))
      g_piecesChanged = true;
    else
      util::log("way back: %s: %s:%08X wouldn't come off: %s", characterName(c), metaped::categoryName(p.category).c_str(),
                (unsigned)p.item, reason.c_str());
  }
  return noBodyLayer;
}

// Sorts each difference by how it can be mended: clothing goes into off and backOn, missing body
// layers into bodyBackOn, and the rest only sets a flag. If the ped wears hat 1 and the target has
// hat 2, hat 1 goes into off and hat 2 into backOn. False means the ped couldn't be read, and the
// diff is then empty.
bool compareWithTarget(const std::vector<metaped::Worn>& target, const game::Entity& ped, Diff* diff,
                       const WayBackState* state) {
  *diff = Diff{};
  Pieces worn;
  if (!readItems(ped, &worn)) return false;
  const Items targetItems = uniqueItems(target, false), wornItems = uniqueItems(worn, false);
  Items seen;
  // First direction: items on the ped that the target lacks. An extra body layer counts as a wrong
  // body if it came with the look and isn't in the base list. Otherwise, or with no state given,
  // it is merely noted as bodyLeft, which doesn't stop the result from being clean.
  for (const metaped::Worn& p : worn) {
    if (has(targetItems, p.item) || has(seen, p.item)) continue;
    seen.push_back(p.item);
    if (metaped::isBodyBaseCategory(p.category))
      diff->headBodyDiffers = true;
    else if (metaped::isBodyLayerCategory(p.category))
      (state && has(state->donorItems, p.item) && !has(state->baseItems, p.item) ? diff->headBodyDiffers
                                                                                  : diff->bodyLeft) = true;
    else if (metaped::isWearableCategory(p.category))
      diff->off.push_back(p);
    else
      diff->otherDiffers = true;
  }
  seen.clear();
  // Second direction: items in the target that the ped lacks. The seen list was emptied first
  // because it now collects a different set.
  for (const metaped::Worn& p : target) {
    if (has(wornItems, p.item) || has(seen, p.item)) continue;
    seen.push_back(p.item);
    if (metaped::isBodyBaseCategory(p.category))
      diff->headBodyDiffers = true;
    else if (metaped::isBodyLayerCategory(p.category))
      diff->bodyBackOn.push_back(p);
    else if (metaped::isWearableCategory(p.category))
      diff->backOn.push_back(p);
    else
      diff->otherDiffers = true;
  }
  return true;
}

// Compares and corrects in up to three passes, because the game can undo a change after it is
// made. True means the clothing matches. A wrong head or body is left in diff for the caller to
// test.
bool dressAgainst(int c, const std::vector<metaped::Worn>& target, const game::Entity& ped, Diff* diff) {
  const char* name = characterName(c);
  Items failed, lastOff;
  bool keptOutfit = false;
  const auto dropFailed = [&](Pieces& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const metaped::Worn& p) { return has(failed, p.item); }),
               list.end());
  };
  for (int pass = 1; pass <= 3; ++pass) {
    if (!compareWithTarget(target, ped, diff, &wayBack(c))) return false;
    // A piece that failed once isn't tried again, so it can't use up the remaining passes. The
    // comparison after the loop doesn't leave it out, so missing clothing still makes the result
    // false.
    dropFailed(diff->backOn);
    dropFailed(diff->bodyBackOn);
    if (diff->off.empty() && diff->backOn.empty() && diff->bodyBackOn.empty()) break;
    const bool body = !diff->bodyBackOn.empty();
    util::log("way back: %s against what they wore (pass %d): off %s; back on %s%s%s", name, pass,
              text(diff->off).c_str(), text(diff->backOn).c_str(), body ? "; body parts back on " : "",
              body ? text(diff->bodyBackOn).c_str() : "");
    Items off;
    bool cameBack = false;
    for (const metaped::Worn& p : diff->off) {
      metaped::removeItem(ped, p.item);
      off.push_back(p.item);
      cameBack = cameBack || has(lastOff, p.item);
    }
    if (!off.empty()) {
      g_piecesChanged = true;
      // A piece taken off in pass 1 and found again in pass 2 comes from the outfit the game
      // keeps. That outfit is rewritten after the second removal, when the ped no longer wears the
      // piece, and at most once per call.
      if (cameBack && !keptOutfit) {
        keptOutfit = true;
        std::string why;
        const bool kept = wardrobe::keepLookAsGameOutfit(ped, idOf(c), &why);
        util::log("way back: %s: the game put %s back after it came off (the outfit it keeps for them): %s", name,
                  text(diff->off).c_str(),
                  kept ? "kept outfit written without them" : ("kept outfit not written: " + why).c_str());
      }
    }
    lastOff = off;
    Pieces missing = diff->backOn;
    missing.insert(missing.end(), diff->bodyBackOn.begin(), diff->bodyBackOn.end());
    for (const metaped::Worn& p : missing) {
      const std::string category = metaped::categoryName(p.category);
      metaped::Piece piece{p.key, p.keyExtra, p.variant};
      // Pieces stored without a key get one looked up for this ped. If there is none, the piece is
      // given up.
      if (p.keySlot < 0 && !metaped::itemKey(ped, p.item, &piece, nullptr, 0)) {
        failed.push_back(p.item);
        util::log("way back: %s:%08X has no key for this body: it can't go back on by itself", category.c_str(),
                  (unsigned)p.item);
        continue;
      }
      // Waits up to 40 x 50 ms = 2 seconds for the piece to load and repeats the request every
      // tenth try, which is every half second. The piece is applied even if the time runs out, and
      // a refusal is then handled below.
      for (int i = 0; i < 40 && metaped::isPieceLoaded(piece) == 0; ++i) {
        if (i % 10 == 0) metaped::requestPiece(piece);
        hookapi::scriptWait(50);
      }
      if (metaped::applyPiece(ped, piece)) {
        g_piecesChanged = true;
      } else {
        failed.push_back(p.item);
        util::log("way back: %s:%08X didn't go back on", category.c_str(), (unsigned)p.item);
      }
    }
    // Gives the game time to show the changes before the next pass reads the ped, or finished
    // pieces would be counted as missing.
    hookapi::scriptWait(300);
  }
  if (!compareWithTarget(target, ped, diff, &wayBack(c))) return false;
  // Body layers that neither the build nor the passes brought back are moved to bodyLeft. Left in
  // the list, they would keep every later comparison unsettled with nothing able to mend them.
  if (!diff->bodyBackOn.empty()) {
    if (!g_bodyLeftLogged)
      util::log("way back: %s: %s didn't go back on and no build brings them (not in their story record): left as built",
                name, text(diff->bodyBackOn).c_str());
    g_bodyLeftLogged = true;
    diff->bodyBackOn.clear();
    diff->bodyLeft = true;
  }
  return diff->off.empty() && diff->backOn.empty();
}

// The ped's items and components are read first, because the later steps need something to compare
// with. If either can't be read, no rebuild is started.
void rebuildAsWhole(int c, const game::Entity& ped, const std::vector<metaped::Worn>& target) {
  const char* name = characterName(c);
  Pieces before;
  std::vector<metaped::Component> components;
  if (!readItems(ped, &before) || !metaped::readComponents(ped, &components)) return;
  std::string reason;
  if (!metaped::rebuild(ped, &reason)) {
    util::log("way back: %s not built again as a whole: %s", name, reason.c_str());
    return;
  }
  const double start = util::now();
  // Waits until four readings in a row, 150 ms apart, show no change. Readings in the first 0.3
  // seconds don't count, as the rebuild may not have begun to show. That takes about 0.75 seconds
  // at the soonest, and 4 seconds is the limit.
  for (int quiet = 0; quiet < 4 && util::now() - start < 4.0;) {
    hookapi::scriptWait(150);
    std::vector<metaped::Component> now;
    metaped::readComponents(ped, &now);
    quiet = metaped::componentsDiffer(now, components) || util::now() - start < 0.3 ? 0 : quiet + 1;
    components = now;
  }
  Pieces after;
  if (!readItems(ped, &after)) return;
  const Items kept = uniqueItems(after, false);
  Pieces dropped;
  for (const metaped::Worn& p : before)
    if (!has(kept, p.item)) dropped.push_back(p);
  util::log("way back: %s built again as a whole after pieces changed one by one: %zu pieces before, %zu after%s%s",
            name, before.size(), after.size(), dropped.empty() ? "" : "; dropped ",
            dropped.empty() ? "" : text(dropped).c_str());
  // The rebuild itself can lose pieces, and these are put back when there is a target to dress
  // against. A separate Diff is used so the caller's verdict isn't overwritten.
  if (!dropped.empty() && !target.empty()) {
    Diff fresh;
    dressAgainst(c, target, ped, &fresh);
  }
}

// Runs for seconds and waits often. ped is updated for the caller, as it is fetched again after
// builds and dressings. True means the character is clean, or that the player went over to someone
// else during the watch. rebuildFirst builds from the story record before the first dressing, and
// watchSeconds of 0 skips the watch.
bool wayBack(int c, game::Entity& ped, bool rebuildFirst, double watchSeconds, const std::string& reason,
             bool useCleanLook) {
  load();
  WayBackState& s = wayBack(c);
  const char* name = characterName(c);
  const uint32_t id = idOf(c);
  // 1. Start.
  wardrobe::holdStoryOutfitSave(false);
  g_rebuildFailed = g_bodyLeftLogged = g_piecesChanged = false;
  // Comes before the pieces are judged, since findLookPieces can't tell anything without the
  // look's list.
  learnLookPieces(c, ped);
  // 2-3. What is on them, and the target.
  const Pieces on = readOn(ped);
  util::log("way back: %s (%s): on them now: %s", name, reason.c_str(), text(on).c_str());
  Pieces target;
  const char* targetName = "";
  // Until a restore has worked, the aim is what was worn before the look. After that it is the
  // last clean sighting, and only when a build comes first. Otherwise the target stays empty, and
  // success means that none of the look's pieces is found.
  if (useCleanLook && !s.beforeLook.empty() && !s.restored) {
    target = s.beforeLook;
    targetName = "before the look";
  } else if (useCleanLook && rebuildFirst) {
    target = s.lastSeenClean;
    targetName = "as last seen without the look";
  }
  target = withoutSettled(target, s.settledItems);
  if (!target.empty()) util::log("way back: %s %s: %s", name, targetName, text(target).c_str());
  // 4. No hidden ped's reading: the look's pieces worked out from what's on them.
  const bool workedOut = s.donorItems.empty();
  // A stand-by for this run: whatever is on the ped but not in the target is taken as the look's.
  // With no target, whatever is in neither the wardrobe nor the base list is taken. Step 11 throws
  // the list away again.
  if (workedOut) {
    const Items targetItems = uniqueItems(target, false);
    const Items own = target.empty() ? wardrobeItems(c, true) : Items{};
    for (const metaped::Worn& p : on) {
      const bool look = !target.empty() ? !has(targetItems, p.item) : !has(own, p.item) && !has(s.baseItems, p.item);
      if (look && !has(s.donorItems, p.item)) s.donorItems.push_back(p.item);
    }
    util::log("way back: the look's pieces worked out from what's on them (no hidden ped): %s", text(on).c_str());
  }
  // 5-6. Builds and dressings.
  const bool guard = reason == "the guard";
  // The guard gets one build with 2 dressings, other callers up to 2 x 3 = 6 dressings. The guard
  // is recognised by its reason text, so the caller's wording must match exactly.
  const int builds = guard ? 1 : 2, dressings = guard ? 2 : 3;
  bool clean = false, watch = true;
  Diff diff;
  for (int build = 1; build <= builds && !clean; ++build) {
    wardrobe::clearStoryOutfitOverride();
    // Without rebuildFirst, the first round just dresses the ped again, and the second round
    // always builds.
    const bool rebuilds = build > 1 || rebuildFirst;
    if (rebuilds) {
      const bool rebuilt = game::rebuildStoryCharacter(id);
      util::log("way back: %s built afresh from their story record: %s", name, rebuilt ? "ok" : "FAILED");
      if (!rebuilt) {
        // With no new build there is nothing to dress or watch, so the run goes on to its end as
        // not clean. wayBackRebuildFailed lets a caller tell this failure from the others.
        g_rebuildFailed = true;
        watch = false;
        break;
      }
    }
    for (int dressing = 1; dressing <= dressings; ++dressing) {
      hookapi::scriptWait(dressing == 1 ? 150 : 300);
      wardrobe::clearStoryOutfitOverride();
      const bool dressed = wardrobe::redressFromWardrobe(false);
      hookapi::scriptWait(250);
      // Fetched again because the build and dressing above may have given the player another ped.
      ped = game::playerPed();
      clean = fixPieces(c, ped, target, guard, &diff);
      const std::string verdict = clean ? (diff.otherDiffers ? "clean but for tattoos, makeup or skin detail"
                                           : diff.bodyLeft  ? "clean but for body parts the build gives them"
                                                            : "clean")
                                        : (diff.headBodyDiffers ? "the head or body differs" : diffText(diff));
      util::log("way back: %s, build %d, dressing %d (wardrobe %s): %s", name, build, dressing,
                dressed ? "dressed" : "not dressed", verdict.c_str());
      // Clothing is right but tattoos, makeup or skin detail differ, so another dressing is tried.
      // On the last one this is accepted as clean.
      if (clean && diff.otherDiffers && dressing < dressings) continue;
      // Another dressing is worth trying for a wrong head or body only, since fixPieces has
      // already made several attempts at the clothing.
      if (clean || !diff.headBodyDiffers) break;
    }
    // The first round had neither a build nor a target. From here on, a second build and the watch
    // aim for the last clean sighting, if there is one.
    if (useCleanLook && !rebuilds && target.empty()) target = withoutSettled(s.lastSeenClean, s.settledItems);
    // Clothing that is still wrong after a real build won't be helped by another. After a round
    // without a build, the loop goes on to one.
    if (clean || (!diff.headBodyDiffers && rebuilds)) break;
  }
  // 7. Watch.
  bool result = false, left = false;
  if (clean && watch) {
    const double start = util::now();
    // The game can put pieces back shortly after a dressing, so the ped is checked every half
    // second. A watch of 1.5 seconds gives about three checks.
    while (util::now() - start < watchSeconds) {
      hookapi::scriptWait(500);
      ped = game::playerPed();
      // The player now has another ped. left skips the remaining steps, which would otherwise
      // store that ped's clothes as this character's clean look.
      if (characterOf(ped) != c) {
        result = left = true;
        break;
      }
      Pieces found;
      Diff now;
      // A ped that can't be read counts as unchanged, so a short reading failure doesn't set off
      // repairs.
      const bool still = target.empty() ? findLookPieces(c, ped, &found, false, guard) <= 0
                                        : !compareWithTarget(target, ped, &now, &s) ||
                                              (!now.headBodyDiffers && now.off.empty() && now.backOn.empty());
      if (still) continue;
      util::log("way back: the game changed %s again after %.1f s: %s", name, util::now() - start,
                target.empty() ? text(found).c_str()
                               : ("off " + text(now.off) + "; back on " + text(now.backOn) +
                                  (now.headBodyDiffers ? "; head or body" : ""))
                                     .c_str());
      // Repairs go from light to heavy: the pieces alone, then up to two wardrobe dressings, then
      // one full build. The two heavier steps are used only while the head or body differs.
      bool fixed = fixPieces(c, ped, target, guard, &diff);
      for (int i = 0; i < 2 && !fixed && diff.headBodyDiffers; ++i) {
        wardrobe::clearStoryOutfitOverride();
        wardrobe::redressFromWardrobe(false);
        hookapi::scriptWait(300);
        ped = game::playerPed();
        fixed = fixPieces(c, ped, target, guard, &diff);
      }
      if (!fixed && diff.headBodyDiffers) {
        wardrobe::clearStoryOutfitOverride();
        game::rebuildStoryCharacter(id);
        wardrobe::redressFromWardrobe(false);
        hookapi::scriptWait(300);
        ped = game::playerPed();
        fixed = fixPieces(c, ped, target, guard, &diff);
      }
      if (!fixed) {
        // The character was clean before the watch, so this must be taken back, or the changed
        // clothes would be saved as the clean look.
        clean = false;
        break;
      }
    }
  }
  if (!left) {
    // 8. Pieces changed one by one: the game builds the look again as a whole.
    if (g_piecesChanged && !diff.headBodyDiffers && characterOf(game::playerPed()) == c)
      rebuildAsWhole(c, ped, target);
    // 9. A head or body lost on the way.
    if (clean && failsafe::checkHeadBody(ped, c) == 0) {
      util::log("way back: %s has no head or body after the way back: the failsafe repairs them", name);
      failsafe::repairHeadBody(c, ped);
      ped = game::playerPed();
      // Judged again after the repair, and only a result of 0 counts as missing. A failed repair
      // therefore ends as not clean and isn't saved.
      clean = failsafe::checkHeadBody(ped, c) != 0;
    }
    // 10. What they wear now.
    const Pieces now = readOn(ped);
    if (clean) {
      // Stored on a clean result only, because a later way back dresses the character towards this
      // list.
      s.lastSeenClean = withoutSettled(now, s.settledItems);
      s.lastSeenSavePending = false;
      save();
      util::log("way back: %s is back exactly as %s: they wear %s", name,
                target.empty() ? "they are without the look's pieces" : "they were", text(now).c_str());
      wardrobe::keepLookAsGameOutfit(ped, id, nullptr);
      result = true;
    } else {
      util::log("way back: %s isn't back as they were: %s; they wear %s", name,
                diff.headBodyDiffers ? "the head or body differs" : diffText(diff).c_str(), text(now).c_str());
    }
  }
  // 11. End.
  if (workedOut) {
    // The worked-out list is a guess from one moment. Emptying it lets learnLookPieces try a
    // proper reading again and keeps the guess from steering later searches.
    s.donorItems.clear();
    s.donorModel = 0;
    s.donorLook = -1;
  }
  // Pairs with the call that passed false at the start. There is no return between the two, and
  // one added there would have to make this call first.
  wardrobe::holdStoryOutfitSave(true);
  return result;
}

}  // namespace wearlook
