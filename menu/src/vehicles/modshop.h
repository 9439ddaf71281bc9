// The Mod Shop: the parts files' names and lookups, and the engine that reads
// the player's vehicle, fits and removes parts, checks that they took,
// reports batches, keeps stock parts and groups the game's catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/native.h"
#include "vehicles/partsfile.h"
#include "vehicles/vmods.h"

namespace ui {
struct Menu;
}

namespace modshop {

// The Mod Shop and Wheels & Tires pages (both made by the first call of either).
int32_t registerPages();
int32_t registerWheelsPage();

// The parts files.
void loadPartsFile();
std::string partName(uint32_t part);
std::string slotName(uint32_t slot);
bool isKnownPart(uint32_t part);
int slotCategory(uint32_t slot);
std::vector<uint32_t> allSlots();
const std::vector<Kit>& kitsOfModel(const std::string& model);
const std::vector<uint32_t>& otherVersionParts(uint32_t slot);
std::vector<NamedHash> searchParts(const std::string& query, size_t limit);
bool partsFileMissing();

// The engine.
struct VehicleReading {
  game::Entity vehicle{};
  uint64_t model = 0;
  bool readable = false;
  std::vector<uint32_t> slots;
  std::map<uint32_t, std::vector<uint32_t>> parts;
};
struct PendingCheck {
  game::Entity vehicle;
  uint32_t slot;
  uint32_t part;
  double due;
  bool noFallback;
  int batch;
};
struct Batch {
  int id;
  std::string label;
  int total, done, ok;
};
struct StockRecord {
  game::Entity vehicle;
  std::map<uint32_t, uint32_t> parts;
};
// The catalogue by slot: state 0 not read, -1 unavailable, 1 being asked, 2 ready.
struct CatalogBySlot {
  int state = 0;
  std::unordered_map<uint32_t, std::vector<uint32_t>> slots;
  size_t next = 0;
  std::vector<vmods::ModItem> items;
};

const VehicleReading& readVehicle(bool force);
const std::vector<uint32_t>& listedParts(uint32_t slot);
const vmods::VehicleMods* vehicleModsOf(const game::Entity& vehicle);
void dropKitCache();
int64_t fittedPart(const game::Entity& vehicle, uint32_t slot);
int64_t fittedPartCached(uint32_t slot);
uint32_t slotOfPart(uint32_t part);
void setPart(const game::Entity& vehicle, uint32_t slot, uint32_t part, bool useGameAdd);
bool addWithGameRoutine(const game::Entity& vehicle, uint32_t part);
int fitOnCurrentVehicle(uint32_t part);
game::Entity actionVehicle();
void beginBatch(const std::string& label);
void endBatch();
void batchProgress(int id, bool took);
StockRecord* stockRecord(const game::Entity& vehicle, bool create);
void readCatalog();
const CatalogBySlot& catalog();
const std::vector<PendingCheck>& pendingChecks();
const std::vector<Batch>& batches();
// Bulletproof Tires (shown as a toggle by the Mod Shop pages).
extern bool bulletproofTires;
// Bulletproof Tires off: the current car's tyres can burst again.
void bulletproofTiresOff();
// The "Every Part in the Game" page (its id once the pages made it; -1 before).
extern int32_t everyPartPage;
void tick(double now);

// Part labels: the paint colour (0xRRGGBB, -1 for none, asked once), the
// translated colour name, the row label (counter numbers a page's factory
// parts; may be null) and the order group (0 named, 1 coloured, 2 the rest).
int partColour(uint32_t part);
std::string colourName(int r, int g, int b);
std::string partLabel(uint32_t slot, uint32_t part, int* counter);
int orderGroup(uint32_t part);

// The Mod Shop page's actions on many slots, each one batch; outcomes are notices.
void fullUpgrade();
void backToStock();
void randomLook();
bool isUpgradeSlot(uint32_t slot);
// The part Full Upgrade fits from a slot's list (0 for none).
uint32_t bestUpgradePart(const std::vector<uint32_t>& parts);

// The Mod Shop pages: the first call of either makes all six; each gives its page.
int32_t registerPages();
int32_t registerWheelsPage();
// The slot the Slot pages show, the category page's category, Show Every Slot.
extern uint32_t currentSlot;
extern int currentCategory;
extern bool showEverySlot;
std::string vehicleTitle();
std::vector<uint32_t> slotsOfCategory(int category);
void addSlotLinks(ui::Menu& m, std::vector<uint32_t> slots);
void addPartRow(ui::Menu& m, uint32_t slot, uint32_t part, bool useGameAdd, const char* help);
// Tests: no pages, the page state back to the start.
void resetPagesForTests();

// Tests: everything back to the start, the parts files read again.
void resetForTests();

}  // namespace modshop
