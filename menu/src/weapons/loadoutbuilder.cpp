// The loadout builder: six places (two long guns, two handguns, melee, a
// throwable), each from every weapon of its kind or Keep; filled from what
// the player carries or from a saved slot, equipped or saved back.
#include <algorithm>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"

namespace weapons {

const char* const kPlaceNames[kPlaceCount] = {"Long Gun 1", "Long Gun 2", "Handgun 1", "Handgun 2", "Melee",
                                              "Throwable"};
// Read with the same index as kPlaceNames, so the two lists must keep one order. Two places of one
// kind draw from the same options.
const int kPlaceKinds[kPlaceCount] = {kLongGuns, kLongGuns, kHandguns, kHandguns, kMelee, kThrowable};

namespace {
// A choice of 0 is Keep, and k stands for entry k - 1 in the options of the place's kind, so
// choices mean something only against the lists they were made from. editing is the saved slot
// being changed, or -1 for a new loadout.
struct Builder {
  std::vector<uint32_t> options[kKindCount];
  int32_t choices[kPlaceCount] = {};
  int editing = -1;
};
Builder g;

bool contains(const std::vector<uint32_t>& list, uint32_t hash) {
  return std::find(list.begin(), list.end(), hash) != list.end();
}
}  // namespace

// buildKinds comes first because kindOf sorts each weapon into its list. The lists are refilled in
// place, so references from builderOptions see the new contents.
void buildBuilderLists() {
  buildKinds();
  for (auto& list : g.options) list.clear();
  for (const Weapon& w : catalogue().weapons) g.options[kindOf(w.hash)].push_back(w.hash);
}

// A kind out of range gets the list for kOtherKind instead of reading past the array.
const std::vector<uint32_t>& builderOptions(int kind) { return g.options[kind < 0 || kind >= kKindCount ? kOtherKind : kind]; }
int32_t* builderChoices() { return g.choices; }
int& builderEditingSlot() { return g.editing; }

// Uses the lists as they stand, so they must have been built before. Keep and choices beyond the
// list add nothing, which makes an all-Keep builder an empty loadout.
Loadout builderLoadout() {
  Loadout out;
  out.name = i18n::tr("your loadout");
  for (int p = 0; p < kPlaceCount; ++p) {
    const std::vector<uint32_t>& list = g.options[kPlaceKinds[p]];
    const int32_t k = g.choices[p];
    if (k > 0 && (size_t)k <= list.size() && list[(size_t)k - 1]) out.weapons.push_back(list[(size_t)k - 1]);
  }
  return out;
}

// Each kind has its own cursor, so its weapons fill its places in turn: of three long guns the
// first two take the two places and the third is left out. A weapon absent from the options still
// uses up its place, which stays on Keep.
void fillBuilderFrom(const std::vector<uint32_t>& weapons) {
  buildBuilderLists();
  std::fill(std::begin(g.choices), std::end(g.choices), 0);
  std::vector<uint32_t> sorted[kKindCount];
  sortByKind(weapons, sorted, nullptr);
  size_t cursor[kKindCount] = {};
  for (int p = 0; p < kPlaceCount; ++p) {
    const int kind = kPlaceKinds[p];
    if (cursor[kind] >= sorted[kind].size()) continue;
    const uint32_t w = sorted[kind][cursor[kind]++];
    const std::vector<uint32_t>& list = g.options[kind];
    const auto at = std::find(list.begin(), list.end(), w);
    if (at != list.end()) g.choices[p] = (int32_t)(at - list.begin()) + 1;
  }
}

// Leaves no slot in editing, so saving looks for a free one.
void openBuilderFromCarried() {
  g.editing = -1;
  fillBuilderFrom(captureLoadout(game::playerPed(), "").weapons);
}

// The saved loadouts must be loaded before the slot is read.
void openBuilderFromSlot(int slot) {
  loadSavedLoadouts();
  g.editing = slot;
  fillBuilderFrom(savedSlot(slot).weapons);
}

void saveBuilderLoadout() {
  Loadout loadout = builderLoadout();
  if (loadout.weapons.empty()) {
    util::notify("Pick at least one weapon first");
    return;
  }
  loadSavedLoadouts();
  const int slot = g.editing >= 0 ? g.editing : firstFreeSlot();
  if (slot < 0) {
    util::notify("Every slot is used: Add More Slots on Loadouts first");
    return;
  }
  // What the slot held is read before it is overwritten: setups and the weapon in hand carry over
  // for weapons still chosen and drop away with the others.
  const Loadout old = savedSlot(slot);
  for (const wmods::Setup& s : old.setups)
    if (contains(loadout.weapons, s.weapon)) loadout.setups.push_back(s);
  if (old.inHand && contains(loadout.weapons, old.inHand)) loadout.inHand = old.inHand;
  // Slots count from 0 but are named from 1, so an empty slot 2 proposes "Loadout 3".
  const std::string proposed = old.weapons.empty() ? util::format("Loadout %d", slot + 1) : old.name;
  const bool edited = g.editing >= 0;
  // The name arrives later, so slot, loadout and edited are captured by value and the builder may
  // change meanwhile.
  ui::beginTextEntry(i18n::tr("Name this loadout:"), proposed, [slot, loadout, edited](const std::string& typed) {
    storeLoadoutAs(slot, loadout, typed, edited);
  });
}

void buildLoadoutBuilderPage(ui::Menu& m) {
  buildBuilderLists();
  loadSavedLoadouts();
  for (int p = 0; p < kPlaceCount; ++p) {
    std::vector<std::string> options{i18n::tr("Keep")};
    for (uint32_t w : g.options[kPlaceKinds[p]]) options.push_back(i18n::trNameHash("weapon", w, englishName(w)));
    // A list may have shrunk since the choice was made. With 4 weapons there are 5 options, so 4
    // is still valid and 5 falls back to Keep. This has to precede addList, which takes the
    // choice's address.
    if ((size_t)g.choices[p] >= options.size() || g.choices[p] < 0) g.choices[p] = 0;
    m.addList(kPlaceNames[p], &g.choices[p], options,
              "Keep leaves whatever you carry there. Weapons sort into slots the way the game carries them.", nullptr)
        .rawOptions();
  }
  m.addAction("Equip This Loadout",
              "Puts these weapons on your body with full ammo. What they replace is removed, not dropped.",
              [] { equipLoadout(builderLoadout(), true); });
  // The label follows editing as it was when the page was built.
  m.addAction(g.editing >= 0 ? "Save Back to Its Slot" : "Save As Loadout...",
              "Saves these choices as a loadout. Weapons the loadout already had keep their parts and finishes.",
              saveBuilderLoadout);
  // Unlike openBuilderFromCarried this leaves editing alone, so a slot being edited is still the
  // one saved to.
  m.addAction("Start From What I Carry", "Fill the places with your current weapons.", [] {
    fillBuilderFrom(captureLoadout(game::playerPed(), "").weapons);
    ui::refresh();
  });
  m.addAction("Clear Choices", "Every place back to Keep.", [] {
    std::fill(std::begin(g.choices), std::end(g.choices), 0);
    ui::refresh();
  });
}

void resetBuilderForTests() { g = Builder{}; }

}  // namespace weapons
