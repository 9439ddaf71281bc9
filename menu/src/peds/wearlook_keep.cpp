// Wear Their Look: keeping a worn look on. The once-a-second step that puts
// the look back when the game took it off (and pauses when the game keeps
// doing so), and the wardrobe's changes kept with the look.
#include <algorithm>

#include "core/clock.h"
#include "core/custody_natives.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/perf.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/wearlook.h"
#include "player/weatherfix.h"
#include "wardrobe/wardrobe.h"

namespace wearlook {
namespace {
bool hasTag(const std::vector<TaggedPiece>& list, uint64_t tag) {
  return std::any_of(list.begin(), list.end(), [&](const TaggedPiece& p) { return p.tag == tag; });
}
// The character of a ped that wears a look and isn't being built; -1 otherwise.
int wearing(const game::Entity& ped) {
  load();
  const int c = characterOf(ped);
  // While a build runs the answer is -1, so takeOff() and putOn() record nothing and
  // rebuildAfterChange() doesn't start a second build on top of the first.
  return c >= 0 && wornLook(c).on && !session().building ? c : -1;
}
void logChanged(int c, uint32_t item, const char* what) {
  util::log("wear look: %s: %08X %s %s's look (kept with it: %zu on, %zu off)", characterName(c), (unsigned)item, what,
            modelTitle(wornLook(c).model).c_str(), lookChanges(c).keptOn.size(), lookChanges(c).keptOff.size());
}
}  // namespace

// Judges by the tags that watchLanding() or buildWithClothes() chose to watch. A known head must
// be there, and so must more than half of the watched tags. With nothing to watch, or a ped that
// can't be read, the answer is yes, so tick() doesn't redress the character without evidence.
bool lookStillOn(int c, const game::Entity& ped) {
  const LookWatch& lw = lookWatch(c);
  if (!lw.applied) return false;
  if (lw.watched.empty()) return true;
  std::vector<TaggedPiece> tags;
  if (!readTags(ped, &tags)) return true;
  if (lw.lookHead && !hasTag(tags, lw.lookHead)) return false;
  size_t k = 0;
  for (uint64_t t : lw.watched) k += hasTag(tags, t) ? 1 : 0;
  // A strict majority: 3 of 5 present gives 6 > 5, still on, but 2 of 4 gives 4 > 4, which is
  // false and counts as off.
  return 2 * k > lw.watched.size();
}

void logCameOff(int c, const game::Entity& ped) {
  LookWatch& lw = lookWatch(c);
  const double now = util::now();
  if (now - lw.cameOffLoggedAt < 60.0) return;
  // Stamped before the ped is read, so a failed read uses up this character's minute too.
  lw.cameOffLoggedAt = now;
  std::vector<TaggedPiece> tags;
  if (!readTags(ped, &tags)) return;
  const std::map<uint64_t, uint32_t>& cats = session().categoryOfTag;
  std::string gone, place;
  std::vector<uint32_t> goneCats;
  int count = 0;
  for (uint64_t t : lw.watched) {
    if (hasTag(tags, t)) continue;
    ++count;
    const auto it = cats.find(t);
    // 0 stands for a tag with no category noted in this session's map. It is logged as "?" and
    // stays out of goneCats, so nothing is listed as having taken its place.
    const uint32_t category = it == cats.end() ? 0 : it->second;
    const std::string name = category ? metaped::categoryName(category) : std::string();
    gone += util::format(" %s:%08X%s", name.empty() ? "?" : name.c_str(), (unsigned)(uint32_t)t,
                         t == lw.lookHead ? "(head)" : "");
    if (category && std::find(goneCats.begin(), goneCats.end(), category) == goneCats.end()) goneCats.push_back(category);
  }
  for (const TaggedPiece& e : tags)
    if (std::find(goneCats.begin(), goneCats.end(), e.category) != goneCats.end())
      place += util::format(" %s:%08X", metaped::categoryName(e.category).c_str(), (unsigned)(uint32_t)e.tag);
  util::log("wear look: %s's look came off: %d of %zu watched pieces gone:%s; in their place:%s", characterName(c),
            count, lw.watched.size(), gone.c_str(), place.empty() ? " nothing" : place.c_str());
}

// Does its work at most once a second. The way back's guard runs on each of those steps, look or
// no look; after it come the checks that must all pass before the look is judged, and then the
// put-back itself, which is left to a job because build() waits.
void tick(double now) {
  load();
  Session& s = session();
  if (now < s.nextKeepCheck) return;
  s.nextKeepCheck = now + 1.0;
  const game::Entity p = game::playerPed();
  const int c = characterOf(p);
  if (p != s.lastPlayerPed) {
    s.lastPlayerPed = p;
    // A new player ped starts the four-second wait below, so a ped that was only just swapped in
    // isn't judged yet.
    s.playerPedChangedAt = now;
  }
  if (perf::enabled()) {
    const double t0 = util::now();
    guardTick(now);
    perf::addIfEnabled("wearlook: the way back", (util::now() - t0) * 1000.0);
  } else {
    guardTick(now);
  }
  if (c < 0 || !wornLook(c).on || !*keepItOnOption() || lookWatch(c).keepPaused || s.building) return;
  // build() and rebuildAfterChange() stamp lastBuildAt even when they fail, so a failed put-back
  // isn't tried again for three seconds.
  if (jobs::busy() || now - s.playerPedChangedAt < 4.0 || now - s.lastBuildAt < 3.0) return;
  if (game::screenFadedOut() || game::switchInProgress()) return;
  bool still = false;
  if (perf::enabled()) {
    const double t0 = util::now();
    still = lookStillOn(c, p);
    perf::addIfEnabled("wearlook: is the look on", (util::now() - t0) * 1000.0);
  } else {
    still = lookStillOn(c, p);
  }
  if (still) {
    // Still on after the mission ended: no redress at its end to look out for.
    if (lookWatch(c).seenInMission && weatherfix::missionRunning() != 1) lookWatch(c).seenInMission = false;
    return;
  }
  // Handed to build() as putBack. When true, a failure is only logged and the outfit is compared
  // with the last one seen; when false, there is no such comparison and a failure is shown to the
  // user.
  const bool applied = lookWatch(c).applied;
  if (applied) logCameOff(c, p);
  int n = s.putBacks;
  // The window is fixed, not sliding: it starts at a put-back and the count begins again at the
  // first one more than 60 seconds later. Both characters share the one count.
  if (now - s.putBackWindowStart > 60.0) {
    s.putBackWindowStart = now;
    n = 0;
  }
  s.putBacks = n + 1;
  // The fifth put-back in a window has n = 4, and 5 > 5 is false, so it goes ahead. The sixth has
  // n = 5 and pauses instead, and the log then says 5 times.
  if (n + 1 > 5) {
    // The pause lasts past the window: tick() returns early on it until wearAgain() or wear()
    // clears it.
    lookWatch(c).keepPaused = true;
    util::log("wear look: the game put %s's own look back %d times in a minute: paused", characterName(c), n);
    util::notify(
        "Wear Their Look paused: the game keeps dressing %s itself (a mission outfit?). Wear Again in Model Changer > "
        "Wear Their Look",
        i18n::tr(characterName(c)).c_str());
    return;
  }
  jobs::enqueue(i18n::tr("Putting the look back").c_str(), [c, p, applied] {
    // The job runs some time after it was queued, and the player may be another ped by then; the
    // look must not go on that one.
    if (game::playerPed() == p) build(c, p, applied);
  });
}

// A piece the user had added is just forgotten. Any other piece belongs to the look itself, so it
// goes on the keptOff list to be taken off again after each build.
void takeOff(const game::Entity& ped, uint32_t item) {
  const int c = wearing(ped);
  if (c < 0 || item == 0) return;
  LookChanges& ch = lookChanges(c);
  const size_t before = ch.keptOn.size();
  // A kept piece can be named by its item or by the low 32 bits of its key, so both are tried.
  ch.keptOn.erase(std::remove_if(ch.keptOn.begin(), ch.keptOn.end(),
                                 [&](const metaped::Worn& p) { return p.item == item || (uint32_t)p.key == item; }),
                  ch.keptOn.end());
  // An unchanged size means nothing was erased above, so the item wasn't one of the user's
  // additions. The second test keeps the list free of duplicates.
  if (ch.keptOn.size() == before && std::find(ch.keptOff.begin(), ch.keptOff.end(), item) == ch.keptOff.end())
    ch.keptOff.push_back(item);
  save();
  logChanged(c, item, "taken off");
}

// Call this once the piece is on the ped: pruneKeptOn() reads the ped right after the piece is
// added and would drop it again if it weren't being worn.
void putOn(const game::Entity& ped, const metaped::Worn& piece) {
  const int c = wearing(ped);
  if (c < 0 || piece.item == 0) return;
  LookChanges& ch = lookChanges(c);
  const uint32_t keyed = (uint32_t)piece.key;
  // Putting a piece on cancels an earlier taking off, under either of its numbers. A key whose low
  // half is zero is not used for matching.
  ch.keptOff.erase(std::remove_if(ch.keptOff.begin(), ch.keptOff.end(),
                                  [&](uint32_t i) { return i == piece.item || (keyed && i == keyed); }),
                   ch.keptOff.end());
  // The old entry goes first, so an item is listed once and the newest piece stands last.
  ch.keptOn.erase(std::remove_if(ch.keptOn.begin(), ch.keptOn.end(),
                                 [&](const metaped::Worn& p) { return p.item == piece.item; }),
                  ch.keptOn.end());
  ch.keptOn.push_back(piece);
  pruneKeptOn(c, ped);
  save();
  logChanged(c, piece.item, "put on over");
}

// Forgets kept pieces that the ped no longer wears, such as one that a newer piece pushed out.
// readItems() also fails when it finds no items, so an empty reading leaves the list as it is
// instead of wiping it.
void pruneKeptOn(int c, const game::Entity& ped) {
  std::vector<metaped::Worn> worn;
  if (!readItems(ped, &worn)) return;
  LookChanges& ch = lookChanges(c);
  ch.keptOn.erase(std::remove_if(ch.keptOn.begin(), ch.keptOn.end(),
                                 [&](const metaped::Worn& k) {
                                   return std::none_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) {
                                     return w.item == k.item || w.item == (uint32_t)k.key;
                                   });
                                 }),
                  ch.keptOn.end());
}

