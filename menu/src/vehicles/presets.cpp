// Presets on vehicles, the body kept for the three that strip it, the item
// and preset lists the game gives, and the applied-preset memory.
#include "vehicles/presets.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/readable.h"
#include "core/world.h"
#include "peds/models.h"
#include "vehicles/trackers.h"
#include "vehicles/vmods.h"

namespace presets {
namespace {
constexpr uint64_t kApply = 0x6641A3E95C5A9BCFull;
constexpr uint64_t kItemsNative = 0xA94B764BC661FD57ull;
constexpr uint64_t kPresetsNative = 0xC16C62D9131B10A7ull;
constexpr uint32_t kBodyParts[] = {0xD4F4F125, 0x88201601, 0xF4E59FE4, 0x44FD5428, 0x41158B4C, 0x720D918D,
                                   0xF53E76AD, 0xBE101AAD, 0xE2FFD230, 0x004DED54, 0x7633AF9D};
struct PutBack {
  uint32_t preset;
  uint32_t items[11];
};
// Rows with fewer than 11 items are filled up with zeros, which apply skips when it looks a part
// up.
const PutBack kPutBack[] = {
    {0x526BC3A0, {kBodyParts[0], kBodyParts[1], kBodyParts[2], kBodyParts[3], kBodyParts[4], kBodyParts[5],
                  kBodyParts[6], kBodyParts[7], kBodyParts[8], kBodyParts[9], kBodyParts[10]}},
    {0x6459677B, {kBodyParts[0], kBodyParts[1], kBodyParts[2], kBodyParts[3], kBodyParts[4], kBodyParts[5],
                  kBodyParts[6], kBodyParts[7], kBodyParts[8], kBodyParts[9], kBodyParts[10]}},
    {0x691E2C3B, {0x5CB36189, 0xF4594156}},
};

// Calls a list native that leaves a pointer in the first 8 bytes of block. The list behind it has
// its count at byte 16 and its hashes from byte 40. The result is empty on any failure, so a
// caller can't tell an unreadable list from an empty one.
std::vector<uint32_t> gameList(const game::Entity& vehicle, uint64_t native) {
  std::vector<uint32_t> out;
  if (!game::entityExists(vehicle) || !game::hasNative(native)) return out;
  alignas(16) uint8_t block[64] = {};
  game::begin(native);
  game::push(vehicle);
  game::push((const void*)block);
  game::call();
  uint64_t p = 0;
  memcpy(&p, block, 8);
  const void* at = (const void*)(uintptr_t)p;
  uint64_t count = 0;
  if (!p || !carry::isReadable(at, 40) || !carry::guardedCopy((const uint8_t*)at + 16, &count, 8)) return out;
  const void* hashes = (const uint8_t*)at + 40;
  // The limit bounds both the allocation and the copy when the count is garbage.
  if (count < 1 || count > 1024 || !carry::isReadable(hashes, count * 4)) return out;
  std::vector<uint32_t> all((size_t)count);
  // The game may free the list between the check and the copy.
  if (!carry::guardedCopy(hashes, all.data(), count * 4)) return out;
  for (uint32_t h : all)
    if (h) out.push_back(h);
  return out;
}

// The vehicle's fitted items through game memory; false when unreadable.
bool readFitted(const game::Entity& vehicle, vmods::VehicleMods& record, std::vector<vmods::FittedItem>& items) {
  return vmods::readVehicle(vehicle, record) && vmods::fittedItems(record, items);
}
bool has(const std::vector<vmods::FittedItem>& list, uint32_t item) {
  for (const vmods::FittedItem& f : list)
    if (f.item == item) return true;
  return false;
}
// Compares both ways, so a part added and a part removed both count. Order and repeats don't
// matter.
bool differ(const std::vector<vmods::FittedItem>& a, const std::vector<vmods::FittedItem>& b) {
  for (const vmods::FittedItem& f : a)
    if (!has(b, f.item)) return true;
  for (const vmods::FittedItem& f : b)
    if (!has(a, f.item)) return true;
  return false;
}
}  // namespace

// The preset list is needed as well as the call that puts a preset on.
bool available() { return game::hasNative(kPresetsNative) && game::hasNative(kApply); }

// True means the call was made, not that the preset took effect; the game gives no result here.
bool applyPlain(const game::Entity& vehicle, uint32_t preset) {
  if (!game::entityExists(vehicle) || !preset || !game::hasNative(kApply)) return false;
  game::begin(kApply);
  game::push(vehicle);
  game::push(preset);
  game::call();
  return true;
}

std::vector<uint32_t> vehicleItems(const game::Entity& vehicle) { return gameList(vehicle, kItemsNative); }
std::vector<uint32_t> vehiclePresets(const game::Entity& vehicle) { return gameList(vehicle, kPresetsNative); }

uint32_t vehicleKit(const game::Entity& vehicle) {
  vmods::VehicleMods m;
  return vmods::readVehicle(vehicle, m) ? vmods::kitHash(m) : 0;
}

// Presets that strip the body need the fitted parts read before the call, since afterwards they
// are gone. Then it waits for the parts to change and adds back the lost ones listed for this
// preset. Returns true once the preset was applied, even if nothing could be put back.
bool apply(const game::Entity& vehicle, uint32_t preset) {
  if (!keepsBody(preset)) return applyPlain(vehicle, preset);
  const std::vector<uint32_t> itemsBefore = vehicleItems(vehicle);
  vmods::VehicleMods record;
  std::vector<vmods::FittedItem> before, after;
  // An empty list counts as unreadable: there would be nothing to compare with or put back.
  const bool readable = readFitted(vehicle, record, before) && !before.empty();
  if (!applyPlain(vehicle, preset)) return false;
  if (!readable) {
    util::log("presets: 0x%08X applied; this build can't read the car's parts, so its body can't be put back",
              preset);
    return true;
  }
  bool changed = false;
  // The new parts may show up some frames after the call, so it looks once a frame, for at most 30
  // frames, and stops at the first difference.
  for (int i = 0; i < 30 && game::entityExists(vehicle); ++i) {
    hookapi::scriptWait(0);
    // This also refreshes record, so addPart below works on the vehicle as it is after the preset.
    if (readFitted(vehicle, record, after) && differ(before, after)) {
      changed = true;
      break;
    }
  }
  if (!changed) {
    util::log("presets: 0x%08X: the parts didn't change (%zu), nothing to put back", preset, before.size());
    return true;
  }
  std::vector<uint32_t> putBack;
  for (const vmods::FittedItem& f : before) {
    // Two conditions must hold: the part is missing now, and the preset's row lists it. For
    // 0x526BC3A0, a lost 0xD4F4F125 goes back on, while a lost part outside the row stays off.
    if (has(after, f.item)) continue;
    bool listed = false;
    for (const PutBack& row : kPutBack)
      if (row.preset == preset)
        for (uint32_t h : row.items)
          if (h && h == f.item) listed = true;
    if (listed && vmods::addPart(record, f.entry)) putBack.push_back(f.item);
  }
  // Gives the game a few frames before its item list is read again for the log.
  for (int i = 0; i < 5 && game::entityExists(vehicle); ++i) hookapi::scriptWait(0);
  util::log("presets: 0x%08X keeps the body: mod items before%s | put back%s | now%s (%zu -> %zu items in all)",
            preset, hexList(itemsBefore).c_str(), hexList(putBack).c_str(), hexList(vehicleItems(vehicle)).c_str(),
            before.size(), after.size());
  return true;
}

// Finds the preset by trying: each candidate is really put on the vehicle and its items compared.
// On a match the vehicle keeps that preset. When 0 comes back it is left with the last candidate
// that was applied, so use it on a vehicle that may be changed.
uint32_t findPresetFor(const game::Entity& vehicle, const std::vector<uint32_t>& candidates,
                       const std::vector<uint32_t>& items) {
  const std::vector<uint32_t> seen = withoutTrackers(items);
  for (uint32_t c : candidates)
    if (applyPlain(vehicle, c) && sameItems(withoutTrackers(vehicleItems(vehicle)), seen)) return c;
  return 0;
}

// Works on its own copy, so the caller's list stays whole.
std::vector<uint32_t> withoutTrackers(std::vector<uint32_t> items) {
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](uint32_t i) {
                               return std::find(std::begin(trackers::kItems), std::end(trackers::kItems), i) !=
                                      std::end(trackers::kItems);
                             }),
              items.end());
  return items;
}

}  // namespace presets

