// Loadouts: what the player carries by kind (two long guns, two handguns, a
// melee weapon, a throwable), the presets, equipping as one worker job, the
// saved slots of loadouts_saved.ini, the Loadouts pages and the builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "weapons/wmods.h"

namespace ui {
struct Menu;
}

namespace weapons {

struct Loadout {
  std::string name;
  std::vector<uint32_t> weapons;  // 0 entries are ignored
  std::vector<wmods::Setup> setups;
  uint32_t inHand = 0;
};

struct EquipRequest {
  Loadout loadout;
  bool keepCarried = false;
};

// The kinds: 0 long guns, 1 handguns, 2 melee, 3 throwables, 4 other.
constexpr int kKindCount = 5;
enum WeaponKind { kLongGuns = 0, kHandguns = 1, kMelee = 2, kThrowable = 3, kOtherKind = 4 };
extern const char* const kKindNames[kKindCount];
extern const int kKindPlaces[kKindCount];
constexpr int kPresetCount = 4;

// The name of a group hash ("Tools & Other" for none of the table's).
const char* groupName(int32_t group);
// The kind rule over a group and a carry class (-1: unreadable).
int kindFor(int32_t group, int carryClass);

void buildKinds();
int kindOf(uint32_t weapon);
// The kind table's carry class of a catalogue weapon; -1 when unknown.
int carryClassOf(uint32_t weapon);
std::vector<uint32_t> listCarried(const game::Entity& ped);
std::vector<uint32_t> carriedOfKind(const game::Entity& ped, int kind);
std::string carriedKindText(int kind);
void sortByKind(const std::vector<uint32_t>& weapons, std::vector<uint32_t> lists[kKindCount], std::string* noRoom);
// Worker fiber only (they wait frames).
bool clearKind(const game::Entity& ped, int kind, std::string* went);
bool ensureCarried(const game::Entity& ped, uint32_t weapon);
void equipLoadout(const Loadout& loadout, bool keepCarried);
// The equip job's body.
void runEquip(const EquipRequest& request);
Loadout captureLoadout(const game::Entity& ped, const std::string& name);
Loadout presetLoadout(int index);
std::string loadoutSummary(const std::vector<uint32_t>& weapons);
bool equipBusy();

// The saved slots.
constexpr int kSlotCount = 200;
std::wstring savedLoadoutsPath();
void loadSavedLoadouts();
bool writeSavedLoadouts();
std::string savedLoadoutsText();
std::string cleanLoadoutName(const std::string& typed, const std::string& fallback);
void saveCurrentLoadout(int slot, const std::string& typed);
// edited: the slot's own loadout changed in the builder (a new name renames
// it); otherwise another one takes the slot.
void storeLoadoutAs(int slot, Loadout loadout, const std::string& typed, bool edited = false);
void renameOpenSlot(const std::string& typed);
void deleteOpenSlot();
void addMoreSlots();
std::string freeSlotsText();
int firstFreeSlot();
// Slot index 0..199 (an empty loadout outside).
const Loadout& savedSlot(int slot);
// A saved loadout is named by its slot and name ("3. Home", as its row
// shows): a loadout saved later in a freed slot is another one. Empty for an
// empty slot.
std::string savedLoadoutKey(int slot);
int& openSlot();
int slotCount();

// The pages.
void addSavedLoadoutRow(ui::Menu& page, int slot);
std::string savedLoadoutHelp(const Loadout& loadout);
void buildLoadoutsPage(ui::Menu& page);
void buildSavedLoadoutPage(ui::Menu& page);
void buildSaveAsPage(ui::Menu& page);
void buildPresetLoadoutsPage(ui::Menu& page);

// The builder.
constexpr int kPlaceCount = 6;
extern const char* const kPlaceNames[kPlaceCount];
extern const int kPlaceKinds[kPlaceCount];
void buildBuilderLists();
const std::vector<uint32_t>& builderOptions(int kind);
int32_t* builderChoices();
int& builderEditingSlot();
Loadout builderLoadout();
void fillBuilderFrom(const std::vector<uint32_t>& weapons);
void openBuilderFromCarried();
void openBuilderFromSlot(int slot);
void buildLoadoutBuilderPage(ui::Menu& page);
void saveBuilderLoadout();

// Tests: kinds, cache, busy flag, slots and builder back to a fresh load.
void resetLoadoutsForTests();

}  // namespace weapons
