// Wear Their Look: wearing a look (Match Body, the notices) and building it
// on the character's ped: the game picks kept over it, watching the look
// land, the user's changes laid back over it, and the whole look built again
// with clothes. Worker jobs (they wait).
#include <algorithm>

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/custody.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/wearlook.h"
#include "player/weatherfix.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"

namespace wearlook {
namespace {
bool isHead(uint32_t category) { return category == 0x378AD10C || category == 0xC43CD230 || category == 0x61326BC9; }
template <typename T>
bool has(const std::vector<T>& list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
bool hasTag(const std::vector<TaggedPiece>& list, uint64_t tag) {
  return std::any_of(list.begin(), list.end(), [&](const TaggedPiece& p) { return p.tag == tag; });
}
bool hasItem(const std::vector<metaped::Worn>& list, uint32_t item) {
  return std::any_of(list.begin(), list.end(), [&](const metaped::Worn& p) { return p.item == item; });
}
// Lets metaped::componentsDiffer(), which works on components, compare two tag readings.
std::vector<metaped::Component> asComponents(const std::vector<TaggedPiece>& tags) {
  std::vector<metaped::Component> out;
  out.reserve(tags.size());
  for (const TaggedPiece& t : tags) out.push_back({t.category, t.tag});
  return out;
}
void noteCategory(uint64_t tag, uint32_t category) {
  std::map<uint64_t, uint32_t>& m = session().categoryOfTag;
  // The whole map is emptied once it has grown past the limit. The cost is small: logCameOff()
  // shows "?" for a tag whose category was lost.
  if (m.size() > kMostTags) m.clear();
  m[tag] = category;
}
std::string trName(int c) { return i18n::tr(characterName(c)); }
// The look as the game makes it, the kept-on pieces over it.
void lookAsTheGameMakesIt(int c, const game::Entity& ped) {
  looks::putOn(ped, wornLook(c).model, wornLook(c).look);
  // The empty last list means nothing is taken off the look, whatever keptOff holds.
  wardrobe::layerOverLook(ped, lookChanges(c).keptOn, {});
}
const char* kClothesDropped =
    "Wear Their Look: these clothes can't be built into this look. The look is back as it was (accessories and hair "
    "are kept)";
}  // namespace

// Leaves the accessories and hair in keptOn, and pieces of category 0, which can't be told to be
// clothing. keptOff is emptied whole because it holds bare item numbers with no category to sort
// them by.
void dropClothesFromChanges(int c) {
  LookChanges& ch = lookChanges(c);
  ch.keptOn.erase(std::remove_if(ch.keptOn.begin(), ch.keptOn.end(),
                                 [](const metaped::Worn& p) {
                                   return p.category != 0 && metaped::isClothingCategory(p.category);
                                 }),
                  ch.keptOn.end());
  ch.keptOff.clear();
}

// Waits until four readings in a row show no change, 150 ms apart, so at least 600 ms. With 20
// tries it gives up after about three seconds. False can mean a timeout, a ped that is gone or a
// failed read.
bool waitSettled(const game::Entity& ped, int tries) {
  std::vector<metaped::Component> previous, next;
  if (!metaped::readComponents(ped, &previous)) return false;
  int quiet = 0;
  for (int i = 0; i < tries; ++i) {
    hookapi::scriptWait(150);
    next.clear();
    if (!game::entityExists(ped) || !metaped::readComponents(ped, &next)) return false;
    // Any change starts the count again, so pieces that arrive one by one keep the wait going.
    quiet = metaped::componentsDiffer(previous, next) ? 0 : quiet + 1;
    previous.swap(next);
    if (quiet >= 4) return true;
  }
  return false;
}

// Finds what the player changed through the game's own menus since the last snapshot and keeps it
// with the look. Without compare it just takes a new snapshot. An empty reading changes nothing,
// so the old snapshot stays.
void takeGamePicks(int c, const game::Entity& ped, bool compare) {
  LookWatch& lw = lookWatch(c);
  const std::vector<metaped::Worn> now = readOutfitPieces(ped);
  if (now.empty()) return;
  if (compare && lw.seenValid) {
    LookChanges& ch = lookChanges(c);
    // A piece counts as put on if it was neither in the last snapshot nor in the outfit read at
    // the end of the last build. One counts as taken off only if the user's changes had it; a
    // missing piece of the look itself is not a choice of the user's.
    std::vector<metaped::Worn> on, off;
    for (const metaped::Worn& p : now)
      if (!hasItem(lw.seenPieces, p.item) && !hasItem(lw.lookPieces, p.item)) on.push_back(p);
    for (const metaped::Worn& p : lw.seenPieces)
      if (!hasItem(now, p.item) && hasItem(ch.keptOn, p.item)) off.push_back(p);
    const bool changed = !(on.empty() && off.empty());
    const bool mission = changed && weatherfix::missionRunning() == 1;
    // Seen in a mission and compared after it: the game's redress at its end.
    const bool missionEnd = changed && !mission && lw.seenInMission;
    // A mission, the end of one, or more than six changes at once is taken for the game dressing
    // the character. Three on and three off makes 6 and is still kept as picks; four on and three
    // off makes 7 and is not.
    if (!changed) {
    } else if (mission || missionEnd || on.size() + off.size() > 6) {
      util::log("wear look: the game dressed %s with %zu pieces changed (%s): %s, not taken as picked",
                characterName(c), on.size() + off.size(), describePieces(on).c_str(),
                mission ? "a mission" : missionEnd ? "a mission's end" : "a whole outfit");
    } else {
      const auto drop = [&](const std::function<bool(const metaped::Worn&)>& gone) {
        ch.keptOn.erase(std::remove_if(ch.keptOn.begin(), ch.keptOn.end(), gone), ch.keptOn.end());
      };
      for (const metaped::Worn& p : off) drop([&](const metaped::Worn& k) { return k.item == p.item; });
      for (const metaped::Worn& p : on) {
        // A pick replaces the kept piece of the same category, so two pieces don't compete for one
        // place when the changes are laid over the look again.
        drop([&](const metaped::Worn& k) { return k.category == p.category || k.item == p.item; });
        ch.keptOff.erase(std::remove(ch.keptOff.begin(), ch.keptOff.end(), p.item), ch.keptOff.end());
        ch.keptOn.push_back(p);
      }
      save();
      util::log("wear look: %s: picked in the game (weapon wheel or wardrobe): on %s; off %s: kept with %s's look",
                characterName(c), describePieces(on).c_str(), describePieces(off).c_str(),
                modelTitle(wornLook(c).model).c_str());
    }
  }
  // Renewed even when the changes were turned down, so the next comparison starts from this outfit
  // and doesn't report the same pieces again.
  lw.seenPieces = now;
  lw.seenValid = true;
  lw.seenInMission = weatherfix::missionRunning() == 1;
}

// Chooses the tags that will later prove the look is on, by sampling the ped while the look's
// pieces arrive. before is the reading from just before the look went on; keepWatched holds the
// tags watched so far if the previous look was still on.
void watchLanding(int c, const game::Entity& ped, const std::vector<TaggedPiece>& before,
                  const std::vector<uint64_t>& keepWatched) {
  std::vector<uint64_t> candidates;
  uint64_t head = 0;
  const auto take = [&](const std::vector<TaggedPiece>& sample) {
    for (const TaggedPiece& e : sample) {
      noteCategory(e.tag, e.category);
      if (!metaped::isBodyLayerCategory(e.category) && !metaped::isHairCategory(e.category)) continue;
      // A piece that was already there proves nothing about the new look. Those in keepWatched are
      // the exception: they came from a look that was still on, so they may belong to this one
      // too.
      if (!has(keepWatched, e.tag) && hasTag(before, e.tag)) continue;
      if (has(candidates, e.tag)) continue;
      candidates.push_back(e.tag);
      // The first head to arrive is taken as the look's own, because a later one may be the
      // character's head coming back.
      if (isHead(e.category) && head == 0) head = e.tag;
    }
  };
  std::vector<TaggedPiece> last, next;
  readTags(ped, &last);
  take(last);
  // Samples every 200 ms and stops after three without change, so it takes between 0.6 and about 4
  // seconds.
  for (int i = 0, quiet = 0; i < 20 && quiet < 3; ++i) {
    hookapi::scriptWait(200);
    if (!game::entityExists(ped) || !readTags(ped, &next)) break;
    take(next);
    quiet = metaped::componentsDiffer(asComponents(last), asComponents(next)) ? 0 : quiet + 1;
    last.swap(next);
  }
  // Drops carried-over tags that the new look doesn't have. A new tag that came and went stays on
  // the list on purpose: its absence is how lookStillOn() finds out that the look was undone.
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&](uint64_t t) { return has(keepWatched, t) && !hasTag(last, t); }),
                   candidates.end());
  // The head found may have been the previous look's. If it went away during the landing, a head
  // that is on the ped at the end takes its place.
  if (head && has(keepWatched, head) && !hasTag(last, head)) {
    head = 0;
    for (const TaggedPiece& e : last)
      if (isHead(e.category) && has(candidates, e.tag)) head = e.tag;
  }
  LookWatch& lw = lookWatch(c);
  lw.watched = candidates;
  lw.lookHead = head;
  if (head && !hasTag(last, head))
    util::log("wear look: %s: the look's head %08X came and went again while it landed (the game put theirs back)",
              characterName(c), (unsigned)(uint32_t)head);
}

