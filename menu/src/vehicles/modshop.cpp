// The Mod Shop engine: the player's vehicle read through game memory, parts
// fitted and removed through the mod item natives or the game's add routine,
// checks 0.4 s after each change, batches, stock memory, the catalogue by
// slot and Bulletproof Tires.
#include "vehicles/modshop.h"

#include <algorithm>

#include "core/clock.h"
#include "core/format.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "ui/nav.h"

namespace modshop {
void resetNamesForTests();
void forgetColoursForTests();

bool bulletproofTires = false;
int32_t everyPartPage = -1;

namespace {
constexpr uint64_t kPartInSlot = 0x5F92584040AFFA8Bull;
constexpr uint64_t kFit = 0xF8D9720AB9633C40ull;
constexpr uint64_t kRemove = 0xBAF45734DD937C4Eull;
constexpr uint64_t kSlotOfPart = 0xAC7E989CA0303B7Aull;
constexpr uint64_t kTyresCanBurst = 0xCAEF901A142F5B16ull;
// Vehicles whose stock parts are remembered; a seventh pushes out the oldest record.
constexpr size_t kStockRecords = 6;
// Most slot native calls one tick makes while sorting the catalogue, so that a long list is spread
// over frames.
constexpr size_t kAskPerFrame = 1000;

VehicleReading g_reading;
game::Entity g_lastLogged{};
// The last vehicle's mod record, kept for a second. A failed read is kept as well, with valid
// false, so it isn't repeated on every call.
struct ModsCache {
  game::Entity vehicle{};
  vmods::VehicleMods record{};
  bool valid = false;
  double expires = 0;
} g_mods;
struct PartCache {
  game::Entity vehicle{};
  uint32_t slot = 0;
  int64_t part = -1;
  double expires = 0;
} g_part;
std::vector<PendingCheck> g_checks;
std::vector<Batch> g_batches;
int g_batchCounter = 0, g_currentBatch = 0;
std::vector<StockRecord> g_stock;
CatalogBySlot g_catalog;
double g_nextTyres = 0;
bool g_notTakenShown = false;
// Returned by reference when a slot has no list, so it has to outlive the call.
const std::vector<uint32_t> kNone;

bool same(const game::Entity& a, const game::Entity& b) { return a.a == b.a && a.b == b.b; }
template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
uint32_t slotNative(uint32_t part) { return (uint32_t)game::readInt(run(kSlotOfPart, part)); }
}  // namespace

// Reads again only when the vehicle changed or force is set. A failed read is kept like a good
// one: readable stays false for that vehicle until a forced read.
const VehicleReading& readVehicle(bool force) {
  const game::Entity v = game::playerVehicle();
  if (!force && same(v, g_reading.vehicle) && game::entityExists(v)) return g_reading;
  g_reading = VehicleReading{};
  g_reading.vehicle = v;
  if (!game::entityExists(v)) return g_reading;
  g_reading.model = game::entityModel(v);
  const vmods::VehicleMods* m = vehicleModsOf(v);
  if (m && vmods::slots(*m, g_reading.slots)) {
    g_reading.readable = true;
    for (uint32_t slot : g_reading.slots) vmods::partsOfSlot(*m, slot, g_reading.parts[slot]);
  }
  // One log line per vehicle: forced reads of the same one add nothing.
  if (g_reading.readable && !same(v, g_lastLogged)) {
    g_lastLogged = v;
    size_t listed = 0, total = 0;
    std::string each;
    for (uint32_t slot : g_reading.slots) {
      const size_t n = g_reading.parts[slot].size();
      listed += n > 0;
      total += n;
      each += util::format(" %s=%zu", slotName(slot).c_str(), n);
    }
    std::string name = models::vehicleName(g_reading.model);
    if (name.empty()) name = util::format("0x%016llX", (unsigned long long)g_reading.model);
    util::log("mod shop: %s: %zu slots, %zu with parts listed, %zu parts:%s", name.c_str(), g_reading.slots.size(), listed, total, each.c_str());
  }
  return g_reading;
}

// Looks only in the last reading and never starts one, so call readVehicle first. The reference
// holds until the next fresh reading replaces the map.
const std::vector<uint32_t>& listedParts(uint32_t slot) {
  const auto it = g_reading.parts.find(slot);
  return it != g_reading.parts.end() ? it->second : kNone;
}

// The pointer leads into the one shared record, which a call for another vehicle or after the
// second is up overwrites: use it at once and don't store it. A record with kit 0 counts as
// unreadable.
const vmods::VehicleMods* vehicleModsOf(const game::Entity& v) {
  const double now = util::now();
  if (same(v, g_mods.vehicle) && now < g_mods.expires) return g_mods.valid ? &g_mods.record : nullptr;
  g_mods.vehicle = v;
  g_mods.expires = now + 1.0;
  g_mods.valid = game::entityExists(v) && vmods::readVehicle(v, g_mods.record) && g_mods.record.kit != 0;
  return g_mods.valid ? &g_mods.record : nullptr;
}

void dropKitCache() { g_mods = ModsCache{}; }

// Memory is asked first, the native only when that gives nothing. The native answering with the
// slot itself is taken as no part and becomes -1, as does a missing native.
int64_t fittedPart(const game::Entity& v, uint32_t slot) {
  uint32_t part = 0;
  if (const vmods::VehicleMods* m = vehicleModsOf(v))
    if (vmods::partInSlot(*m, slot, &part)) return part;
  if (!game::hasNative(kPartInSlot)) return -1;
  const uint32_t got = (uint32_t)game::readInt(run(kPartInSlot, v, slot));
  return got == slot ? -1 : (int64_t)got;
}

// Holds one answer for 0.3 s, for callers that ask about the same slot again and again. setPart
// and the checks in tick expire it early, so a change shows without the wait.
int64_t fittedPartCached(uint32_t slot) {
  const game::Entity v = game::playerVehicle();
  const double now = util::now();
  if (same(v, g_part.vehicle) && slot == g_part.slot && now < g_part.expires) return g_part.part;
  const int64_t part = game::entityExists(v) ? fittedPart(v, slot) : -1;
  g_part = {v, slot, part, now + 0.3};
  return part;
}

uint32_t slotOfPart(uint32_t part) {
  if (!part || !game::hasNative(kSlotOfPart)) return 0;
  return slotNative(part);
}

// Part 0 empties the slot. The order matters: the old part is read and noted as stock before it is
// removed, and the check is queued last, once the change has been asked for.
void setPart(const game::Entity& v, uint32_t slot, uint32_t part, bool useGameAdd) {
  if (!game::entityExists(v)) return;
  const int64_t old = fittedPart(v, slot);
  // A part already in place queues no check and so doesn't count in the batch.
  if (old == (int64_t)part) return;
  if (old >= 0) {
    StockRecord* s = stockRecord(v, true);
    // Only the first change of a slot is noted: going from A to B to C keeps A. A slot read as 0
    // is kept as 0, while -1 leaves no note.
    if (!s->parts.count(slot)) s->parts[slot] = (uint32_t)old;
  }
  if (old > 0) run(kRemove, v, (uint32_t)old);
  const char* method = "removed";
  bool gameAdd = false;
  if (part) {
    // When the game's add fails, the fit native below is used in the same call.
    if (useGameAdd && addWithGameRoutine(v, part)) {
      method = "the game's add";
      gameAdd = true;
    } else {
      run(kFit, v, part, (int32_t)0);
      method = "fit native";
    }
  }
  util::log("mod shop: %s %s: %08llX -> %08X (%s)", slotName(slot).c_str(), part ? partName(part).c_str() : "off",
            (unsigned long long)(old < 0 ? 0 : old), part, method);
  // The last flag but one bars the second try in tick: it is set when the game's add was already
  // used or the slot was emptied, as neither has another way left. Outside a batch the last value
  // is 0.
  g_checks.push_back({v, slot, part, util::now() + 0.4, gameAdd || part == 0, g_currentBatch});
  // The batch's total grows with each queued check, so it counts real changes and not the parts
  // asked for.
  for (Batch& b : g_batches)
    if (b.id == g_currentBatch && g_currentBatch) {
      ++b.total;
      break;
    }
  if (same(g_part.vehicle, v) && g_part.slot == slot) g_part.expires = 0;
}

// Needs the vehicle's record with its recordB and the item's entry; without one of them it returns
// false before the add routine is reached, and callers rely on that to choose another way.
bool addWithGameRoutine(const game::Entity& v, uint32_t part) {
  const vmods::VehicleMods* m = vehicleModsOf(v);
  if (!m || !m->recordB) return false;
  void* entry = nullptr;
  if (!vmods::findItems(&part, 1, &entry) || !entry) return false;
  return vmods::addPart(*m, entry);
}

// Gives 0 for a part without a slot, -1 without a vehicle and 1 once the change was passed on. A 1
// doesn't mean the part took; the later check finds that out.
int fitOnCurrentVehicle(uint32_t part) {
  if (!part || !game::hasNative(kSlotOfPart)) return 0;
  const uint32_t slot = slotNative(part);
  if (!slot) return 0;
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) return -1;
  setPart(v, slot, part, true);
  return 1;
}

