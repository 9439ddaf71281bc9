// Weapon customisation: the parts tables and their lookups, a gun read out of
// the story character's inventory and its setup text, fitting parts, the game
// builds and whole setups; the gunplay rows and step and the Customize
// Weapons pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/native.h"
#include "weapons/inventory.h"

namespace ui {
struct Menu;
}

namespace wmods {

// The parts tables (row order, ranges and indexes are what the pages number by).
constexpr size_t kWeaponRowCount = 85, kSlotKindCount = 38, kPaletteCount = 13, kColourCount = 45,
                 kNeedBitCount = 12, kRegionGroupCount = 9;

struct WeaponRow {
  uint32_t hash;
  uint32_t baseSlot;      // where the base part (or a unique variant) sits
  uint32_t standardBase;  // the standard base part
  uint16_t firstSlot, slotCount;
};
struct SlotRow {
  uint32_t hash;
  uint16_t kind;  // into kSlotKinds
  bool region;    // a finish region, not a part slot
  uint16_t firstOption, optionCount;
  int16_t palette;  // -1: the choices are its options
};
constexpr uint8_t kStock = 1;
struct PartRow {
  uint32_t hash;
  int8_t handling, accuracy, range;
  uint8_t flags;  // kStock
  uint16_t needs, gives;
  const char* name;  // empty: "Option %d"
};
struct Palette {
  uint32_t hash;
  uint16_t firstFinish, finishCount;
};
struct FinishRow {
  uint32_t hash;
  const char* name;
};
struct ColourRow {
  uint32_t finish, colour;
};
struct AboutRow {
  const char* weaponClass;
  const char* maker;
  const char* caliber;
  const char* firingMode;
  uint8_t shopAccuracy, shopDamage, shopHandling, shopRange;
  uint16_t magazine, mostAmmo;
  float damage, range;
};
struct BuildRow {
  uint16_t weapon, firstItem, itemCount;
};
struct BuildItem {
  uint32_t slot, part;
};

extern const WeaponRow kWeaponRows[kWeaponRowCount];
extern const SlotRow kSlotRows[];
extern const size_t kSlotRowCount;
extern const PartRow kPartRows[];
extern const size_t kPartRowCount;
extern const Palette kPalettes[kPaletteCount];
extern const FinishRow kFinishRows[];
extern const size_t kFinishRowCount;
extern const ColourRow kColourRows[];
extern const size_t kColourRowCount;
extern const AboutRow kAboutRows[kWeaponRowCount];
extern const BuildRow kBuildRows[];
extern const size_t kBuildRowCount;
extern const BuildItem kBuildItems[];
extern const size_t kBuildItemCount;
extern const char* const kSlotKinds[kSlotKindCount];
extern const char* const kColourNames[kColourCount];
extern const char* const kNeedNames[kNeedBitCount];
extern const char* const kRegionGroups[kRegionGroupCount];

// A slot's choices as the pages offer them.
struct Choices {
  std::vector<uint32_t> hashes;  // 0: the empty choice
  std::vector<std::string> labels;
  std::vector<const PartRow*> parts;  // null: the empty choice or a palette finish
  bool hasEmpty = false;
};

// A weapon's build and its one-line text form.
struct Setup {
  uint32_t weapon = 0;
  uint32_t base = 0;  // 0: leave the base part
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (slot, part); part 0: empty
};

const WeaponRow* rowOf(uint32_t weapon);
Choices slotChoices(const SlotRow& slot);
std::string partName(const PartRow& part, int number);
std::string finishLabel(const FinishRow& finish, int number, const std::string& regionName);
std::string slotKindName(uint16_t kind, bool group);
std::string needsText(uint16_t bits);
void appendStat(std::string& text, const char* name, int value);
std::string countsText(const Setup& setup);

// A gun in the inventory.
constexpr uint32_t kWeaponSlots[3] = {0x7A78C04D, 0xB0D77466, 0x1D2757A5};
constexpr uint32_t kUnarmed = 0x5595784F;
constexpr int kMaxCopies = 64;

struct GunCopy {
  inventory::ItemGuid guid;
  uint32_t slot = 0;
  bool equipped = false;
};
struct FittedItem {
  uint32_t item = 0, slot = 0, holder = 0, topSlot = 0;
  bool fitted = false;
  int32_t depth = 0;
  inventory::ItemGuid guid, parentGuid;
};
struct WeaponState {
  int32_t inventoryId = -1;
  uint32_t weapon = 0, copySlot = 0;
  inventory::ItemGuid gunGuid;
  std::vector<FittedItem> items;
  int32_t copyCount = 0, copyIndex = 0;
  std::string copyList;
};
struct FoundPart {
  inventory::ItemGuid guid;
  uint32_t slot = 0, holder = 0;
  bool fitted = false;
};

// The copy every read takes while set (-1: the usual choice).
int& forcedCopy();
bool readWeapon(const game::Entity& ped, uint32_t weapon, WeaponState& out, std::string* reason);
int listCopies(uint32_t inventoryId, const inventory::ItemGuid& characterNode, uint32_t weapon, GunCopy* out, int max);
std::vector<int> copiesOf(const game::Entity& ped, uint32_t weapon);
bool findChild(uint32_t inventoryId, const inventory::ItemGuid& owner, uint32_t part, uint32_t slot, FoundPart& out);
const PartRow* findOption(const WeaponRow& row, uint32_t part);
bool hasParts(uint32_t weapon);
const FittedItem* currentBase(const WeaponState& state);
// The base part the gun is fitted with now: a unique variant when one is on,
// else the current base part. What a setup keeps and puts back.
const FittedItem* fittedBase(const WeaponState& state);
bool onBuild(const FittedItem& item, const WeaponRow* row);
bool captureSetup(const game::Entity& ped, uint32_t weapon, Setup& out);
std::string setupText(const Setup& setup);
bool parseSetup(const std::string& text, Setup& out);
std::string statsText(int handling, int accuracy, int range);
std::string cleanName(const std::string& name);

// Fitting. Every operation gives "" for done or a result code.
// One slot of a plan: the slot row's index among all slot rows and the
// choice's hash (0 takes the part or finish off).
struct PlanEntry {
  uint32_t slot = 0, part = 0;
};
// Books and fits one part; the result code and a detail text (its note).
std::string fitPart(const game::Entity& ped, uint32_t weapon, uint32_t part, uint32_t slot, std::string* detail);
std::string takeOffPart(const game::Entity& ped, uint32_t weapon, const inventory::ItemGuid& guid);
// One slot of the player's gun (part 0 empties it), fitting first the parts
// it needs; their names through neededNames.
std::string setSlot(uint32_t weapon, const SlotRow& slot, uint32_t part, std::string* neededNames);
// How many changes the game took; notTaken how many it didn't.
int applySetup(const game::Entity& ped, const Setup& setup, int* notTaken);
// When the ped holds that weapon: unarmed and back.
void refreshInHand(const game::Entity& ped, uint32_t weapon);
void setCurrentWeapon(const game::Entity& ped, uint32_t weapon, int a, int b, int c, int d, int e);
std::string resultText(const std::string& code);
// The job "Fitting %s": one slot on every carried copy.
void queueFit(uint32_t weapon, size_t slotIndex, uint32_t part, const std::string& name);
void fitJob(uint32_t weapon, size_t slotIndex, uint32_t part, const std::string& name);
// The body of a setup's job: every entry of the plan, one notice.
void partsJob(uint32_t weapon, const std::vector<PlanEntry>& plan, const std::string& name);
// The weapon the Customize Weapons pages show and its last read.
uint32_t& selectedWeapon();
const WeaponState& shownState();
bool shownStateRead();
const std::string& shownReason();
void readShownWeapon();
// The index of the choice shown as current.
int currentChoice(const SlotRow& slot, const Choices& choices);
void resetShownForTests();

// Whole setups. Modes: 0 Stock, 1 Best Handling, 2 Best Accuracy, 3 Best
// Range, 4 Random.
std::vector<PlanEntry> planSetup(const WeaponRow& row, int mode, bool withFinishes);
struct BuildText {
  std::string name, details;
};
BuildText describeBuild(const WeaponRow& weapon, const BuildRow& build);
void applyBuild(uint32_t weapon, const BuildRow& build, int number);
// Queues "Fitting %s" with the label; false when the queue refused it.
bool queueSetup(uint32_t weapon, std::vector<PlanEntry> plan, const std::string& label);
// A setup row's action (the Weapon page): plans the mode and queues it.
void runSetup(uint32_t weapon, int mode);
void buildBuildsPage(ui::Menu& page);

// Gunplay values: the options of the rows, the rows (appended to a page,
// which is returned), the step and the unload's put-back.
extern bool noSpread, noRecoil;
extern int32_t spreadPercent, bloomFiringPercent, bloomShotPercent, bloomRecoveryPercent;
bool spreadActive();
ui::Menu& addGunplayRows(ui::Menu& page);
void tickGunplay(double now);
void shutdown();
// Turn Everything Off: No Spread and No Recoil off, the four shares at 100 %,
// and every value written into the game's weapon data put back at once.
void turnOffGunplay();
// How many spread blocks and recoil records hold the game's values.
size_t recordedSpreadBlocks();
size_t recordedRecoilRecords();
void resetGunplayForTests();

// The Customize Weapons pages. registerPages makes them once and gives the
// Customize Weapons page's index.
int32_t registerPages();
struct PageIndexes {
  int32_t customize = -1, weapon = -1, finishes = -1, builds = -1, about = -1, finish = -1, saved = -1,
          savedWeapon = -1, saveAs = -1, every = -1;
};
const PageIndexes& pages();
// The list position a slot row shows, kept by slot hash and made with the
// current choice; the weapon links clear them before a weapon's page opens.
int* choiceEntry(const SlotRow& slot, const Choices& choices);
void clearChoices();
// The English group name of the Finish page shown.
std::string& selectedRegion();
// Sets the weapon the pages show and starts its rows at what is fitted.
void selectWeapon(uint32_t weapon);
uint32_t weaponInHand();
struct Stats {
  int handling = 0, accuracy = 0, range = 0;
};
Stats partStats(const WeaponRow& row, const WeaponState& state);
std::string slotHelp(const Choices& choices);
void buildCustomizePage(ui::Menu& page);
void addWeaponRow(ui::Menu& page, uint32_t weapon, const std::string& value);
void buildEveryWeaponPage(ui::Menu& page);
void searchSource(ui::Menu& page, const std::string& query);
void buildWeaponPage(ui::Menu& page);
void buildAboutPage(ui::Menu& page);
void addAboutRow(ui::Menu& page, const std::string& label, const std::string& value, const std::string& help);
void addSavedRow(ui::Menu& page, size_t slot);
void buildFinishesPage(ui::Menu& page);
void buildFinishRegionPage(ui::Menu& page);

// Saved weapons (weapons_saved.ini).
constexpr size_t kSavedSlots = 200;
struct SavedWeapon {
  std::string name;
  Setup setup;
};
std::vector<SavedWeapon>& savedWeapons();
int& savedSlotCount();
int& openSlot();
void loadSaved();
bool writeSaved();
int usedSavedCount();
void saveWeapon(size_t index, uint32_t weapon, const std::string& typedName);
void saveInHandAt(size_t index);
void saveInHandFirstFree();
void saveSelectedWeapon();
bool savedFavoriteRow(ui::Menu& page, const std::string& id);
// A saved weapon is named by its slot and name ("2. Carbine", as its row
// shows); empty for an empty slot. findSaved gives the slot of a key, or -1;
// oldForms also takes the slot number alone (favorites made before) and a
// bare name (a key binding's title from before).
std::string savedKey(size_t slot);
int findSaved(const std::string& key, bool oldForms);
// Delete on the Saved Weapon page: true when this press emptied the slot.
bool pressDelete(size_t slot, double now);
void buildSavedPage(ui::Menu& page);
void buildSaveAsPage(ui::Menu& page);
void buildSavedWeaponPage(ui::Menu& page);
// The job "Fitting %s" that puts a saved weapon back on.
void queuePutOn(size_t slot);
void putOnJob(const SavedWeapon& saved);
// Tests: the list unread and the pages' state back to the start.
void resetSavedForTests();
}  // namespace wmods
