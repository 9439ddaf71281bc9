// Saved Vehicles' file and actions: the vehicle read into a record, saved,
// spawned with its parts, put on the current vehicle, renamed, deleted, and
// more slots.
#include "vehicles/savedveh.h"

#include <algorithm>
#include <unordered_set>

#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "services/itemkeys.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/modshop.h"
#include "vehicles/presets.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"
#include "vehicles/vmods.h"

namespace savedveh {
namespace {
constexpr uint64_t kDirtLevel = 0x116EA2F58A73CB9Full;
constexpr int kMinSlots = 10, kMaxSlots = 200;
constexpr size_t kMaxParts = 1024;
const char* const kHeader =
    "# Lumicade saved vehicles (Vehicle > Saved Vehicles): slot.N = "
    "name|model|key|kit|preset|dirt|slot:part,...|part,...\n"
    "# Hashes in hex. An empty slot is slot:0. count = how many slots the page shows (10 to 200).\n";

// Both counts are filled on first use and kept, so showing them doesn't read the file each time.
int g_count = 0;  // 0: not read yet
int g_used = -1;  // -1: not counted yet

std::wstring path() { return util::dataFolder() + L"vehicles_saved.ini"; }
// Reads the file anew on every call; the writers below change this fresh copy and write it back
// whole.
util::Ini readFile() {
  util::Ini ini;
  util::readIni(ini, path());
  return ini;
}
std::string slotKey(int n) { return "slot." + std::to_string(n); }
std::string modelText(uint64_t key) { return util::format("0x%016llX", (unsigned long long)key); }
}  // namespace

int slotCount() {
  // A count outside the range is pulled into it: 5 becomes 10, 500 becomes 200.
  if (!g_count) g_count = std::clamp(util::iniGetInt(readFile(), "count", kMinSlots), kMinSlots, kMaxSlots);
  return g_count;
}

int usedSlots() {
  if (g_used < 0) {
    const util::Ini ini = readFile();
    g_used = 0;
    // Slots beyond the shown count are not counted, even if the file has them.
    for (int n = 1; n <= slotCount(); ++n) g_used += !util::iniGet(ini, slotKey(n), "").empty();
  }
  return g_used;
}

std::string usedText() {
  const int used = usedSlots();
  return used > 0 ? util::format("%d / %d", used, slotCount()) : std::string();
}

SavedVehicle loadSlot(int n) {
  const std::string value = util::iniGet(readFile(), slotKey(n), "");
  return value.empty() ? SavedVehicle{} : parseLine(value);
}

// Reads the file once for all slots. Slot n is at index n - 1, and an empty slot keeps a model key
// of 0, which saveCurrent looks for.
std::vector<SavedVehicle> loadSlotHeads() {
  const util::Ini ini = readFile();
  std::vector<SavedVehicle> out(slotCount());
  for (int n = 1; n <= (int)out.size(); ++n) {
    const std::string value = util::iniGet(ini, slotKey(n), "");
    if (!value.empty()) out[n - 1] = parseHead(value);
  }
  return out;
}

// Sets one slot in a fresh copy of the file, so the other slots survive. A record without a model
// key empties the slot, which is how deleteSlot works. The used count is dropped and counted again
// when next asked for.
bool writeSlot(int n, const SavedVehicle& record) {
  util::Ini ini = readFile();
  util::iniSet(ini, slotKey(n), record.modelKey ? formatLine(record) : std::string());
  if (util::iniGetInt(ini, "count", 0) != slotCount()) util::iniSetInt(ini, "count", slotCount());
  g_used = -1;
  return util::writeIni(ini, path(), kHeader);
}

// Fills the record from the live vehicle. Slots come from the game's own list when its mods can be
// read, otherwise every known slot is tried. Loose parts are read separately and need readable
// mods. note is set only when no slot, part or preset was found.
void readVehicle(const game::Entity& vehicle, SavedVehicle& r, std::string& note) {
  r = SavedVehicle{};
  r.modelKey = game::entityModel(vehicle);
  if (const models::Model* m = models::find(models::kVehicles, r.modelKey)) {
    r.model = m->name;
    r.name = models::vehicleTitle(*m);
  } else {
    r.model = r.name = modelText(r.modelKey);
  }
  r.preset = vehicles::appliedPreset(vehicle);
  // A negative dirt level tells applyTo to leave the dirt alone.
  r.dirt = -1;
  vmods::VehicleMods mods;
  const bool read = vmods::readVehicle(vehicle, mods);
  std::vector<uint32_t> slots;
  // The game's slot list is trusted only with a kit and at least one slot in it.
  const bool gameList = read && mods.kit != 0 && vmods::slots(mods, slots) && !slots.empty();
  if (gameList)
    r.kit = vmods::kitHash(mods);
  else
    slots = modshop::allSlots();
  // The nitrous Unlimited Nitrous fitted for this ride is not the car's own.
  const bool ride = vehiclemods::rideNitrous(vehicle);
  auto rideOnly = [&](int64_t part) { return ride && part == (int64_t)vehiclemods::kBasicNitrous; };
  for (uint32_t slot : slots) {
    int64_t part = modshop::fittedPart(vehicle, slot);
    // The ride's nitrous is treated as an empty slot. With the game's list it is then saved as
    // empty; otherwise the next line drops it.
    if (slot == vehiclemods::kNitrousSlot && rideOnly(part)) part = 0;
    // A negative result means no reading. An empty slot (0) is saved only when the game listed the
    // slot, so that applyTo can clear it; among all known slots, a 0 may just mean the vehicle has
    // no such slot.
    if (part < 0 || (part == 0 && !gameList)) continue;
    r.slots.push_back({slot, (uint32_t)part});
  }
  std::vector<vmods::FittedItem> items;
  if (read && vmods::fittedItems(mods, items))
    for (const vmods::FittedItem& i : items) {
      if (r.parts.size() >= kMaxParts) break;
      if (rideOnly(i.item)) continue;
      r.parts.push_back(i.item);
    }
  if (r.slots.empty() && r.parts.empty() && !r.preset)
    note = i18n::tr("its parts can't be read on this game build: only the model is saved");
  util::log("saved vehicles: %s (%s): kit %08X, preset %08X, %zu slots (%s), %zu parts, dirt %.2f", r.name.c_str(),
            r.model.c_str(), r.kit, r.preset, r.slots.size(), gameList ? "the game's list" : "every known slot",
            r.parts.size(), (double)r.dirt);
}

// Slot 0 asks for the first empty slot. The vehicle is read before the name is typed, and the
// callback holds its own copy of the record, so driving off or changing parts while typing doesn't
// alter what is saved.
void saveCurrent(int slot) {
  const game::Entity vehicle = game::playerVehicle();
  if (!game::entityExists(vehicle)) {
    util::notify("Get in the vehicle you want to save first");
    return;
  }
  if (slot == 0) {
    const std::vector<SavedVehicle> slots = loadSlotHeads();
    for (int n = 1; n <= (int)slots.size() && !slot; ++n)
      if (!slots[n - 1].modelKey) slot = n;
    if (!slot) {
      util::notify("All %d slots are full: replace one, delete one, or Add More Slots", slotCount());
      return;
    }
  }
  SavedVehicle record;
  std::string note;
  readVehicle(vehicle, record, note);
  const std::string proposed = record.name;
  ui::beginTextEntry(i18n::tr("Name it:"), proposed, [slot, note, record](const std::string& text) {
    nameTyped(slot, note, record, text);
  });
}

void nameTyped(int slot, const std::string& note, SavedVehicle record, const std::string& text) {
  const std::string typed = util::trim(text);
  // A blank entry keeps the name proposed from the vehicle.
  if (!typed.empty()) record.name = typed;
  storeAndReport(slot, note, record);
}

// Slot 3 named Van gives "3. Van". Slot and name are both in the key, so a new name makes a new
// key.
std::string rowKeyOf(int n, const std::string& name) { return util::formatEnglish("%d. %s", n, name.c_str()); }

namespace {
// Once the slot holds another name or vehicle: the bindings and favorites of
// its rows follow a rename, and are gone when another vehicle or none took
// its place.
void slotChanged(int slot, const SavedVehicle& before, const SavedVehicle& after, bool rename) {
  if (!before.modelKey) return;
  const std::string now = rowKeyOf(slot, before.name);
  const std::string next = after.modelKey ? rowKeyOf(slot, after.name) : std::string();
  // Replacing a vehicle with one of the same name gives the same key, so its bindings and
  // favorites stay.
  if (now != next) itemkeys::change("vehicle_saved", {{now, rename ? next : std::string()}});
}
}  // namespace

void storeAndReport(int slot, const std::string& note, const SavedVehicle& record) {
  // Must be read before writeSlot replaces it, as slotChanged needs the old name.
  const SavedVehicle before = loadSlot(slot);
  if (!writeSlot(slot, record)) {
    util::notifyUnsaved("Couldn't write vehicles_saved.ini");
    return;
  }
  slotChanged(slot, before, record, false);
  if (!note.empty())
    util::notify("Saved %s in slot %d (%s)", record.name.c_str(), slot, note.c_str());
  else
    util::notify("Saved %s in slot %d: %zu parts, 1:1", record.name.c_str(), slot, record.parts.size());
  ui::refresh();
}

// Queues the spawn with the preset as part of the version, and applyTo runs on the new vehicle for
// the rest.
void spawnSlot(int slot) {
  SavedVehicle record = loadSlot(slot);
  if (!record.modelKey) {
    util::notify("Slot %d is empty", slot);
    return;
  }
  presets::Version version;
  version.name = record.name;
  version.preset = record.preset;
  // Otherwise applyTo would put the same preset on a second time.
  record.preset = 0;  // the spawn puts the preset on
  vehicles::queueSpawnWith(record.modelKey, record.name, presets::versionText(version),
                           [record](const game::Entity& made) { applyTo(made, record); });
}

void putOnCurrentVehicle(int slot) {
  const SavedVehicle record = loadSlot(slot);
  if (!record.modelKey) {
    util::notify("Slot %d is empty", slot);
    return;
  }
  const game::Entity vehicle = game::playerVehicle();
  if (!game::entityExists(vehicle)) {
    util::notify("Get in a vehicle first");
    return;
  }
  // Slots and parts belong to a model, so a record is not put on a different one.
  if (game::entityModel(vehicle) != record.modelKey) {
    util::notify("%s is another model: spawn it instead", record.name.c_str());
    return;
  }
  // applyTo waits for frames and may call presets::apply, which belongs on the worker script, so
  // the work is queued.
  jobs::enqueue(i18n::tr("Putting a saved vehicle's parts on").c_str(), [vehicle, record] { applyTo(vehicle, record); });
}

// The order matters: the preset goes first because it can change many parts at once, then the
// saved slots correct what differs, then parts still missing are added, and the dirt comes last.
// The vehicle can vanish during any wait, so its existence is checked again.
void applyTo(const game::Entity& vehicle, const SavedVehicle& r) {
  if (!game::entityExists(vehicle)) return;
  for (int i = 0; i < 3 && game::entityExists(vehicle); ++i) hookapi::scriptWait(0);
  vmods::VehicleMods mods;
  const uint32_t kitBefore = vmods::readVehicle(vehicle, mods) ? vmods::kitHash(mods) : 0;
  uint32_t preset = r.preset;
  // With no saved preset but a different kit, the first part of the saved kit is applied as a
  // preset to switch kits. Both kits must be known: a 0 means one couldn't be read.
  if (!preset && r.kit && kitBefore && r.kit != kitBefore)
    for (const modshop::Kit& k : modshop::kitsOfModel(r.model))
      if (k.kit == r.kit && !k.parts.empty()) preset = k.parts.front();
  if (preset && presets::available()) {
    if (presets::apply(vehicle, preset)) vehicles::presetPutOn(vehicle, preset, r.name);
    for (int i = 0; i < 5 && game::entityExists(vehicle); ++i) hookapi::scriptWait(0);
    // The preset may have changed the kit, so what was cached about it no longer holds.
    modshop::dropKitCache();
  }
  if (!game::entityExists(vehicle)) return;
  modshop::beginBatch(r.name);
  // Slots that already hold the saved part are left alone, which saves needless changes.
  for (const SlotPart& p : r.slots)
    if (modshop::fittedPart(vehicle, p.slot) != (int64_t)p.part) modshop::setPart(vehicle, p.slot, p.part, false);
  modshop::endBatch();
  int added = 0;
  std::vector<vmods::FittedItem> items;
  // Read again, because the preset and the slots have changed the vehicle since the first reading.
  if (vmods::readVehicle(vehicle, mods) && vmods::fittedItems(mods, items)) {
    std::unordered_set<uint32_t> skip;
    for (const vmods::FittedItem& i : items) skip.insert(i.item);
    // Parts handled through slots are not loose. With A, B and C saved, A already fitted and B in
    // a slot, only C is left to add.
    for (const SlotPart& p : r.slots) skip.insert(p.part);
    std::vector<uint32_t> loose;
    for (uint32_t part : r.parts)
      if (!skip.count(part)) loose.push_back(part);
    if (!loose.empty()) {
      std::vector<void*> entries(loose.size(), nullptr);
      if (vmods::findItems(loose.data(), (int)loose.size(), entries.data()))
        for (void* entry : entries)
          if (entry && vmods::addPart(mods, entry)) ++added;
    }
  }
  if (r.dirt >= 0) {
    game::begin(kDirtLevel);
    game::pushAll(vehicle, r.dirt);
    game::call();
  }
  util::log("saved vehicles: %s back: preset %08X (kit was %08X, saved %08X), %zu slots, %d loose parts added",
            r.name.c_str(), preset, kitBefore, r.kit, r.slots.size(), added);
}

void renameSlot(int slot, const std::string& text) {
  SavedVehicle record = loadSlot(slot);
  const std::string name = util::trim(text);
  // An empty slot or a blank name is ignored without a message.
  if (!record.modelKey || name.empty()) return;
  const SavedVehicle before = record;
  record.name = name;
  if (!writeSlot(slot, record)) {
    util::notifyUnsaved("Couldn't write vehicles_saved.ini");
    return;
  }
  // Passing true moves the row's bindings and favorites to the new key instead of removing them.
  slotChanged(slot, before, record, true);
  ui::refresh();
}

// The caller passes the record it showed; its name is used for the message and the old row key, as
// the slot is empty by then.
void deleteSlot(int slot, const SavedVehicle& record) {
  if (!writeSlot(slot, SavedVehicle{})) {
    util::notifyUnsaved("Couldn't write vehicles_saved.ini");
    return;
  }
  slotChanged(slot, record, SavedVehicle{}, false);
  util::notify("Deleted %s from slot %d", record.name.c_str(), slot);
  ui::refresh();
}

void addSlots() {
  util::Ini ini = readFile();
  // Adds ten at a time up to the limit: 10 becomes 20, 195 becomes 200.
  g_count = std::min(slotCount() + 10, kMaxSlots);
  util::iniSetInt(ini, "count", g_count);
  if (!util::writeIni(ini, path(), kHeader)) {
    util::notifyUnsaved("Couldn't write vehicles_saved.ini");
    return;
  }
  util::notify("%d Saved Vehicle slots", g_count);
  ui::refresh();
}

void resetCountsForTests() {
  g_count = 0;
  g_used = -1;
}
}  // namespace savedveh
