// The Loadouts pages: what is carried by kind, saving it, the saved slots and
// a saved loadout's own page, saving over a chosen slot, the presets, and the
// favourite kind "loadout".
#include <cstdlib>
#include <string>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "services/favorites.h"
#include "services/itemkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"

namespace weapons {
namespace {
// Builds the menu pages for carried, saved and preset loadouts and ties them to the item key and
// favorites services. registerLoadoutPages creates the page ids first and attaches the builders
// afterwards, since the builders put those ids into their links. A row hands its slot to the saved
// loadout's page through openSlot(), which belongs to the slot store. Row actions capture a slot
// or preset number instead of a loadout, so a press works on what the slot holds at that moment.
// Keys coming from outside go through findLoadout to become a slot again.
struct Pages {
  int32_t loadouts = -1, builder = -1, saved = -1, saveAs = -1, presets = -1;
};
// The ids are -1 until registerLoadoutPages has run, so no page may be built before it.
Pages g_pages;

// Relies on countsText giving the translated word "stock" for a plain setup. If the two wordings
// part, stock weapons count as customised.
int customised(const Loadout& l) {
  int n = 0;
  for (const wmods::Setup& s : l.setups) n += wmods::countsText(s) != i18n::tr("stock");
  return n;
}

std::string loadoutKey(int slot) { return savedLoadoutKey(slot); }

// The slot a key names, or -1. Keys of the slot number alone (favorites made
// before) name the slot; a bare name (a key binding's title from before) the
// first loadout of that name.
int findLoadout(const std::string& key, bool oldForms) {
  loadSavedLoadouts();
  // The full key goes first, so a current key wins over the old forms. "3. Home" finds index 2
  // while that slot still carries this name. Empty slots are skipped, as their own key is an empty
  // string.
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!savedSlot(slot).weapons.empty() && ui::keyEquals(loadoutKey(slot), key)) return slot;
  // An empty key has to stop here, because it would pass the digits test below.
  if (!oldForms || key.empty()) return -1;
  if (key.find_first_not_of("0123456789") == std::string::npos) {
    // Stored numbers count from 1: "3" gives index 2, while "0" and "201" give -1. A key of digits
    // never reaches the name search, so a loadout named "12" isn't found by its bare name.
    const long n = atol(key.c_str());
    return n >= 1 && n <= kSlotCount && !savedSlot((int)n - 1).weapons.empty() ? (int)n - 1 : -1;
  }
  // Names may repeat between slots; the lowest slot wins.
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!savedSlot(slot).weapons.empty() && ui::keyEquals(savedSlot(slot).name, key)) return slot;
  return -1;
}

// The slot is chosen before the name is asked for, but what the player carries is read only when
// the typed name arrives.
void saveCurrentToFreeSlot() {
  const int slot = firstFreeSlot();
  if (slot < 0) {
    // firstFreeSlot looks only at the shown slots. With 20 shown and all used there is still room
    // to add; at 200 only saving over one is left.
    if (slotCount() < kSlotCount)
      util::notify("Every slot is used: Add More Slots, or Save Current As... over one");
    else
      util::notify("All 200 slots are used: Save Current As... over one");
    return;
  }
  ui::beginTextEntry(i18n::tr("Name this loadout:"), util::format("Loadout %d", slot + 1),
                     [slot](const std::string& typed) { saveCurrentLoadout(slot, typed); });
}
}  // namespace

std::string savedLoadoutHelp(const Loadout& l) {
  std::string help = loadoutSummary(l.weapons);
  const int n = customised(l);
  if (n > 0)
    help += " " + util::format(n == 1 ? "%d weapon with its own parts and finishes."
                                      : "%d weapons with their own parts and finishes.",
                               n);
  if (l.inHand) help += " " + util::format("In your hands: %s.", nameOf(l.inHand).c_str());
  help += " " + i18n::tr("Enter equips it, exactly as saved; Right: its page.");
  return help;
}

// The reference l serves only while the row is built. The actions read the slot again, so they
// stay right after it was saved over.
void addSavedLoadoutRow(ui::Menu& page, int slot) {
  const Loadout& l = savedSlot(slot);
  const int32_t target = g_pages.saved;
  // The label has the same pattern as the slot's key, so index 2 named Home reads "3. Home" in
  // both.
  page.addAction(util::formatEnglish("%d. %s", slot + 1, l.name.c_str()), savedLoadoutHelp(l),
                 [slot] { equipLoadout(savedSlot(slot), false); })
      .onRight(
          [slot, target] {
            // Set before the page opens, because buildSavedLoadoutPage takes its slot from here.
            openSlot() = slot;
            ui::openPage(target);
          },
          "Open")
      .thing("loadout", loadoutKey(slot));
}

