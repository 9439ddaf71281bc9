// Whole setups: the game's builds of a weapon and their page, the stock, best
// and random plans, and the one job that fits a plan.
#include <mutex>
#include <random>

#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "ui/menu.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
// The seeding runs once, on the first call, so later random plans carry on one sequence instead of
// starting it again.
std::mt19937& generator() {
  static std::once_flag once;
  static std::mt19937 g;
  std::call_once(once, [] { g.seed(std::random_device{}()); });
  return g;
}

// The wanted stat weighs a hundredfold and the other two only settle near ties: in mode 1,
// handling 2, accuracy -1 and range 3 give 200 - 1 + 3 = 202. A null part (the empty choice or a
// palette finish) scores 0, so leaving a slot empty beats a part with a negative score.
int score(const PartRow* part, int mode) {
  if (!part) return 0;
  const int h = part->handling, a = part->accuracy, r = part->range;
  if (mode == 1) return 100 * h + a + r;
  if (mode == 2) return 100 * a + h + r;
  return 100 * r + h + a;
}
}  // namespace

// Gives at most one entry per slot, in table order, each holding the slot's index among all slot
// rows rather than its hash. Skipped slots get no entry at all.
std::vector<PlanEntry> planSetup(const WeaponRow& row, int mode, bool withFinishes) {
  std::vector<PlanEntry> plan;
  for (uint16_t s = 0; s < row.slotCount; ++s) {
    const uint32_t index = row.firstSlot + s;
    const SlotRow& slot = kSlotRows[index];
    if (slot.region && !withFinishes) continue;
    const Choices choices = slotChoices(slot);
    // The random range and the final lookup below both need at least one choice.
    if (choices.hashes.empty()) continue;
    const int current = currentChoice(slot, choices);
    // In mode 0 a finish region keeps this first choice, as does a part slot with no stock-flagged
    // option.
    int pick = 0;
    if (mode == 4) {
      // Both ends of the distribution are inclusive, hence the - 1.
      std::uniform_int_distribution<int> pickOne(0, (int)choices.hashes.size() - 1);
      pick = pickOne(generator());
    } else if (mode >= 1 && mode <= 3) {
      // Palette finishes have no stats and would all score 0, so the first one would replace the
      // player's finish.
      if (slot.region) continue;
      int best = current, bestScore = -1000;
      for (size_t i = 0; i < choices.hashes.size(); ++i) {
        const int sc = score(choices.parts[i], mode);
        // Strictly greater, so the earliest of equal choices wins: scores 0, 101, 101 pick index
        // 1.
        if (sc > bestScore) best = (int)i, bestScore = sc;
      }
      pick = best;
    } else if (!slot.region) {
      for (size_t i = 0; i < choices.parts.size(); ++i)
        if (choices.parts[i] && (choices.parts[i]->flags & kStock)) pick = (int)i;
    }
    plan.push_back({index, choices.hashes[pick]});
  }
  return plan;
}

// Looks each build item up among the weapon's slots; an item whose slot the weapon lacks adds
// nothing. Five parts and one finish give the name "A, B, C + 2 more, 1 finish", while the details
// list all six.
BuildText describeBuild(const WeaponRow& weapon, const BuildRow& build) {
  std::vector<std::string> parts, details;
  int finishes = 0;
  for (uint16_t i = 0; i < build.itemCount; ++i) {
    const BuildItem& item = kBuildItems[build.firstItem + i];
    for (uint16_t s = 0; s < weapon.slotCount; ++s) {
      const SlotRow& slot = kSlotRows[weapon.firstSlot + s];
      if (slot.hash != item.slot) continue;
      const Choices choices = slotChoices(slot);
      std::string label;
      for (size_t c = 0; c < choices.hashes.size(); ++c)
        if (choices.hashes[c] == item.part) label = choices.labels[c];
      const std::string name = i18n::tr(slotKindName(slot.kind, false));
      const std::string shown = slot.region ? i18n::tr(slotKindName(slot.kind, true)) + " " + name : name;
      details.push_back(shown + ": " + label);
      if (slot.region)
        ++finishes;
      else
        parts.push_back(label);
      break;
    }
  }
  BuildText text;
  for (size_t i = 0; i < parts.size() && i < 3; ++i) text.name += (i ? ", " : "") + parts[i];
  if (parts.size() > 3) text.name += util::format(" + %d more", (int)parts.size() - 3);
  if (finishes > 0) {
    if (!text.name.empty()) text.name += ", ";
    text.name += util::format(finishes == 1 ? "%d finish" : "%d finishes", finishes);
  }
  for (size_t i = 0; i < details.size(); ++i) text.details += (i ? "; " : "") + details[i];
  return text;
}

bool queueSetup(uint32_t weapon, std::vector<PlanEntry> plan, const std::string& label) {
  // The job holds its own copies of the plan and label, since it may run after the caller has
  // returned.
  return jobs::enqueue(util::format("Fitting %s", label.c_str()).c_str(),
                       [weapon, plan = std::move(plan), label] { partsJob(weapon, plan, label); });
}

void applyBuild(uint32_t weapon, const BuildRow& build, int number) {
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  const std::string label = util::format("Game Build %d", number);
  // The stock plan comes first, so slots the build doesn't name go back to stock. Finishes are
  // included because the loop below only overwrites existing entries and adds none.
  std::vector<PlanEntry> plan = planSetup(*row, 0, true);
  for (uint16_t i = 0; i < build.itemCount; ++i) {
    const BuildItem& item = kBuildItems[build.firstItem + i];
    for (PlanEntry& entry : plan)
      if (kSlotRows[entry.slot].hash == item.slot) entry.part = item.part;
  }
  queueSetup(weapon, std::move(plan), label);
}

void runSetup(uint32_t weapon, int mode) {
  static const char* const kLabels[] = {"Stock Setup", "Best Handling", "Best Accuracy", "Best Range",
                                        "Random Setup"};
  const WeaponRow* row = rowOf(weapon);
  // The mode also indexes kLabels, so it is checked before use.
  if (!row || mode < 0 || mode > 4) return;
  // Only the stock and random setups touch finishes.
  queueSetup(weapon, planSetup(*row, mode, mode == 0 || mode == 4), i18n::tr(kLabels[mode]));
}

void buildBuildsPage(ui::Menu& page) {
  const uint32_t weapon = selectedWeapon();
  page.title = weapons::displayName(weapon) + " - " + i18n::tr("Game Builds");
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  readShownWeapon();
  const bool read = shownStateRead();
  // Build rows name their weapon by its position in kWeaponRows, not by hash.
  const size_t index = (size_t)(row - kWeaponRows);
  int number = 0;
  for (size_t b = 0; b < kBuildRowCount; ++b) {
    const BuildRow& build = kBuildRows[b];
    if (build.weapon != index) continue;
    const BuildText text = describeBuild(*row, build);
    // Counts this weapon's builds only; the row's title and its job's "Game Build" label share the
    // number.
    const int n = ++number;
    page.addAction(util::format("%d. %s", n, text.name.c_str()),
                   util::format("Fits this whole setup (the rest stock): %s.", text.details.c_str()),
                   [weapon, build, n] { applyBuild(weapon, build, n); });
    if (!read) page.notInThisBuild();
  }
}

}  // namespace wmods
