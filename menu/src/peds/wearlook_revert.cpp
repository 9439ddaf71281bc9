// Switching worn looks off: Revert to Yourself and its job, the revert that
// Restore Original Character, a lead switch and outfits call, undoing Match
// Body's switch, the user's changes dropped, the next or previous look, and
// the restore failsafe's three entry points.
#include "core/clock.h"
#include "core/custody.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/wearlook.h"
#include "peds/wearlook_wayback.h"
#include "ui/nav.h"

namespace wearlook {
namespace {
using i18n::tr;

std::string shown(int c) { return tr(characterName(c)); }

// Leaves the guard switch itself, the learned piece lists and the restored flag as they are. The
// sightings and fixesInWindow counters aren't touched either, so a caller that wants them at zero
// sets them itself. Nothing is written to the file here.
void guardReset(WayBackState& s) {
  s.paused = false;
  s.sameSetRepeats = 0;
  s.lastFixedSet.clear();
  s.lastWornHash = 0;
  s.failedFixes = 0;
  s.donorReadQueued = false;
}
// The model and look number stay in the record, which is what lets resumeAfterRepair put the same
// look on again later. The change is in memory until the caller saves.
void switchOff(int c) {
  wornLook(c).on = false;
  lookWatch(c).keepPaused = false;
  lookWatch(c).watched.clear();
  lookWatch(c).applied = false;
}
void keepsDressing(int c) {
  util::notify(
      "The game keeps dressing %s in that look: press Restore Original Character again outside a mission or cutscene "
      "(Torvalen.log, \"way back\")",
      shown(c).c_str());
}
}  // namespace

// Wraps both ways. With 5 looks, look 0 and step -1 give (5 + -1) % 5 = 4, and look 4 with step 1
// gives (5 + 0) % 5 = 0. The count is added because % keeps the minus sign. A count of zero or
// less gives 0 instead of dividing by it.
int steppedLook(int look, int step, int count) { return count > 0 ? (count + (look + step) % count) % count : 0; }

// A worn look is ended first, and its job undoes a Match Body switch at the end. With no look on,
// a switch may still be left from one, and then undoing it is the whole job.
void revertToSelf() {
  load();
  const int c = characterOf(game::playerPed());
  if (c < 0) {
    util::notify("Revert works as Jason or Lucia: Restore Original Character first");
    return;
  }
  if (wornLook(c).on) {
    switchOff(c);
    save();
    WayBackState& s = wayBack(c);
    // The guard is armed and saved before the job is queued, so it stays armed even if the job
    // fails to get the character clean.
    s.guard = true;
    guardReset(s);
    // A time this far back passes the 600 second check in learnLookPieces, so a hidden ped that
    // couldn't be read a moment ago is tried again at once.
    s.baseReadAt = s.donorReadAt = -1e9;
    save();
    jobs::enqueue(tr("Back to your own look").c_str(), [c] { revertJob(c); });
    return;
  }
  // A negative number means there is no switch to undo. When it equals c, the player is already
  // the lead they were switched from.
  const int from = game::swappedFrom();
  if (from < 0 || from == c) {
    util::notify("%s already looks like themselves", shown(c).c_str());
    return;
  }
  jobs::enqueue(tr("Back to your own look").c_str(), [] {
    undoMatchBodySwap();
    ui::refresh();
  });
}

// The switch to the other lead is undone after the clean-up has worked, since wayBack works on the
// ped being played. On failure the player stays on this character and can try again.
void revertJob(int c) {
  game::Entity ped = game::playerPed();
  if (wayBack(c, ped, true, 1.5, "Revert", true)) {
    // This overload returns the saved record, while the longer one above runs the clean-up itself.
    WayBackState& s = wayBack(c);
    // From now on wayBack no longer dresses towards beforeLook, but towards lastSeenClean, which
    // the run just finished may have refreshed.
    s.restored = true;
    s.settledItems.clear();
    save();
    util::notify("%s looks like themselves again", shown(c).c_str());
    undoMatchBodySwap();
  } else {
    keepsDressing(c);
  }
  ui::refresh();
}

// True also when there was nothing to undo. A result of 0 from the switch passes silently as
// success, and a negative one is told to the player and returns false.
bool undoMatchBodySwap() {
  const int from = game::swappedFrom();
  if (from < 0) return true;
  std::string error;
  const int r = game::switchBackLeadSwap(&error);
  if (r > 0)
    util::notify("Back to %s: Match Body had switched you to %s for a look", shown(from).c_str(),
                 shown(from == kJason ? kLucia : kJason).c_str());
  if (r < 0)
    util::notify(
        "Couldn't switch you back to %s: %s. Press Restore Original Character again on foot, outside a vehicle or "
        "mission",
        shown(from).c_str(), error.c_str());
  return r >= 0;
}

// Returns 0 when there was nothing to take off, 1 when the look is off and -1 when the pieces
// wouldn't stay off. Any flag set means an outfit is asking, not the restore button. The name in
// who is left untouched on the first early return.
int revert(std::string* who, int flags) {
  load();
  const bool byOutfit = flags != 0;
  const bool lookWasOn = wornLook(kLucia).on || wornLook(kJason).on;
  if (!lookWasOn && !wayBack(kLucia).guard && !wayBack(kJason).guard) return 0;
  const game::Entity ped = game::playerPed();
  const int c = characterOf(ped);
  if (who) *who = c >= 0 ? characterName(c) : "";
  // Whose looks end: the way back runs on the character who wore one.
  const bool wasOn[2] = {wornLook(kLucia).on, wornLook(kJason).on};
  // No look is on, but a guard is armed: this checks whether pieces of an old look are still on
  // the ped before a full rebuild is started for nothing.
  if (!lookWasOn && c >= 0 && (byOutfit || wayBack(c).restored || !wayBack(c).beforeLook.empty())) {
    learnLookPieces(c, ped);
    std::vector<metaped::Worn> pieces;
    // Compared with 0 exactly, because -1 means the look's pieces or the ped couldn't be read.
    // That is no proof of a clean ped, so the way back still runs.
    if (findLookPieces(c, ped, &pieces, true, false) == 0) return 0;
  }
  for (const int k : {kLucia, kJason}) {
    if (!wornLook(k).on) continue;
    util::log("way back: %s's saved look (%s) switched off by %s", characterName(k), modelTitle(wornLook(k).model).c_str(),
              byOutfit ? "an outfit" : "Restore Original Character");
    switchOff(k);
    WayBackState& s = wayBack(k);
    guardReset(s);
    s.sightings = 0;
    s.fixesInWindow = 0;
    s.baseReadAt = s.donorReadAt = -1e9;
  }
  save();
  // The player is neither lead, so there is no ped to clean. Looks switched off above still count
  // as done.
  if (c < 0) return lookWasOn ? 1 : 0;
  if (lookWasOn && !wasOn[c]) {
    // Only the other lead's look ended: the player stays as they are, and the
    // guard takes the look's pieces off that lead once they are played.
    const int other = c == kJason ? kLucia : kJason;
    wayBack(other).guard = true;
    save();
    util::log("way back: %s's look is off; %s isn't played now: the look's pieces come off when you play %s, %s "
              "stays as they are",
              characterName(other), characterName(other), characterName(other), characterName(c));
    ui::refresh();
    return 1;
  }
  WayBackState& s = wayBack(c);
  s.guard = true;
  game::Entity player = ped;
  // An outfit gets no watch and no clean look, so the target stays empty and the look's pieces
  // come off without the ped being dressed as before the look. The restore button asks for both.
  const bool ok = wayBack(c, player, true, byOutfit ? 0.0 : 1.5, byOutfit ? "an outfit" : "Restore Original Character",
                          !byOutfit);
  if (ok) {
    s.restored = true;
    if (!byOutfit) s.settledItems.clear();
    save();
  } else {
    keepsDressing(c);
  }
  ui::refresh();
  return ok ? 1 : -1;
}

// Does nothing unless the lead being played has a look on. The emptied changes are saved before
// the job that dresses the ped is queued.
void dropChanges() {
  load();
  const int c = characterOf(game::playerPed());
  if (c < 0 || !wornLook(c).on) return;
  lookChanges(c) = LookChanges{};
  save();
  util::log("wear look: %s's changes to %s's look dropped", characterName(c), modelTitle(wornLook(c).model).c_str());
  lookWatch(c).keepPaused = false;
  session().putBacks = 0;
  jobs::enqueue(tr("Putting the look back").c_str(), [c] { putLookBackJob(c); });
}

void putLookBackJob(int c) {
  if (build(c, game::playerPed(), true))
    util::notify("%s is back in %s's look as it was", shown(c).c_str(), modelTitle(wornLook(c).model).c_str());
  ui::refresh();
}

void stepOutfitJob(int c, int step) {
  WornLook& w = wornLook(c);
  const int count = looks::countFor(game::playerPed(), w.model);
  if (count <= 0) {
    util::notify("This character's looks can't be read right now");
    return;
  }
  // The record changes before build is called, but the save waits until the build has worked. From
  // the last of 12 looks, 11, a step of 1 goes to (12 + 0) % 12 = 0.
  w.look = steppedLook(w.look, step, count);
  lookWatch(c).keepPaused = false;
  // The pieces kept on or off were chosen for the previous look, so they don't carry over to the
  // new one.
  lookChanges(c) = LookChanges{};
  if (build(c, game::playerPed(), false)) {
    save();
    util::notify("%s: look %d of %d", modelTitle(w.model).c_str(), (int)w.look, count);
  }
  ui::refresh();
}

// Changes the records and the file but no ped, and starts no job. The guard switch is left as it
// was for each lead.
void switchOffAll() {
  load();
  for (const int k : {kLucia, kJason}) {
    if (!wornLook(k).on) continue;
    util::log("way back: %s's saved look (%s) switched off by the restore failsafe", characterName(k),
              modelTitle(wornLook(k).model).c_str());
    switchOff(k);
    WayBackState& s = wayBack(k);
    guardReset(s);
    s.sightings = 0;
    s.fixesInWindow = 0;
  }
  save();
}

// An empty list or a number other than 0 or 1 is ignored, so a failed reading can't wipe out the
// clean look already stored.
void setCleanLook(int c, const std::vector<metaped::Worn>& pieces) {
  load();
  if (c < 0 || c > 1 || pieces.empty()) return;
  WayBackState& s = wayBack(c);
  s.settledItems.clear();
  s.lastSeenClean = pieces;
  // With restored set, wayBack dresses towards lastSeenClean. This copy still matters, because
  // findLookPieces never counts an item in beforeLook as one of the look's pieces.
  s.beforeLook = pieces;
  s.restored = true;
  s.lastSeenSavePending = false;
  s.lastSeenSavedAt = util::now();
  s.lastWornHash = 0;
  s.ownItems.clear();
  save();
  util::log("way back: %s's clean look is the restore failsafe's now (%zu pieces)", characterName(c), pieces.size());
}

// The mask has one bit per character number, so 1 << k picks that lead and 3 picks both. Leads
// with a look already on, or with no model recorded, are passed over.
void resumeAfterRepair(int mask) {
  load();
  bool any = false;
  for (const int k : {kLucia, kJason}) {
    WornLook& w = wornLook(k);
    if (!(mask & (1 << k)) || w.on || !w.model) continue;
    w.on = true;
    lookWatch(k).keepPaused = false;
    util::log("wear look: %s's look (%s) on again after the repair: it goes back on in a moment", characterName(k),
              modelTitle(w.model).c_str());
    any = true;
  }
  if (any) {
    session().putBacks = 0;
    save();
  }
}

}  // namespace wearlook
