// Restore Original Character and the per-frame step that watches the player
// while they play another ped: the Restore key, the first-time notices and
// the Phone Guard.
#include "body/failsafe.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "services/featurecalls.h"
#include "ui/hotkeys.h"
#include "ui/nav.h"

namespace peds {

namespace {
// Brings the player back to their own character, on request or when the Phone Guard sees the phone
// come up on another model. The Restore key leads from tick to queueRestore, which admits one job
// at a time, and runRestore then undoes the other body, the worn look and the character swap in
// that order. tick also checks four times a second at most whether the player is away, for the
// first-time notices and the guard. The guard queues its own, shorter job.
constexpr int kRestoreHotkey = 9;
constexpr uint64_t kPhoneTask = 0x7D0DA88AD501AD08ull;  // IS_PED_RUNNING_MOBILE_PHONE_TASK

// True from queueRestore until runRestore ends, so repeated presses queue nothing more.
bool g_restoring = false;
double g_nextCheck = 0;
// The answer of the last check; the notices appear on the change from home to away, not on each
// check.
bool g_wasAway = false;
bool g_noticesShown = false;
// Set once the guard has acted, and cleared when the phone task is over, so one appearance of the
// phone queues one restore.
bool g_phoneLatch = false;

// Clears the flag on each way out of runRestore. Without it an early return would leave the
// Restore key dead.
struct RestoringOff {
  ~RestoringOff() { g_restoring = false; }
};

void guardRestore() {
  // Asked again because the player may have come back while the job waited.
  if (!game::isAway()) return;
  if (game::restoreOriginalCharacter())
    util::notify("Phone Guard: back to your story character (Contacts crash the game while you're a model)");
  else
    util::notifyResult("Phone Guard couldn't switch back (Torvalen.log): don't open Contacts as a model");
}

void phoneGuardCheck() {
  const Entity player = game::playerPed();
  if (player.zero() || !game::entityExists(player)) return;
  if (!game::askBool(kPhoneTask, player, false)) {
    g_phoneLatch = false;
    return;
  }
  if (g_phoneLatch) return;
  g_phoneLatch = true;
  util::log("phone guard: the phone came up on %llX:%llX (model 0x%016llX): restoring the story character",
            (unsigned long long)player.a, (unsigned long long)player.b,
            (unsigned long long)game::entityModel(player));
  jobs::enqueue("Restoring your character", guardRestore);
}
}  // namespace

void queueRestore() {
  util::toast("Restoring your character...");
  if (g_restoring) return;
  // Set before queueing and taken back if the queue refuses, as then no job will clear it.
  g_restoring = true;
  if (!jobs::enqueue("Restoring your character", runRestore)) g_restoring = false;
}

void alreadyYourselfNotice() {
  // A played character without head or body is repaired instead of being told that all is well.
  if (failsafe::playedLacksHeadOrBody()) {
    failsafe::restore(-1, false);
    return;
  }
  const int lead = game::storyCharacter();
  if (lead == -1) {
    util::notify("You're already your own character");
    return;
  }
  util::notify("You're already your own character, %s. To play %s: Player > Jason & Lucia > Swap Character",
               i18n::tr(lead == 1 ? "Jason" : "Lucia").c_str(), i18n::tr(lead == 1 ? "Lucia" : "Jason").c_str());
}

void runRestore() {
  RestoringOff off;
  // Waits out a fade or a running switch, but for 100 rounds at most; then it goes on regardless.
  for (int i = 0; i < 100 && (game::screenFadedOut() || game::switchInProgress()); ++i) hookapi::scriptWait(100);
  settings::call::stopStayUndressed("you restored your character");
  const bool inBody = game::isInOtherBody();
  const bool lookOn = wearlook::anyLookOrGuard();
  // A swap counts only while the character played differs from the one swapped from. It is a
  // function because the steps below can change the answer.
  const auto swapInForce = [] { return game::swappedFrom() >= 0 && game::swappedFrom() != game::storyCharacter(); };
  const bool swapped = swapInForce();
  if (inBody) {
    std::string error;
    // The body comes first. If this fails, look and swap are still untouched and a later press can
    // start over.
    if (!game::restoreOriginalCharacter(&error)) {
      const std::string why = error.empty() ? i18n::tr("the game didn't hand control back") : i18n::tr(error);
      util::notify("Couldn't switch back yet: %s. Press it again in a moment (Torvalen.log has each step)",
                   why.c_str());
      return;
    }
  } else if (!lookOn && !swapped) {
    alreadyYourselfNotice();
    return;
  }
  // Only the lead not played wears a look: the revert takes it off them once
  // they are played, and the player is told so.
  const int played = game::storyCharacter();
  const int wearing = lookOn ? wearlook::onMask() : 0;
  // Bit 0 stands for Lucia and bit 1 for Jason. Playing Jason (1) with a mask of 1 gives true,
  // with 3 false, as he wears one too. Testing played >= 0 first avoids a shift by -1.
  const bool otherOnly = played >= 0 && !(wearing & (1 << played)) && (wearing & (1 << (1 - played)));
  int result = 0;
  if (lookOn) {
    std::string message;
    result = wearlook::revert(&message, 0);
    if (result < 0) {
      ui::refresh();
      return;
    }
  }
  bool switchedBack = false;
  // Asked anew rather than taken from swapped, since the restore above may already have changed
  // who is played.
  if (swapInForce()) {
    if (!wearlook::undoMatchBodySwap()) {
      ui::refresh();
      return;
    }
    switchedBack = true;
  }
  // A restore that gave the other story character has said so.
  const bool asOther = inBody && game::restoredAsOther();
  // "Yourself again" is held back when the swap was undone, when the restore gave the other
  // character, or when only the other lead's look was switched off. If nothing at all was undone,
  // the player gets the notice for being themselves already.
  if (inBody || result != 0) {
    if (!switchedBack && !asOther && (inBody || !otherOnly)) util::notify("You're yourself again");
  } else if (!switchedBack) {
    alreadyYourselfNotice();
    return;
  }
  if (otherOnly && result > 0) {
    const std::string other = i18n::tr(played == 1 ? "Lucia" : "Jason");
    util::notify("%s's look is switched off: %s keeps wearing it until you play %s again, then it comes off",
                 other.c_str(), other.c_str(), other.c_str());
  }
  ui::refresh();
}

void tick(double now) {
  // Read before the time check, or presses between two checks would be lost.
  if (ui::hotkeyPressed(kRestoreHotkey)) queueRestore();
  // Nothing is checked while a job runs, so the guard doesn't cut into a model change under way.
  if (now < g_nextCheck || jobs::busy()) return;
  g_nextCheck = now + 0.25;
  const bool away = game::isAway();
  if (away && !g_wasAway && !g_noticesShown) {
    g_noticesShown = true;
    util::notifyResult(
        "As a model the story can't find Jason or Lucia: no character swap, partner, talking, missions, phone Contacts "
        "or shops until Restore Original Character");
    util::notify(
        "To restyle Jason or Lucia, use the Wardrobe as them (Character Looks has their mission looks): it changes "
        "them in place");
  }
  g_wasAway = away;
  if (phoneGuard() && away) {
    phoneGuardCheck();
    return;
  }
  // Cleared while the player is home or the guard is off, so the next phone seen is acted on.
  g_phoneLatch = false;
}

void tickStep(double now, float) { tick(now); }

// A next check of 0 lets the following tick look at once.
void resetStory() {
  g_restoring = false;
  g_nextCheck = 0;
  g_wasAway = false;
  g_noticesShown = false;
  g_phoneLatch = false;
  resetStarred();
}

}  // namespace peds
