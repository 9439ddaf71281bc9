// The Restore Character (Failsafe) page: how the character played is now,
// the restore points of Jason and Lucia, the restore actions and the two
// failsafe settings.
#include "body/failsafe.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/story.h"
#include "core/world.h"
#include "ui/menu.h"

namespace failsafe {
namespace {
int32_t g_page = -1;
std::string g_now;
// Negative means nothing is cached yet, so the next nowText call reads the ped.
double g_nowAt = -1;

// The job gets automatic = false, so the player sees the messages for a restore they asked for.
// The value is a function, not fixed text, so it can follow points kept after the page was built.
void restoreRow(ui::Menu& m, const char* label, const char* help, int c, bool fromGolden) {
  m.addAction(label, help, [c, fromGolden] {
     startRestoreJob(i18n::tr("Restoring your character"), [c, fromGolden] { restoreCharacter(c, fromGolden, false); });
   }).value([c, fromGolden] { return pointSummary(fromGolden ? golden(c) : latest(c)); });
}
}  // namespace

// Reads the look at most about once a second, since the row may ask for its text far more often.
// Read at 10.0, a call at 10.6 gets the kept text and one at 11.0 reads afresh. A clock that has
// gone backwards also forces a new reading.
std::string nowText() {
  const double now = util::now();
  if (g_nowAt >= 0 && now - g_nowAt < 1.0 && now >= g_nowAt) return g_now;
  g_nowAt = now;
  const int c = game::storyCharacter();
  if (c < 0) {
    g_now = i18n::tr("not Jason or Lucia");
    return g_now;
  }
  const char* name = c == 1 ? "Jason" : "Lucia";
  const std::string shown = i18n::trName("category", name, name);
  const LookSummary s = lookSummary(game::playerPed());
  // A look that can't be read shows a dash rather than a claim that the head or body is missing.
  g_now = s.readable ? util::format(i18n::tr("%s: %s").c_str(), shown.c_str(),
                                    i18n::tr(statusText(s.head, bodyOk(s, c, false))).c_str())
                     : util::format(i18n::tr("%s: -").c_str(), shown.c_str());
  return g_now;
}

// The points and settings are loaded first, because the rows and toggles below show them.
void buildPage(ui::Menu& m) {
  load();
  m.addInfo("Now", "Whether the character you play has a head and a body right now.", nowText);
  restoreRow(m, "Restore Jason",
             "Puts Jason back to his latest restore point: his body, wardrobe and outfit exactly. Works even when he's "
             "invisible. Switches you to Jason first.",
             1, false);
  restoreRow(m, "Restore Jason (First Good Point)",
             "The same, from the first good look ever kept for Jason. Later sessions never replace it, so it survives "
             "a damaged save.",
             1, true);
  restoreRow(m, "Restore Lucia",
             "Puts Lucia back to her latest restore point: her body, wardrobe and outfit exactly. Works even when "
             "she's invisible. Switches you to Lucia first.",
             0, false);
  restoreRow(m, "Restore Lucia (First Good Point)",
             "The same, from the first good look ever kept for Lucia. Later sessions never replace it, so it survives "
             "a damaged save.",
             0, true);
  // Goes through the same job as the single rows, so the busy flag also keeps this from
  // overlapping with them. It asks for the latest points, with the first good one standing in
  // where there is no latest.
  m.addAction("Restore Both Characters", "Restores Jason and Lucia one after the other, ending on the one you play now.",
              [] { startRestoreJob(i18n::tr("Restoring your character"), restoreBothLatest); });
  m.addAction("Save Current As Restore Point",
              "Keep what your character wears now as their restore point. Only a whole look (head and body) can be "
              "kept.",
              saveCurrentAsPoint);
  // Both toggles hand over save as their callback, so a changed setting is written without a
  // separate step.
  m.addToggle("Repair Automatically", repairAutoOption(),
              "When the character you play has no head or no body for a few seconds (a save made in another look), "
              "Lumicade restores them by itself, and your look from Wear Their Look goes back on. On by default.",
              save)
      .since("0.13.1");
  m.addToggle("Hold Saves While a Model", holdSavesModelOption(),
              "The game's autosaves wait while you're a model, an animal or an NPC, and go through once you're Jason "
              "or Lucia again: a save made as someone else loads you in it. Off: the game saves as usual (Repair "
              "Automatically still puts a broken character right after a load). On by default.",
              save)
      .since("0.13.1");
  m.addInfo("Good to Know",
            "Lumicade saves a restore point for Jason and Lucia on its own, before your first change each session. A "
            "restored look is kept for your next save, and the game's autosave waits while you're not Jason or Lucia "
            "(Hold Saves While a Model).",
            [] { return std::string(); });
}

// Can be called repeatedly. The kept number is trusted only while it is in range and still carries
// this page's key, since page numbers may shift when the list changes.
int32_t registerPage() {
  if (g_page < 0 || g_page >= ui::pageCount() || ui::pageKey(g_page) != "restore_failsafe") {
    // Looked up by key before adding, so a page that merely moved is reused instead of appearing
    // twice.
    g_page = ui::findPage("restore_failsafe");
    if (g_page < 0) g_page = ui::addPage("Restore Character (Failsafe)", "restore_failsafe");
    ui::page(g_page).remember = false;
    ui::page(g_page).builder = buildPage;
  }
  return g_page;
}

// Forgets the cached status so the next call reads the ped at once, even within the same second.
// The page number stays, as registerPage checks it anyway.
void resetPage() {
  g_now.clear();
  g_nowAt = -1;
}

}  // namespace failsafe
