// The failsafe's per-frame step: the head and body watch that repairs a
// broken story character, the holding of the game's saves while a save
// would load wrong, and the restore point kept at a session's start.
#include <string>
#include <vector>

#include "body/failsafe.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "player/weatherfix.h"
#include "wardrobe/storywardrobe.h"

namespace failsafe {
namespace {
// Each tick runs the head and body watch, then the save hold, then the session-start point. The
// watch goes first because holdSaves reads its badSince and lastChange to decide whether a save
// may go ahead. State lives in three structs that resetWatch puts back to their defaults;
// two-element arrays hold Lucia at 0 and Jason at 1, and times are in seconds.
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull, kScreenFadedOut = 0x20D007B80AB8D37Full,
                   kSwitchInProgress = 0xAD6886E212DF34E0ull;
// So far in the past that the first "long enough ago" test passes even when now is near 0.
constexpr double kNever = -1000000000.0;

// badSince is -1 while a character counts as whole. lastChange is 0 or more while a change still
// waits to be checked, and -1 once it has been. An empty snapshot forces a fresh check.
struct Watch {
  double nextWatch = 0;
  game::Entity ped;
  double pedSince = 0;
  std::vector<metaped::Component> snapshot;
  double lastChange = 0;
  double badSince[2] = {-1, -1};
  std::string status[2];
  double windowStart[2] = {kNever, kNever};
  int32_t repairs[2] = {0, 0};
  bool gaveUp[2] = {false, false};
} g_watch;

// waitStart is -1 while no save is waiting. A heldOutfit of 0 means there is nothing to put back.
struct Holding {
  double lastBindTry = kNever;
  bool bound = false, cantHoldLogged = false, hookFailed = false, holding = false, announced = false,
       noticeShown = false, releasing = false;
  int lastMask = 0;          // the worn looks seen the frame before
  bool lookLeaving = false;  // a look went off; its way back may still be queued
  double waitStart = -1, releaseTime = 0;
  uint32_t heldOutfit[2] = {0, 0};  // Lucia, Jason
} g_hold;

struct SessionPoint {
  double nextTick = 0;
  game::Entity ped;
  double pedSince = 0;
  int32_t failCount[2] = {0, 0};
  uint64_t lastSig[2] = {0, 0};
  bool warned[2] = {false, false};
} g_start;

bool ask(uint64_t id) { return (uint32_t)game::invokeNative(id) != 0; }
const char* nameOf(int c) { return c == 0 ? "Lucia" : "Jason"; }
// Indexed by the reason number worked out in holdSaves; 0 means saves may go ahead.
const char* kReasons[] = {"", "a look of Wear Their Look is on", "the lead you play has no head or body",
                          "you're not Jason or Lucia", "the lead you play is checked after a change"};

// Can be called on every frame without a reason to hold: the hook is only told when a hold is on,
// and the log line needs an announced hold or a waiting save.
void release() {
  if (g_hold.holding) {
    hookapi::holdGameSaves(0);
    if (g_hold.announced || g_hold.waitStart >= 0)
      util::log("failsafe: the game's saves go ahead again%s", g_hold.waitStart >= 0 ? " (the waiting one now)" : "");
  }
  g_hold.announced = g_hold.noticeShown = g_hold.holding = false;
  g_hold.waitStart = -1;
}

void sessionStartPoint(double now) {
  if ((savedThisSession(0) || triedThisSession(0)) && (savedThisSession(1) || triedThisSession(1))) return;
  if (now < g_start.nextTick) return;
  const game::Entity ped = game::playerPed();
  // A new ped restarts the four second settling time and discards signatures read from the old
  // one.
  if (ped != g_start.ped) {
    g_start.ped = ped;
    g_start.pedSince = now;
    g_start.lastSig[0] = g_start.lastSig[1] = 0;
  }
  const int c = game::storyCharacter();
  // Tries come every 3 seconds, and every 15 once a character has failed more than 20 times.
  if (c < 0 || g_start.failCount[c] <= 20) {
    g_start.nextTick = now + 3;
    if (c < 0) return;
  } else {
    g_start.nextTick = now + 15;
  }
  if (savedThisSession(c) || triedThisSession(c) || restoreBusy() || jobs::busy() || now - g_start.pedSince < 4) return;
  std::string reason;
  if (!canTakePoint(ped, &reason)) return;
  RestorePoint point;
  if (takeLook(c, ped, &point, &reason)) {
    g_start.failCount[c] = 0;
    // A look must read the same on two successful tries in a row before it is kept: a signature
    // first seen at 6 s is stored at 9 s if it still matches. This keeps a half-loaded outfit out
    // of the point.
    if (point.signature != g_start.lastSig[c]) {
      g_start.lastSig[c] = point.signature;
      return;
    }
    if (wearlook::hasLookPieces(ped) <= 0) {
      fillPoint(&point, ped, "session start");
      setPoint(c, point, false);
    }
    return;
  }
  g_start.lastSig[c] = 0;
  ++g_start.failCount[c];
  // Logged once per character, after three failures. An unreadable look is left out because it
  // says nothing about missing parts.
  if (g_start.failCount[c] >= 3 && !g_start.warned[c] && reason != "the look can't be read now") {
    g_start.warned[c] = true;
    util::log("failsafe: %s's look has %s: no restore point taken from it (Restore Character uses the one kept before)",
              nameOf(c), reason.c_str());
  }
}
}  // namespace

void watchHeadBody(double now) {
  Watch& w = g_watch;
  if (now < w.nextWatch) return;
  w.nextWatch = now + 2;
  const game::Entity ped = game::playerPed();
  // Setting lastChange makes holdSaves keep saves back until the new ped has been checked, for at
  // most 20 seconds.
  if (ped != w.ped) {
    w.ped = ped;
    w.pedSince = now;
    w.snapshot.clear();
    w.lastChange = now;
    w.badSince[0] = w.badSince[1] = -1;
  }
  const int c = game::storyCharacter();
  if (c < 0) {
    w.lastChange = -1;
    return;
  }
  if (restoreBusy() || jobs::busy()) {
    // A restore or job may change the look, so the snapshot is dropped to force a check
    // afterwards. Once it is empty this is skipped, so lastChange keeps the time of the first
    // pass.
    if (!w.snapshot.empty()) {
      w.snapshot.clear();
      w.lastChange = now;
    }
    return;
  }
  if (now - w.pedSince < 4) return;
  if (!game::entityExists(ped) || (uint32_t)game::invokeNative(kIsEntityDead, ped) != 0 || ask(kScreenFadedOut) || ask(kSwitchInProgress) ||
      game::isAway() || game::isInOtherBody()) {
    w.badSince[c] = -1;
    return;
  }
  std::vector<metaped::Component> now_;
  if (!metaped::readComponents(ped, &now_)) return;
  // The full check runs only when the components changed; otherwise control falls through to the
  // repair timer below.
  if (w.snapshot.empty() || metaped::componentsDiffer(w.snapshot, now_)) {
    const LookSummary s = lookSummary(ped);
    // Leaving before the snapshot is stored means the next pass checks again and the change stays
    // pending.
    if (!s.readable) return;
    w.snapshot = now_;
    w.lastChange = -1;
    if (s.head && bodyOk(s, c, false)) {
      if (w.badSince[c] >= 0) util::log("failsafe: %s is whole again", nameOf(c));
      w.badSince[c] = -1;
      return;
    }
    // Only the first bad reading starts the timer, so further changes while still broken neither
    // restart the 8 seconds nor log again.
    if (w.badSince[c] < 0) {
      w.badSince[c] = now;
      w.status[c] = statusText(s.head, bodyOk(s, c, false));
      const std::string tail = *repairAutoOption() ? util::format(": repaired in %.0f s unless it comes back", 8.0)
                                                   : std::string(" (Repair Automatically is off)");
      util::log("failsafe: %s has %s%s", nameOf(c), w.status[c].c_str(), tail.c_str());
    }
  }
  // badSince survives a mission, so a repair that came due during it starts on a later pass once
  // the mission is over.
  if (w.badSince[c] < 0 || !*repairAutoOption() || now - w.badSince[c] < 8 || weatherfix::missionRunning() == 1) return;
  // At most two repairs per window of 600 seconds: with the window opened at 100 s and repairs at
  // 100 and 200, a break due at 300 is refused, while one due at 701 opens a new window.
  if (now - w.windowStart[c] > 600) {
    w.windowStart[c] = now;
    w.repairs[c] = 0;
  }
  if (w.repairs[c] < 2) {
    ++w.repairs[c];
    // Read before the job is queued, so the job can hand the same looks to resumeAfterRepair once
    // the restore has run.
    const int mask = wearlook::onMask();
    util::log("failsafe: %s has had %s for %.0f s: repairing them now (Repair Automatically)%s", nameOf(c),
              w.status[c].c_str(), now - w.badSince[c], mask ? ", the look of Wear Their Look back on after" : "");
    w.badSince[c] = -1;
    w.snapshot.clear();
    startRestoreJob(i18n::tr("Repairing your character"), [c, mask] {
      restoreCharacter(c, false, true);
      if (mask) wearlook::resumeAfterRepair(mask);
    });
  } else if (!w.gaveUp[c]) {
    // Only resetWatch clears this, so the notice is shown once, though repairs do resume when a
    // new window opens.
    w.gaveUp[c] = true;
    util::log("failsafe: %s lost their head or body again after %d repairs in %.0f minutes: not repaired again for now",
              nameOf(c), 2, 10.0);
    const std::string name = i18n::trName("category", nameOf(c), nameOf(c));
    util::notifyResult(
        "%s keeps losing their head or body: Lumicade stopped repairing them for now. Player > Model Changer > Restore "
        "Character (Torvalen.log, \"failsafe\")",
        name.c_str());
  }
}

// A way back or a rebuild under way: the player in the rebuild's stand-in, a
// story outfit held by a way back or a restore, or a look just gone off while
// the worker still runs (its way back queued or running).
bool takingBack(Holding& h) {
  const int mask = wearlook::onMask();
  // Catches the frame where the last worn look goes off, which is why holdSaves calls this before
  // any of its early returns.
  if (h.lastMask != 0 && mask == 0) h.lookLeaving = true;
  h.lastMask = mask;
  const game::Entity standIn = game::storyState().standIn;
  const bool rebuilding = (!standIn.zero() && standIn == game::playerPed()) || wardrobe::storyOutfitHolds() > 0;
  // The flag stays up until neither a rebuild nor a job is running, covering the gap before a
  // queued way back starts.
  if (h.lookLeaving && !rebuilding && !jobs::busy()) h.lookLeaving = false;
  return rebuilding || h.lookLeaving;
}

void holdSaves(double now) {
  Holding& h = g_hold;
  const bool underWay = takingBack(h);
  // Second half of letting a save through: the outfits taken out further down are put back here
  // once the save has had time to be written.
  if (h.releasing) {
    const int32_t r = h.bound ? hookapi::autosaveRunning() : -1;
    const double elapsed = now - h.releaseTime;
    // Waits at least 3 seconds, then for as long as an autosave runs, but never beyond 20: one
    // that ends after 5 seconds lets the outfits back at 5.
    if (elapsed < 20 && (elapsed < 3 || r == 1)) return;
    const uint32_t ids[2] = {game::kLuciaId, game::kJasonId};
    for (int i = 0; i < 2; ++i) {
      if (!h.heldOutfit[i]) continue;
      // Put back only if the override is still empty, so an outfit set in the meantime isn't
      // overwritten.
      const bool back = wardrobe::storyOutfitOverride(ids[i]) == 0;
      if (back) wardrobe::setStoryOutfitOverride(ids[i], h.heldOutfit[i]);
      util::log("failsafe: the save is written: %s's held outfit %08X %s", i == 0 ? "Lucia" : "Jason",
                (unsigned)h.heldOutfit[i], back ? "back" : "left (the game holds another one now)");
      h.heldOutfit[i] = 0;
    }
    h.releasing = false;
    return;
  }
  int reason = 0;
  if (game::isAway()) {
    reason = *holdSavesModelOption() ? 3 : 0;
  } else if (restoreBusy()) {
    // The tests from here run in order of priority: a restore or a broken body outranks a pending
    // check, which outranks a worn look.
    reason = 2;
  } else {
    const int c = game::storyCharacter();
    if (c >= 0 && g_watch.badSince[c] >= 0) reason = 2;
    else if (c >= 0 && g_watch.lastChange >= 0 && now - g_watch.lastChange < 20) reason = 4;
    else if (underWay) reason = h.lookLeaving ? 1 : 4;
    else if (wearlook::onMask() != 0) reason = 1;
  }
  if (reason == 0) {
    release();
    return;
  }
  if (!h.bound) {
    if (now - h.lastBindTry < 5) return;
    h.lastBindTry = now;
    const int bind = hookapi::bindSaveHolding();
    // A negative answer is retried quietly after 5 seconds. Zero means holding isn't supported,
    // which is logged once.
    if (bind < 0) return;
    h.bound = bind > 0;
    if (!h.bound) {
      if (!h.cantHoldLogged)
        util::log("failsafe: this Torvalen can't hold the game's saves (0.9.1 and newer can): saves aren't held");
      h.cantHoldLogged = true;
      return;
    }
  }
  // A refused set-up is asked again at the next frame that needs the hold.
  const int32_t rc = hookapi::holdGameSaves(1500);
  if (rc == -1) {
    if (!h.hookFailed) util::log("failsafe: Torvalen couldn't hook the game's saves: they aren't held");
    h.hookFailed = true;
    h.holding = false;
    return;
  }
  h.hookFailed = false;
  // Reason 4 is a short wait for a check, so it isn't announced; a later, longer reason in the
  // same hold still is.
  if (!h.announced && reason != 4) {
    h.announced = true;
    util::log("failsafe: the game's saves wait while %s", kReasons[reason == 3 ? 3 : reason == 2 ? 2 : 1]);
  }
  h.holding = true;
  // The hold is on but no save is waiting, so the waiting clock is cleared.
  if (rc == 0) {
    h.waitStart = -1;
    return;
  }
  if (h.waitStart < 0) {
    h.waitStart = now;
    util::log("failsafe: a save of the game's waits (%s, 0x%X)", kReasons[reason], (unsigned)rc);
  }
  // Only a worn look can be worked around, by taking its outfit out of the save. During a mission,
  // a job or a restore the save keeps waiting.
  if (reason == 1 && !underWay && !jobs::busy() && !restoreBusy() && weatherfix::missionRunning() != 1) {
    const int mask = wearlook::onMask();
    const uint32_t ids[2] = {game::kLuciaId, game::kJasonId};
    for (int i = 0; i < 2; ++i) {
      // Bit 0 of the mask is Lucia and bit 1 is Jason, so a mask of 2 touches Jason's outfit only.
      if (!(mask & (1 << i))) continue;
      const uint32_t held = wardrobe::storyOutfitOverride(ids[i]);
      if (!held) continue;
      // Remembered before the override is cleared, since the releasing branch has no other copy to
      // put back.
      h.heldOutfit[i] = held;
      wardrobe::setStoryOutfitOverride(ids[i], 0);
      util::log("failsafe: %s's held outfit %08X (made for their look) out of the save while it's written",
                i == 0 ? "Lucia" : "Jason", (unsigned)held);
    }
    // Must come after the overrides are cleared, or the save could be written with the look's
    // outfit in it.
    hookapi::holdGameSaves(0);
    h.announced = h.holding = false;
    // From the next call the releasing branch runs instead of the reason tests, so the look still
    // being worn doesn't renew the hold.
    h.releasing = true;
    h.releaseTime = now;
    h.waitStart = -1;
    util::log("failsafe: the save goes ahead, with Jason and Lucia as themselves in it");
    return;
  }
  // Shown once per hold, after a save has waited over a minute; release() allows it again.
  if (!h.noticeShown && now - h.waitStart > 60) {
    h.noticeShown = true;
    const char* text = reason == 3 ? "The game's autosave waits until you're Jason or Lucia again (a save made as "
                                     "someone else loads wrong). To save anyway: Restore Character (Failsafe) > Hold "
                                     "Saves While a Model"
                       : reason == 1 ? "The game's autosave waits while you wear a look of Wear Their Look in a "
                                       "mission: it goes ahead once the mission ends"
                                     : "The game's autosave waits until your character has a head and body again "
                                       "(Model Changer > Restore Character)";
    util::notify("%s", i18n::tr(text).c_str());
  }
}

void tick(double now) {
  // Comes first because the body test in the watch compares against the character's kept point.
  load();
  watchHeadBody(now);
  holdSaves(now);
  sessionStartPoint(now);
}

// True for as long as a hold is on, even when no save is waiting.
bool savesHeld() { return g_hold.holding; }

void resetWatch() {
  g_watch = Watch{};
  g_hold = Holding{};
  g_start = SessionPoint{};
}

}  // namespace failsafe