// Has the ped's whole look built again and checks that no item was lost and that a head is there.
// It undoes nothing on failure, so the caller must put the look back. It doesn't touch the
// building flag either; both callers hold that themselves. reason may be null.
bool buildWithClothes(int c, const game::Entity& ped, std::string* reason) {
  const auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  LookWatch& lw = lookWatch(c);
  std::vector<metaped::Worn> beforeItems, afterItems;
  if (!readItems(ped, &beforeItems)) return fail("what the ped wears can't be read now");
  std::vector<metaped::Component> comps0, comps1;
  if (!metaped::readComponents(ped, &comps0)) return fail("its look can't be read now");
  // The watch list is carried over by category, not by tag, since the tags can be different ones
  // after the build.
  std::vector<uint32_t> watchedCats;
  std::vector<TaggedPiece> tags;
  readTags(ped, &tags);
  for (const TaggedPiece& t : tags)
    if (has(lw.watched, t.tag) && !has(watchedCats, t.category)) watchedCats.push_back(t.category);
  // Pieces still arriving would otherwise be mistaken below for the effect of the build.
  waitSettled(ped, 20);
  if (!metaped::rebuild(ped, reason)) return false;
  const double t0 = util::now();
  // Ends once the components differ and 0.3 seconds have passed. A build that changes nothing
  // visible runs into the limit of about three seconds and is then checked like any other.
  for (int i = 0; i < 40 && util::now() - t0 < 3.0; ++i) {
    hookapi::scriptWait(100);
    comps1.clear();
    if (game::entityExists(ped) && metaped::readComponents(ped, &comps1) && metaped::componentsDiffer(comps0, comps1) &&
        util::now() - t0 > 0.3)
      break;
  }
  waitSettled(ped, 20);
  comps1.clear();
  if (!game::entityExists(ped) || !metaped::readComponents(ped, &comps1) || !readItems(ped, &afterItems))
    return fail("its look can't be read after the build");
  std::string gone;
  for (const metaped::Worn& b : beforeItems)
    if (!hasItem(afterItems, b.item)) gone += util::format(" %08X", (unsigned)b.item);
  const bool hasHead =
      std::any_of(comps1.begin(), comps1.end(), [](const metaped::Component& k) { return isHead(k.category); });
  util::log("wear look: %s: the look built again as a whole: %zu pieces before, %zu after, %zu -> %zu components%s%s",
            characterName(c), beforeItems.size(), afterItems.size(), comps0.size(), comps1.size(),
            gone.empty() ? "" : ", gone:", gone.c_str());
  // One missing item is enough to fail, because the build is meant to keep the look and the
  // clothes together.
  if (!gone.empty()) return fail("the build dropped pieces of the look");
  if (!hasHead) return fail("the build left the look without a head");
  if (!readTags(ped, &tags)) {
    tags.clear();
    for (const metaped::Component& k : comps1) tags.push_back({k.category, k.component});
  }
  lw.watched.clear();
  lw.lookHead = 0;
  for (const TaggedPiece& t : tags) {
    noteCategory(t.tag, t.category);
    // A head is watched only if its category was watched before. One that watchLanding() left out
    // as already there stays out.
    if (isHead(t.category) && has(watchedCats, t.category)) lw.lookHead = t.tag;
  }
  for (const TaggedPiece& t : tags)
    if ((metaped::isBodyLayerCategory(t.category) || metaped::isHairCategory(t.category)) &&
        has(watchedCats, t.category) && !has(lw.watched, t.tag))
      lw.watched.push_back(t.tag);
  return true;
}

