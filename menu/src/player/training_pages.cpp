// The Training Levels page and the two character pages.
#include <cstdio>
#include <string>

#include "core/i18n.h"
#include "core/log.h"
#include "player/profile_game.h"
#include "player/training.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace trainingMenu {

namespace {
// All -1 until registerPage fills them, which is why pageSlotOf turns negative pages away before
// it compares: a page of -1 would otherwise match an unfilled entry and pass as the root.
int32_t g_pages[3] = {-1, -1, -1};  // root, Jason, Lucia
const char* const kStatNames[3] = {"Strength", "Cardio", "Focus"};

// Negative stands for a value that couldn't be read; 0 is a real reading and prints as "0".
std::string dash(int v) { return v < 0 ? "-" : std::to_string(v); }

// The root page's text for one character. One failed read blanks all three numbers. Levels are
// stored from 0 and shown from 1, so stored 0, 1, 3 reads "1 / 2 / 4".
std::string levelsText(int slot) {
  if (!(available() & (1 << slot))) return "";
  Triple t[3];
  for (int s = 0; s < 3; ++s)
    if (!readStat(slot, s, &t[s])) return "";
  char text[48];
  snprintf(text, sizeof text, "%d / %d / %d", t[0].level + 1, t[1].level + 1, t[2].level + 1);
  return text;
}

void beginPoints(int slot, int stat, const std::string& label) {
  Triple t;
  if (!readStat(slot, stat, &t)) {
    util::notify("Training data is not ready.");
    ui::refresh();
    return;
  }
  // Kept by value in the callback, so pointsEntered gets the level seen when the entry opened,
  // even if the game has raised it while the player typed.
  const int32_t level = t.level;
  ui::beginTextEntry(label, std::to_string(t.points),
                     [slot, stat, level](const std::string& text) { pointsEntered(slot, stat, text, level); });
}

// Rebuilds the rows from fresh reads. The first stat that fails ends the reading and the whole
// page takes the not-ready form, so no row shows a default Triple as if it were data.
void buildCharacter(int slot, ui::Menu& m) {
  m.rows.clear();
  Triple t[3];
  bool ready = (available() & (1 << slot)) != 0;
  for (int s = 0; s < 3 && ready; ++s) ready = readStat(slot, s, &t[s]);
  if (ready) {
    for (int s = 0; s < 3; ++s) {
      // The rows hold pointers to this Lock's fields. They can't point into t, which is gone when
      // the function returns.
      Lock& l = lock(slot, s);
      l.levelShown = t[s].level + 1;
      l.workoutsShown = t[s].workouts;
      const std::string name = kStatNames[s];
      // Lucia's strength (slot 1, stat 0) goes up to a shown 5, stored as 4; the others stop at a
      // shown 4, stored as 3.
      const int top = slot == 1 && s == 0 ? 5 : 4;
      m.addInt(name + " Level", &l.levelShown, 1, top, 1, "%d",
               "Set the training level. Changing level starts its workout progress at zero.",
               [slot, s] { levelChanged(slot, s); });
      // Focus (stat 2) gets no Workouts row, only level, points and lock.
      if (s != 2)
        m.addInt(name + " Workouts", &l.workoutsShown, 0, 3, 1, "%d",
                 "Completed workouts within this level. Adjust these without changing level.",
                 [slot, s] { workoutsChanged(slot, s); });
      const std::string label = name + " Points";
      m.addAction(label, "Points earned in this level. Enter a whole number. The game decides when you level up.",
                  [slot, s, label] { beginPoints(slot, s, label); })
          .value([slot, s] {
            // Read again whenever the row asks for its text, since t holds only what was true at
            // build time. A failed read leaves the text empty.
            Triple now;
            return readStat(slot, s, &now) ? std::to_string(now.points) : std::string();
          });
      m.addToggle("Lock Current " + name, &l.locked,
                  "Keep the current level and progress between sessions. Changing a value here updates what's kept.",
                  [slot, s] { lockChanged(slot, s); });
    }
    m.addAction("Max Out Training",
                "Strength, cardio and focus to level 4, the highest workouts give. Max health and stamina rise with "
                "them.",
                [slot] { maxOut(slot); });
  } else {
    m.addInfo("Training data is not ready.",
              profilegame::build() == profilegame::kKnownBuild
                  ? "Training controls appear when the game loads this character's data."
                  : "Training levels require GTA VI game build 1.0.2.1.",
              nullptr);
    // Without data a saved lock can still be turned off. Stats that aren't locked get no row, so
    // no new lock can be made from values nobody has read.
    for (int s = 0; s < 3; ++s) {
      Lock& l = lock(slot, s);
      if (!l.locked) continue;
      m.addToggle(std::string("Lock Current ") + kStatNames[s], &l.locked, "Turn off this saved lock.",
                  [slot, s] { lockChanged(slot, s); });
    }
  }
  m.addInfo("Max Health", "Your character's max health. Each strength level adds 10, like the game's workouts.",
            [slot] { return dash(vitals(slot).maxHealth); });
  m.addInfo("Max Stamina",
            "The character's maximum stamina. Each cardio level adds 10, as the game's own workouts do.",
            [slot] { return dash(vitals(slot).maxStamina); });
  m.addInfo("Muscle / Weight", "The body the game shows for this character's strength and weight (0 to 100).",
            [slot] {
              const Vitals v = vitals(slot);
              return dash(v.muscle) + " / " + dash(v.weight);
            });
  const int c = game::storyCharacter();
  // The game counts the characters the other way round: 1 is slot 0 (Jason), 0 is slot 1 (Lucia).
  // Anyone else gives -1, which matches no slot, so neither page shows Health.
  if ((c == 1 ? 0 : c == 0 ? 1 : -1) == slot)
    m.addInfo("Health", "Your health right now, and the most it can be.", [slot] {
      const Vitals v = vitals(slot);
      // Health of 0 is shown, as in "0 / 200", but a maximum of 0 counts as unread.
      if (v.health < 0 || v.healthMax <= 0) return std::string("-");
      return std::to_string(v.health) + " / " + std::to_string(v.healthMax);
    });
  m.addInfo("Updating body appearance",
            "After changing strength, save once and reload that same save to refresh the visible body.", nullptr);
}
}  // namespace

