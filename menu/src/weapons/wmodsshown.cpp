// The weapon the Customize Weapons pages show and what was last read of the
// player's copy of it; which choice of a slot shows as current.
#include "core/world.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
uint32_t g_selected = 0;
WeaponState g_shown;
bool g_shownRead = false;
std::string g_reason;
}  // namespace

uint32_t& selectedWeapon() { return g_selected; }
const WeaponState& shownState() { return g_shown; }
bool shownStateRead() { return g_shownRead; }
const std::string& shownReason() { return g_reason; }

void readShownWeapon() {
  g_reason.clear();
  g_shownRead = readWeapon(game::playerPed(), g_selected, g_shown, &g_reason);
}

int currentChoice(const SlotRow& slot, const Choices& choices) {
  if (g_shownRead) {
    const WeaponRow* row = rowOf(g_shown.weapon);
    for (const FittedItem& item : g_shown.items) {
      if (item.slot != slot.hash || !item.fitted || !onBuild(item, row)) continue;
      for (size_t i = 0; i < choices.hashes.size(); ++i)
        if (choices.hashes[i] == item.item) return (int)i;
    }
  }
  if (choices.hasEmpty) return 0;
  for (size_t i = 0; i < choices.parts.size(); ++i)
    if (choices.parts[i] && (choices.parts[i]->flags & kStock)) return (int)i;
  return 0;
}

void resetShownForTests() {
  g_selected = 0;
  g_shown = WeaponState{};
  g_shownRead = false;
  g_reason.clear();
}

}  // namespace wmods