// Puts the recorded look on in a fixed order: read the ped, put the look on, watch it land, lay
// the user's changes over it and, if clothes are among them, build it again as a whole. The caller
// must have set wornLook() and lookChanges() first. It waits several seconds, so it belongs in a
// job.
bool build(int c, const game::Entity& ped, bool putBack) {
  Session& s = session();
  LookWatch& lw = lookWatch(c);
  LookChanges& ch = lookChanges(c);
  s.building = true;
  const uint64_t model = wornLook(c).model;
  const int look = wornLook(c).look;
  const std::string title = modelTitle(model);
  const char* name = characterName(c);

  std::vector<uint64_t> keepWatched;
  // Must be asked before the look goes on. lw still describes the look worn until now, which after
  // wear() may be a different one.
  const bool carried = lw.applied && lookStillOn(c, ped);
  if (carried) keepWatched = lw.watched;
  std::vector<TaggedPiece> before;
  readTags(ped, &before);
  // With the old look gone, the ped shows what the game put on, so this is the moment to look for
  // picks. With it still on, the snapshot is left alone.
  if (!carried) takeGamePicks(c, ped, putBack && lw.applied);

  std::string reason;
  const int status = looks::putOn(ped, model, look, &reason);
  s.lastBuildAt = util::now();
  if (status != looks::kDone) {
    s.building = false;
    util::log("wear look: %s in %s's look %d: %s (%s)", name, title.c_str(), look, looks::statusName(status),
              reason.c_str());
    // Automatic put-backs fail quietly, as tick() may try again soon; a wear the user asked for
    // gets a notice.
    if (!putBack) util::notify("Wear Their Look: %s's look didn't go on: %s", title.c_str(), i18n::tr(reason).c_str());
    return false;
  }
  watchLanding(c, ped, before, keepWatched);

  std::vector<TaggedPiece> afterLanding, afterLayering;
  // Read between the landing and the layering, so that pieces lost to the user's changes can be
  // told from pieces that had already gone while landing.
  readTags(ped, &afterLanding);
  const int done = wardrobe::layerOverLook(ped, ch.keptOn, ch.keptOff);
  if (!ch.keptOn.empty() || !ch.keptOff.empty())
    util::log("wear look: %s's changes to the look on again: %zu put on, %zu taken off, %d done", name,
              ch.keptOn.size(), ch.keptOff.size(), done);
  if (done != 0 && readTags(ped, &afterLayering)) {
    std::vector<uint64_t> lost;
    for (uint64_t t : lw.watched)
      if (hasTag(afterLanding, t) && !hasTag(afterLayering, t)) lost.push_back(t);
    const bool headLost = std::any_of(afterLanding.begin(), afterLanding.end(),
                                      [&](const TaggedPiece& e) { return has(lost, e.tag) && isHead(e.category); });
    // Losing the head or three watched pieces means the look itself was damaged, so it goes on
    // again without the take-offs. One or two lost pieces are put down to the user's changes and
    // just stop being watched, or they would later count as the look coming off.
    if (lost.size() >= 3 || headLost) {
      util::log("wear look: %s: %zu of the look's head, body and hair pieces went with your changes (the game filled "
                "them from their own record): the look on again, with nothing taken off it",
                name, lost.size());
      lookAsTheGameMakesIt(c, ped);
    } else {
      lw.watched.erase(std::remove_if(lw.watched.begin(), lw.watched.end(), [&](uint64_t t) { return has(lost, t); }),
                       lw.watched.end());
    }
  }
  // Any take-off counts as clothes, because keptOff has no categories to tell by.
  const bool clothes = !ch.keptOff.empty() || std::any_of(ch.keptOn.begin(), ch.keptOn.end(), [](const metaped::Worn& p) {
                         return p.category != 0 && metaped::isClothingCategory(p.category);
                       });
  if (clothes) {
    std::string why;
    // A failure here doesn't fail build(): the look goes back on without the clothes, the trimmed
    // changes are saved and the user is told.
    if (!buildWithClothes(c, ped, &why)) {
      util::log("wear look: %s: the look wouldn't build with your clothes (%s): the look as the game makes it, clothes "
                "dropped",
                name, why.c_str());
      dropClothesFromChanges(c);
      lookAsTheGameMakesIt(c, ped);
      save();
      util::notify(kClothesDropped);
    }
  }
  wayBack(c).guard = true;
  wayBack(c).paused = false;
  save();
  // Read after the user's changes are on, so that the next takeGamePicks() doesn't see those
  // pieces as newly picked.
  lw.lookPieces = readOutfitPieces(ped);
  lw.applied = true;
  s.building = false;
  const std::string headText =
      lw.lookHead ? util::format("its head %08X", (unsigned)(uint32_t)lw.lookHead) : std::string("no head of its own");
  util::log("wear look: %s in %s's look %d (%zu head/body/hair pieces kept watch on, %s)%s", name, title.c_str(), look,
            lw.watched.size(), headText.c_str(), putBack ? ", put back" : "");
  return true;
}