int pageSlotOf(int32_t page) {
  if (page < 0) return -2;
  if (page == g_pages[0]) return -1;
  if (page == g_pages[1]) return 0;
  if (page == g_pages[2]) return 1;
  return -2;
}
bool isTrainingPage(int32_t page) { return pageSlotOf(page) != -2; }

int32_t registerPage() {
  load();
  g_pages[0] = ui::addPage("Training Levels", "training_levels");
  g_pages[1] = ui::addPage("Jason", "training_jason");
  g_pages[2] = ui::addPage("Lucia", "training_lucia");
  const char* help = "Set this character's strength, cardio and focus, or hold the values they have now.";
  // The links need the character pages' numbers, so all three pages are added before the root's
  // rows. The order in g_pages is also what pageSlotOf relies on: entry 1 is slot 0, entry 2 is
  // slot 1.
  ui::Menu& root = ui::page(g_pages[0]);
  root.addLink("Jason", g_pages[1], help, nullptr).value([] { return levelsText(0); });
  root.addLink("Lucia", g_pages[2], help, nullptr).value([] { return levelsText(1); });
  for (int i = 0; i < 3; ++i) ui::page(g_pages[i]).remember = false;
  ui::page(g_pages[1]).builder = [](ui::Menu& m) { buildCharacter(0, m); };
  ui::page(g_pages[2]).builder = [](ui::Menu& m) { buildCharacter(1, m); };
  return g_pages[0];
}

}  // namespace trainingMenu