void buildLoadoutsPage(ui::Menu& m) {
  buildCatalogue();
  buildKinds();
  loadSavedLoadouts();
  // Stops before kOtherKind, which has no places on the body.
  for (int kind = kLongGuns; kind <= kThrowable; ++kind) {
    const int places = kKindPlaces[kind];
    m.addInfo(kKindNames[kind], util::format("What you carry: %d place%s on your body.", places, i18n::pluralS(places)),
              [kind] { return carriedKindText(kind); });
  }
  m.addAction("Save Current Loadout...",
              "Saves what you carry exactly, in the first free slot: every weapon with its parts and finishes, and "
              "the one in your hands.",
              saveCurrentToFreeSlot);
  m.addLink("Save Current As...", g_pages.saveAs, "Saves what you carry, 1:1, into a slot you pick, replacing what's there.",
            nullptr);
  m.addLink("Build a Loadout", g_pages.builder,
            "Pick each slot yourself: 2 long guns, 2 handguns, a melee weapon and a throwable. Starts from what you "
            "carry.",
            openBuilderFromCarried);
  m.addLink("Preset Loadouts", g_pages.presets, "Assault, Close Quarters, Marksman, Heavy: ready-made, stock weapons.",
            nullptr)
      .value([] { return std::string("4"); });
  // Rows keep their slot numbers: with only slots 1 and 3 used, the list reads 1 and 3.
  for (int slot = 0; slot < slotCount(); ++slot)
    if (!savedSlot(slot).weapons.empty()) addSavedLoadoutRow(m, slot);
  m.addInfo("Free Slots", "Saved loadouts are kept in Lumicade\\loadouts_saved.ini.", freeSlotsText);
  if (slotCount() < kSlotCount)
    m.addAction("Add More Slots", util::format("10 more loadout slots (%d now, up to %d).", slotCount(), kSlotCount),
                addMoreSlots);
}

void buildSavedLoadoutPage(ui::Menu& m) {
  buildCatalogue();
  loadSavedLoadouts();
  const int slot = openSlot();
  // The open slot is -1 before a row was opened and after a delete; the page then stays without
  // rows.
  if (slot < 0 || slot >= kSlotCount || savedSlot(slot).weapons.empty()) return;
  const Loadout& l = savedSlot(slot);
  m.title = l.name;
  m.addAction("Equip",
              "Equips this loadout exactly as saved: weapons with full ammo, their parts and finishes, and the one in "
              "your hands. Replaced weapons are removed, not dropped.",
              [slot] { equipLoadout(savedSlot(slot), false); });
  // Saving under the present name leaves the slot's key as it is, so its bindings and favorites
  // stay.
  m.addAction("Overwrite With What I Carry", "Replaces it with what you carry now, 1:1.",
              [slot] { saveCurrentLoadout(slot, savedSlot(slot).name); });
  m.addLink("Edit in Builder", g_pages.builder,
            "Change its weapons slot by slot; Save Back to Its Slot keeps the parts of the ones that stay.",
            [slot] { openBuilderFromSlot(slot); });
  // Rename and Delete act on openSlot(), unlike the rows above, which use the captured slot.
  m.addAction("Rename...", "Give it a new name.", [slot] {
    ui::beginTextEntry(i18n::tr("New name:"), savedSlot(slot).name, renameOpenSlot);
  });
  m.addAction("Delete", "Press twice to empty this slot.", deleteOpenSlot);
  for (uint32_t w : l.weapons) {
    std::string value = i18n::tr("stock");
    // A weapon without a setup shows as stock. If two setups name the same weapon the last one is
    // shown, as runEquip also applies it last.
    for (const wmods::Setup& s : l.setups)
      if (s.weapon == w) value = wmods::countsText(s);
    if (w == l.inHand) value += " " + i18n::tr("(in hand)");
    m.addInfo(nameOf(w), "", [value] { return value; });
  }
}

