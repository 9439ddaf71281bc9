// The Finishes page (a weapon's finish region groups) and the Finish page
// (one list row per region of the group shown).
#include "core/format.h"
#include "core/i18n.h"
#include "ui/menu.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace wmods {

void buildFinishesPage(ui::Menu& page) {
  const uint32_t weapon = selectedWeapon();
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  page.title = weapons::displayName(weapon) + " - " + i18n::tr("Finishes");
  for (const char* group : kRegionGroups) {
    int count = 0;
    for (uint16_t s = 0; s < row->slotCount; ++s) {
      const SlotRow& slot = kSlotRows[row->firstSlot + s];
      // The condition adds 1 for a match and 0 otherwise. Groups left at 0 get no link.
      count += slot.region && slotKindName(slot.kind, true) == group;
    }
    if (count <= 0) continue;
    const std::string name = group;
    // The link hands on the untranslated group name, because buildFinishRegionPage compares it
    // with slotKindName's raw text; a translated name would match no slot.
    page.addLink(group, pages().finish, "Its color and coating (or stain, or pattern): the game's own palette.",
                 [name] { selectedRegion() = name; })
        .value([count] { return util::format("%d", count); });
  }
}

void buildFinishRegionPage(ui::Menu& page) {
  const uint32_t weapon = selectedWeapon();
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  const std::string group = selectedRegion();
  page.title = i18n::tr(group);
  readShownWeapon();
  const bool read = shownStateRead();
  int n = 0;
  for (uint16_t s = 0; s < row->slotCount; ++s) {
    const size_t index = row->firstSlot + s;
    const SlotRow& slot = kSlotRows[index];
    if (!slot.region || slotKindName(slot.kind, true) != group) continue;
    ++n;
    Choices choices = slotChoices(slot);
    int* entry = choiceEntry(slot, choices);
    const std::string name = slotKindName(slot.kind, false);
    // Only a second or later "Finish" row gets its number, so two of them read "Finish" and
    // "Finish 2".
    std::string label = name == "Finish" && n >= 2 ? i18n::tr("Finish") + util::format(" %d", n) : i18n::tr(name);
    const std::string help =
        util::format(i18n::tr("%d to choose from. Left / Right to choose, Enter to apply it; Game's Own takes it off.")
                         .c_str(),
                     (int)choices.hashes.size() - 1);
    page.addList(label, entry, choices.labels, help, nullptr).noRemember();
    // The choices are captured by value, while entry is a pointer read when Enter is pressed, so
    // it must outlive the page's rows and gives the choice shown at that moment.
    page.onEnter([weapon, index, entry, choices] {
      const int i = *entry;
      if (i < 0 || (size_t)i >= choices.hashes.size()) return;
      // Entry 0 carries hash 0, which makes the queued job take the finish off.
      queueFit(weapon, index, choices.hashes[i], choices.labels[i]);
    });
    if (!read) page.notInThisBuild();
  }
}

}  // namespace wmods