// The gate for actions that change parts: it tells the player what is in the way and returns a
// zero entity, which the caller must test for.
game::Entity actionVehicle() {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) {
    util::notify("Get in a vehicle first");
    return {};
  }
  for (uint64_t id : {kPartInSlot, kFit, kRemove})
    if (!game::hasNative(id)) {
      util::notify("This game build doesn't have the mod item natives");
      return {};
    }
  return v;
}

// Parts set from here to endBatch belong to this batch. Ids start at 1 because 0 stands for no
// batch.
void beginBatch(const std::string& label) {
  g_currentBatch = ++g_batchCounter;
  g_batches.push_back({g_currentBatch, label, 0, 0, 0});
}

// A batch without changes is dropped here, since no check would ever finish it. The others stay
// listed until their last check, long after this returns.
void endBatch() {
  g_batches.erase(std::remove_if(g_batches.begin(), g_batches.end(),
                                 [](const Batch& b) { return b.id == g_currentBatch && b.total == 0; }),
                  g_batches.end());
  g_currentBatch = 0;
}

// Called once for each finished check, good or bad. Id 0 matches no batch, so single changes pass
// through without effect.
void batchProgress(int id, bool took) {
  for (size_t i = 0; i < g_batches.size(); ++i) {
    Batch& b = g_batches[i];
    if (b.id != id) continue;
    ++b.done;
    if (took) ++b.ok;
    if (b.done >= b.total) {
      util::log("mod shop: %s: %d of %d parts in their slots", b.label.c_str(), b.ok, b.total);
      util::notify("%s: %d of %d parts on", b.label.c_str(), b.ok, b.total);
      // After the erase b no longer refers to this batch, so the label and counts are used before
      // it.
      g_batches.erase(g_batches.begin() + (long)i);
    }
    return;
  }
}