void buildSaveAsPage(ui::Menu& m) {
  loadSavedLoadouts();
  for (int slot = 0; slot < slotCount(); ++slot) {
    const Loadout& l = savedSlot(slot);
    const bool empty = l.weapons.empty();
    const std::string label = empty ? util::format("%d. (empty)", slot + 1)
                                    : util::formatEnglish("%d. %s", slot + 1, l.name.c_str());
    m.addAction(label, empty ? "Saves what you carry here." : "Replaces this one with what you carry.", [slot] {
      // Looked up again at the press to choose the suggested name: the present one, or "Loadout 3"
      // for an empty index 2.
      const Loadout& now = savedSlot(slot);
      ui::beginTextEntry(i18n::tr("Name this loadout:"),
                         now.weapons.empty() ? util::format("Loadout %d", slot + 1) : now.name,
                         [slot](const std::string& typed) {
                           saveCurrentLoadout(slot, typed);
                           ui::back();
                         });
    }).rowKey(empty ? util::formatEnglish("%d. (empty)", slot + 1) : loadoutKey(slot));
  }
}

void buildPresetLoadoutsPage(ui::Menu& m) {
  buildCatalogue();
  for (int i = 0; i < kPresetCount; ++i) {
    // Made again at each press from the index, so nothing has to outlive this loop.
    const Loadout preset = presetLoadout(i);
    m.addAction(preset.name,
                util::format("Equip: %s Replaces what you carry of those kinds; nothing is dropped.",
                             loadoutSummary(preset.weapons).c_str()),
                [i] { equipLoadout(presetLoadout(i), false); });
  }
}

int32_t registerLoadoutPages() {
  g_pages = Pages{};
  g_pages.loadouts = ui::addPage("Loadouts", "loadouts");
  g_pages.builder = ui::addPage("Build a Loadout", "loadout_builder");
  g_pages.saved = ui::addPage("Loadout", "loadout_saved");
  g_pages.saveAs = ui::addPage("Save Current As...", "loadout_save_as");
  g_pages.presets = ui::addPage("Preset Loadouts", "loadout_presets");
  ui::page(g_pages.loadouts).builder = buildLoadoutsPage;
  ui::page(g_pages.builder).builder = buildLoadoutBuilderPage;
  ui::page(g_pages.saved).builder = buildSavedLoadoutPage;
  ui::page(g_pages.saveAs).builder = buildSaveAsPage;
  ui::page(g_pages.presets).builder = buildPresetLoadoutsPage;
  for (int32_t p : {g_pages.builder, g_pages.saved, g_pages.saveAs}) ui::page(p).remember = false;
  ui::page(g_pages.saved).itemKey = [] {
    const int slot = openSlot();
    // An empty key stands for no open loadout.
    return slot >= 0 && slot < kSlotCount ? loadoutKey(slot) : std::string();
  };
  ui::page(g_pages.saved).showItem = [](const std::string& key, bool select) {
    const int slot = findLoadout(key, true);
    // With select false this only answers whether the key still names a saved loadout and leaves
    // the open slot alone.
    if (slot >= 0 && select) openSlot() = slot;
    return slot >= 0;
  };
  itemkeys::Items items;
  items.itemPage = "loadout_saved";
  items.listPages = {"loadouts", "loadout_save_as"};
  items.kind = "loadout";
  items.slotNumbers = true;
  // Brings old forms to the current one: "3" becomes "3. Home". A key that finds no loadout gives
  // an empty string.
  items.keyOf = [](const std::string& key) {
    const int slot = findLoadout(key, true);
    return slot >= 0 ? loadoutKey(slot) : std::string();
  };
  itemkeys::registerItems("loadout", items);
  favorites::registerKind("loadout", "Loadouts", "Your favorite saved loadouts: Enter equips one, exactly as saved.",
                          [](ui::Menu& page, const std::string& key) {
                            // The slot and its name; the slot number alone from favorites made before.
                            const bool number = key.find_first_not_of("0123456789") == std::string::npos;
                            // Old forms are let through for digits only, so a favorite holding a
                            // bare name finds nothing here. An empty key counts as digits too, but
                            // findLoadout refuses it.
                            const int slot = findLoadout(key, number);
                            if (slot < 0) return false;
                            addSavedLoadoutRow(page, slot);
                            return true;
                          });
  return g_pages.loadouts;
}

}  // namespace weapons
