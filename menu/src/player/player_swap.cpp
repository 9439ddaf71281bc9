// Swapping between Jason and Lucia from the Jason & Lucia page and the model
// changer.
#include "core/custody.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "player/pages.h"
#include "ui/nav.h"

namespace player {

namespace {
// Set by swapRow before the job is queued and cleared at the end of swapJob, so presses in between
// only toast.
bool g_swapBusy = false;

// Uses the numbering of storyCharacter, 1 or 0, so 1 - target names the other character.
const char* nameOf(int target) { return target == 1 ? "Jason" : "Lucia"; }

void swapJob(bool away) {
  std::string reason;
  if (away && !game::restoreOriginalCharacter(&reason)) {
    util::notify("Couldn't swap: the way back from the model didn't work: %s",
                 reason.empty() ? i18n::tr("the game didn't hand control back").c_str() : reason.c_str());
  } else {
    // Read after the way back, which can change the answer. Only 0 and 1 go on, because 1 - c
    // would make 2 out of -1.
    const int c = game::storyCharacter();
    if (c == 0 || c == 1) {
      const int target = 1 - c;
      reason.clear();
      const int result = swapCharacter(target, &reason);
      swapNotice(target, result, reason);
    } else {
      util::notify("Swap Character works as Jason or Lucia");
    }
  }
  ui::refresh();
  g_swapBusy = false;
}
}  // namespace

void swapRow() {
  if (g_swapBusy) {
    util::toast("Swapping character...");
    return;
  }
  const bool away = game::isAway();
  // Being away is let through even at -1, because the job gets the story character back first.
  if (game::storyCharacter() == -1 && !away) {
    util::notify("Swap Character works as Jason or Lucia");
    return;
  }
  g_swapBusy = true;
  util::toast("Swapping character...");
  // A job that wasn't queued can't clear the flag, so it is cleared here or the row would stay
  // busy.
  if (!jobs::enqueue("Swapping character", [away] { swapJob(away); })) g_swapBusy = false;
}

// Gives 1 when the character changed, 0 when it was the target already and -1 on failure. The
// reason may be null and is written only on failure.
int swapCharacter(int target, std::string* reason) {
  std::string why;
  if (game::isAway()) {
    util::log("swap to %s: you're a model or an NPC: back to your story character first", nameOf(target));
    if (!game::restoreOriginalCharacter(&why)) {
      if (reason) *reason = why.empty() ? i18n::tr("the game didn't hand control back") : why;
      return -1;
    }
    // Coming back can already land on the target. That counts as 1 and not 0, since the player did
    // change.
    if (game::storyCharacter() == target) return 1;
  }
  const int c = game::storyCharacter();
  if (c == -1) {
    if (reason) *reason = i18n::tr("you aren't Jason or Lucia right now");
    return -1;
  }
  if (c == target) return 0;
  why.clear();
  // When swappedFrom() already names the target, the earlier swap is undone; otherwise a new
  // switch is made.
  const bool ok = game::swappedFrom() == target ? game::switchBackLeadSwap(&why) > 0
                                                 : game::switchLead(target == 1, &why);
  if (ok) return 1;
  if (reason) *reason = why.empty() ? i18n::tr("the game didn't switch") : why;
  return -1;
}

void swapNotice(int target, int result, const std::string& reason) {
  const std::string name = i18n::tr(nameOf(target));
  const std::string other = i18n::tr(nameOf(1 - target));
  if (result < 0)
    util::notify("Couldn't swap to %s: %s. Try on foot, outside a vehicle or mission", name.c_str(),
                 reason.empty() ? i18n::tr("the game didn't switch").c_str() : reason.c_str());
  else if (result == 0)
    util::notify("You're already %s", name.c_str());
  else
    util::notify("You're %s now. A save keeps you as %s: swap back first if this part of the story is %s's",
                 name.c_str(), name.c_str(), other.c_str());
}

void resetSwapForTests() { g_swapBusy = false; }

std::string swapText() {
  const int c = game::storyCharacter();
  return c == 1 ? i18n::tr("to Lucia") : c == 0 ? i18n::tr("to Jason") : "-";
}

}  // namespace player