// The pointer is into a vector: a later call that creates a record can move or drop it, so don't
// keep it.
StockRecord* stockRecord(const game::Entity& v, bool create) {
  for (StockRecord& r : g_stock)
    if (same(r.vehicle, v)) return &r;
  if (!create) return nullptr;
  if (g_stock.size() >= kStockRecords) g_stock.erase(g_stock.begin());
  g_stock.push_back({v, {}});
  return &g_stock.back();
}

// Works once: both a finished and a failed read leave state 0, and later calls return at once.
void readCatalog() {
  if (g_catalog.state != 0) return;
  if (!vmods::modItems(g_catalog.items) || g_catalog.items.empty()) {
    g_catalog.state = -1;
    return;
  }
  const size_t count = g_catalog.items.size();
  int asked = 0, agreeing = 0;
  const bool native = game::hasNative(kSlotOfPart);
  if (native) {
    // Samples up to 64 items spread over the list: with 6400 items it asks about each hundredth.
    // Items without a slot of their own are skipped and not counted.
    const size_t step = std::max<size_t>(1, count / 64);
    for (size_t i = 0; i < count && asked < 64; i += step) {
      const vmods::ModItem& it = g_catalog.items[i];
      if (!it.slot) continue;
      ++asked;
      agreeing += slotNative(it.item) == it.slot;
    }
  }
  // Trust needs at least 8 answers and nine in ten agreeing: 58 of 64 is enough (580 against 576),
  // 57 is not.
  const bool trust = asked >= 8 && agreeing * 10 >= asked * 9;
  util::log("mod shop: catalog %zu mod items; the meta's slot agrees with the game's on %d of %d: %s", count,
            agreeing, asked, trust ? "used as it is" : "every item asked instead");
  // Only sets the start; tick does the asking. Without the native there is nothing to ask, so the
  // items' own slots are used below.
  if (!trust && native) {
    g_catalog.state = 1;
    g_catalog.next = 0;
    return;
  }
  for (const vmods::ModItem& it : g_catalog.items)
    if (it.slot) g_catalog.slots[it.slot].push_back(it.item);
  g_catalog.state = 2;
}