// Returns 1 when the look is on, 0 when refused with the text in reason, and -1 when the user has
// already been given a notice, so the caller needn't show another. Works on whoever the player is,
// after switching to the character whose body fits if Match Body is on.
int wear(uint64_t modelKey, int look, std::string* reason) {
  const auto refuse = [&](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  load();
  failsafe::keepPointBefore("Wear Their Look");
  if (game::isAway() && !game::restoreOriginalCharacter()) return refuse("couldn't go back to your story character first");
  int c = characterOf(game::playerPed());
  if (c < 0) return refuse("you aren't Jason or Lucia right now");
  std::string why;
  const int n = looks::countFor(game::playerPed(), modelKey, &why);
  if (n < 0) return refuse(why);
  if (n == 0) return refuse("it has no look of its own in the game's outfit data");
  const char k = bodyClass(modelKey);
  const int fit = fitFor(k);
  const std::string title = modelTitle(modelKey);
  int playedBefore = -1;
  if (*matchBodyOption() && fit >= 0 && fit != c) {
    std::string switchReason;
    if (!game::switchLead(fit == kJason, &switchReason)) {
      util::notify(
          "%s's look is made for %s's body, and Lumicade couldn't switch you to %s: %s. Try again on foot in free "
          "roam, or turn Match Body off (Model Changer > Wear Their Look) to wear it as %s",
          title.c_str(), trName(fit).c_str(), trName(fit).c_str(), switchReason.c_str(), trName(c).c_str());
      return -1;
    }
    // Asks who the player is now, since all that follows would otherwise be recorded under the
    // wrong character.
    if (characterOf(game::playerPed()) != fit) {
      util::notify("The character switch didn't finish: pick the character again");
      return -1;
    }
    // Needs the character left behind, so it comes before c is changed.
    game::noteLeadSwap(c);
    playedBefore = c;
    c = fit;
  }
  const game::Entity ped = game::playerPed();
  WayBackState& w = wayBack(c);
  // Records the character's own outfit for the way back. With a look already on, the reading would
  // be of borrowed pieces and would overwrite the good record.
  if (!wornLook(c).on) {
    std::vector<metaped::Worn> reading, former;
    // No look is marked as on, yet pieces of an earlier one may still be on the ped. If
    // findLookPieces() answers anything but 0, the reading isn't taken as the character's own.
    if (readItems(ped, &reading) && !(!w.donorItems.empty() && findLookPieces(c, ped, &former, true, false) != 0)) {
      w.beforeLook = reading;
      w.restored = false;
      w.ownItems.clear();
      util::log("way back: %s before the look: %s", characterName(c), describePieces(reading).c_str());
    }
  }
  // build() reads the worn look and its changes from the shared state, so the new values go in
  // first and these copies put the old ones back if it fails.
  const WornLook old = wornLook(c);
  const LookChanges oldChanges = lookChanges(c);
  // Keeps the index within the model's looks: with n = 3, a look of 5 becomes 2 and -1 becomes 0.
  const int index = std::max(0, std::min(look, n - 1));
  wornLook(c) = {modelKey, index, true};
  // The changes belong to one look of one model. Wearing that same one again keeps them.
  if (old.model != modelKey || old.look != index) lookChanges(c) = LookChanges();
  lookWatch(c).keepPaused = false;
  session().putBacks = 0;

  if (!build(c, ped, false)) {
    wornLook(c) = old;
    lookChanges(c) = oldChanges;
    // The records are restored but the character switch is not, so the user has to be told who
    // they are now.
    if (playedBefore >= 0) {
      util::notifyResult("You're %s now, but the game didn't put %s's look on: try again", trName(c).c_str(),
                         title.c_str());
      return -1;
    }
    return refuse("the game didn't put the look on");
  }
  w.settledItems.clear();
  w.lastFixedSet.clear();
  w.sameSetRepeats = 0;
  w.lastWornHash = 0;
  save();
  const std::string me = trName(c);
  if (playedBefore >= 0) {
    util::notify("Switched to %s: %s's look is made for %s's body", me.c_str(), title.c_str(), me.c_str());
    if (game::swappedFrom() == playedBefore) {
      const std::string other = trName(playedBefore);
      util::notify(
          "Revert to Yourself or Restore Original Character switches you back to %s. Swap back before saving if this "
          "part of the story is %s's",
          other.c_str(), other.c_str());
    }
  }
  util::notify(
      "%s now looks like %s (look %d). Still %s to the game: missions, phone, shops and money work. Revert: Model "
      "Changer > Wear Their Look",
      me.c_str(), title.c_str(), index, me.c_str());
  // At most one of these notices is shown. The child classes come first by letter because fitFor()
  // gives -1 for them. The last case can arise only with Match Body off, since otherwise c was
  // changed to fit above.
  if (k == 'i' || k == 'k')
    util::notify("%s's look is made for a child's body: on %s it can look stretched", title.c_str(), me.c_str());
  else if (k == 'F' || k == 'M' || k == 'b')
    util::notify("%s's look is made for a bigger body: on %s some of it can look off", title.c_str(), me.c_str());
  else if (fit >= 0 && fit != c)
    util::notifyResult("Match Body is off: %s's look is made for %s's body, so on %s it can look stretched",
                       title.c_str(), trName(fit).c_str(), me.c_str());
  ui::refresh();
  return 1;
}

}  // namespace wearlook