namespace vehicles {
namespace {
struct Applied {
  game::Entity vehicle;
  uint32_t preset;
};
// Holds at most one entry per vehicle, which noteAppliedPreset ensures by removing the old one
// first.
std::vector<Applied> g_applied;
bool same(const game::Entity& a, const game::Entity& b) { return a.a == b.a && a.b == b.b; }
std::string hex(uint32_t h) { return util::format("0x%08X", h); }
}  // namespace

// A single preset wins over the list. With presets 1 and 2 and no single one, the key ends in
// "|0x00000001,0x00000002".
std::string versionKey(const models::Model& model, const presets::Version& version) {
  std::string tail;
  if (version.preset) {
    tail = hex(version.preset);
  } else {
    for (size_t i = 0; i < version.presets.size(); ++i) tail += (i ? "," : "") + hex(version.presets[i]);
  }
  return tail.empty() ? std::string() : model.name + "|" + tail;
}

// Without a key there is nothing to look a translation up by, so the fallback is used as it is.
std::string versionName(const models::Model& model, const presets::Version& version, const std::string& fallback) {
  const std::string key = versionKey(model, version);
  return key.empty() ? fallback : i18n::trName("vehicle_variant", key, fallback);
}

// Entries of vehicles that no longer exist are dropped here too, which keeps the list from
// growing. Preset 0 just forgets the vehicle.
void noteAppliedPreset(const game::Entity& vehicle, uint32_t preset) {
  g_applied.erase(std::remove_if(g_applied.begin(), g_applied.end(),
                                 [&](const Applied& r) { return same(r.vehicle, vehicle) || !game::entityExists(r.vehicle); }),
                  g_applied.end());
  if (preset) g_applied.push_back({vehicle, preset});
}

void presetPutOn(const game::Entity& vehicle, uint32_t preset, const std::string& name) {
  noteAppliedPreset(vehicle, preset);
  if (trackers::noTrackers() && trackers::isTrackerPreset(preset)) trackers::watchVehicle(vehicle, true, name, false);
}

// 0 means no preset was recorded for this vehicle, not that it has none.
uint32_t appliedPreset(const game::Entity& vehicle) {
  for (const Applied& r : g_applied)
    if (same(r.vehicle, vehicle)) return r.preset;
  return 0;
}

void forgetAppliedPresets() { g_applied.clear(); }
}  // namespace vehicles