const CatalogBySlot& catalog() { return g_catalog; }
const std::vector<PendingCheck>& pendingChecks() { return g_checks; }
const std::vector<Batch>& batches() { return g_batches; }

void tick(double now) {
  if (g_catalog.state == 1) {
    const size_t count = g_catalog.items.size();
    // The position stays in the catalogue between calls: 2500 items take three ticks of 1000, 1000
    // and 500.
    for (size_t n = 0; n < kAskPerFrame && g_catalog.next < count; ++n, ++g_catalog.next) {
      const uint32_t item = g_catalog.items[g_catalog.next].item;
      const uint32_t slot = slotNative(item);
      // An answer of 0 or of the item itself means no slot, and the item is left out.
      if (slot && slot != item) g_catalog.slots[slot].push_back(item);
    }
    if (g_catalog.next >= count) {
      g_catalog.state = 2;
      util::log("mod shop: catalog read by the slot native: %zu slots", g_catalog.slots.size());
      if (ui::isOpen() && everyPartPage >= 0 && ui::currentPage() == everyPartPage) ui::refresh();
    }
  }
  // The index moves on only when the check stays; after an erase the next check is already at i.
  for (size_t i = 0; i < g_checks.size();) {
    PendingCheck& c = g_checks[i];
    if (c.due > now) {
      ++i;
      continue;
    }
    if (!game::entityExists(c.vehicle)) {
      // Copied first, because c refers to the erased place afterwards.
      const int batch = c.batch;
      g_checks.erase(g_checks.begin() + (long)i);
      batchProgress(batch, false);
      continue;
    }
    const int64_t cur = fittedPart(c.vehicle, c.slot);
    // An emptied slot may read as 0 or -1, so both count as done.
    const bool took = c.part ? cur == (int64_t)c.part : cur <= 0;
    // One second try through the game's add. The check stays queued for another 0.4 s with the
    // flag set, and the batch isn't told until that one is settled.
    if (!took && c.part && !c.noFallback && addWithGameRoutine(c.vehicle, c.part)) {
      util::log("mod shop: %s: %08X wasn't taken by the fit native (the slot holds %08llX): the game's add instead",
                slotName(c.slot).c_str(), c.part, (unsigned long long)cur);
      c.noFallback = true;
      c.due = now + 0.4;
      ++i;
      continue;
    }
    if (!took) {
      util::log("mod shop: %s: %s (%08X) didn't show in its slot (it holds %08llX)", slotName(c.slot).c_str(),
                partName(c.part).c_str(), c.part, (unsigned long long)cur);
      // A batch reports its misses in its own count, so only single changes give this notice, and
      // only the first of them.
      if (!c.batch && !g_notTakenShown) {
        g_notTakenShown = true;
        util::notify("The game didn't take %s on this vehicle (some parts and vehicles can't be changed)",
                     partName(c.part).c_str());
      }
    }
    const int batch = c.batch;
    g_checks.erase(g_checks.begin() + (long)i);
    batchProgress(batch, took);
    if (ui::isOpen()) g_part.expires = 0;
  }
  // Repeated every half second on the vehicle the player is in at that moment, so a change of car
  // is covered without tracking it.
  if (bulletproofTires && now >= g_nextTyres) {
    g_nextTyres = now + 0.5;
    const game::Entity v = game::playerVehicle();
    if (game::entityExists(v)) run(kTyresCanBurst, v, false);
  }
}

// Only the current vehicle gets its tyres back to normal; cars left earlier aren't remembered.
void bulletproofTiresOff() {
  bulletproofTires = false;
  const game::Entity v = game::playerVehicle();
  if (game::entityExists(v)) run(kTyresCanBurst, v, true);
}

void resetForTests() {
  resetNamesForTests();
  forgetColoursForTests();
  g_reading = VehicleReading{};
  g_lastLogged = {};
  g_mods = ModsCache{};
  g_part = PartCache{};
  g_checks.clear();
  g_batches.clear();
  g_batchCounter = g_currentBatch = 0;
  g_stock.clear();
  g_catalog = CatalogBySlot{};
  g_nextTyres = 0;
  g_notTakenShown = false;
  bulletproofTires = false;
}

}  // namespace modshop