// Returns true when there is no look to rebuild, and false when the clothes had to be dropped. The
// building flag is up all the while, which keeps tick() from judging a half-built look.
bool rebuildAfterChange(const game::Entity& ped) {
  const int c = wearing(ped);
  if (c < 0) return true;
  Session& s = session();
  s.building = true;
  std::string reason;
  const bool ok = buildWithClothes(c, ped, &reason);
  if (!ok) {
    util::log("wear look: %s: the look wouldn't build with that change (%s): the look as the game makes it, clothes "
              "dropped",
              characterName(c), reason.c_str());
    // Must come before the two calls below: it takes the clothes out of keptOn, so that layering
    // doesn't put back the very pieces the build failed on.
    dropClothesFromChanges(c);
    looks::putOn(ped, wornLook(c).model, wornLook(c).look);
    wardrobe::layerOverLook(ped, lookChanges(c).keptOn, {});
    save();
    util::notify(
        "Wear Their Look: these clothes can't be built into this look. The look is back as it was (accessories and "
        "hair are kept)");
  }
  s.lastBuildAt = util::now();
  s.building = false;
  return ok;
}

// Collects the character's own items while no look is worn. With a look on, the borrowed pieces
// would get into the list, hence the early return.
void noteOwnPieces(const game::Entity& ped) {
  load();
  const int c = characterOf(ped);
  if (c < 0 || wornLook(c).on) return;
  std::vector<metaped::Worn> worn;
  if (!readItems(ped, &worn)) return;
  std::vector<uint32_t>& own = wayBack(c).ownItems;
  bool added = false;
  for (const metaped::Worn& w : worn) {
    if (!metaped::isWearableCategory(w.category) && !metaped::isHairCategory(w.category)) continue;
    if (std::find(own.begin(), own.end(), w.item) != own.end()) continue;
    own.push_back(w.item);
    added = true;
  }
  // New items are added at the end, so cutting from the front drops those first seen longest ago.
  // Seeing an item again doesn't move it.
  if (own.size() > kMostItems) own.erase(own.begin(), own.end() - (long)kMostItems);
  if (added) save();
}

}  // namespace wearlook
