// Full Upgrade, Back to Stock and Random Look: many slots of the player's
// vehicle changed as one batch each.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "vehicles/modshop.h"

namespace modshop {
namespace {
// Changes many slots in one press: the highest upgrade parts, the recorded earlier parts, or
// random ones for the looks. Each action gets the vehicle first, then calls setPart per slot
// between beginBatch and endBatch. Every early return comes before beginBatch, and that must stay
// so, or a batch would be left open. The flag here is shared by all Random Look presses and marks
// that rand has its seed.
bool g_seeded = false;

// Compares by hash, since slots are known by the joaat of their names.
bool isOneOf(uint32_t slot, const char* const* names, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (util::joaat(names[i]) == slot) return true;
  return false;
}
// The length is written by hand at the call (4 here, 5 for the list below), so a new name needs
// the number raised too.
const char* const kNeverUpgraded[] = {"boost", "weight", "drive", "probuild_presets"};
const char* const kRandomSlots[] = {"wheels", "tyre_presets", "livery", "livery_layer_2", "tyres_sidewall_sticker"};
}  // namespace

bool isUpgradeSlot(uint32_t slot) {
  if (isOneOf(slot, kNeverUpgraded, 4)) return false;
  // The exact category text "Performance"; slots the parts file lacks fall under Advanced.
  return slotCategory(slot) == kPerformance;
}

// Gives the part with the highest number after "stage", "level" or "tier", so Stage 1, Stage 3,
// Stage 2 gives Stage 3. When no name has such a word the last part listed wins; an empty list
// gives 0.
uint32_t bestUpgradePart(const std::vector<uint32_t>& parts) {
  if (parts.empty()) return 0;
  uint32_t best = parts.back();
  long bestLevel = -1;
  for (uint32_t part : parts) {
    if (!isKnownPart(part)) continue;  // "Part %08X" carries no level
    const std::string name = util::toLower(partName(part));
    long level = -1;
    for (const char* word : {"stage ", "level ", "tier "}) {
      const size_t at = name.find(word);
      // atol stops at the first non-digit and gives 0 when no number follows, which still beats a
      // part without a level word (-1).
      if (at != std::string::npos) level = atol(name.c_str() + at + strlen(word));
    }
    // Strictly greater, so the first of two equal levels is kept.
    if (level > bestLevel) best = part, bestLevel = level;
  }
  return best;
}

void fullUpgrade() {
  const game::Entity v = actionVehicle();
  if (v.zero()) return;
  const VehicleReading& r = readVehicle(true);
  if (!r.readable) {
    util::notify("The parts list can't be read on this game build (1.0.2.1 only)");
    return;
  }
  beginBatch(i18n::tr("Full Upgrade"));
  int changed = 0, already = 0;
  for (uint32_t slot : r.slots) {
    if (!isUpgradeSlot(slot)) continue;
    const std::vector<uint32_t>& listed = listedParts(slot);
    if (listed.empty()) continue;
    const uint32_t best = bestUpgradePart(listed);
    util::log("mod shop: Full Upgrade: %s (%08X): %s (%08X) of %zu", slotName(slot).c_str(), slot,
              partName(best).c_str(), best, listed.size());
    // Widened to 64 bits, so a negative result can't match a part: 0xFFFFFFFF becomes 4294967295,
    // not -1.
    if (fittedPart(v, slot) == (int64_t)best) {
      ++already;
      continue;
    }
    setPart(v, slot, best, false);
    ++changed;
  }
  endBatch();
  if (changed) return;
  if (already > 0)
    util::notify("Already fully upgraded (%d slots)", already);
  else
    util::notify("The game lists no upgrade parts for this vehicle");
}

void backToStock() {
  const game::Entity v = actionVehicle();
  if (v.zero()) return;
  const StockRecord* record = stockRecord(v, false);
  if (!record || record->parts.empty()) {
    util::notify("Lumicade hasn't changed this vehicle's parts");
    return;
  }
  // A copy, so the loop stays valid even if setPart touches the record.
  const std::map<uint32_t, uint32_t> stored = record->parts;
  beginBatch(i18n::tr("Back to Stock"));
  int counted = 0;
  for (const auto& [slot, part] : stored) {
    // Parts already back in place are skipped, so a count of 0 means nothing had to change.
    if (fittedPart(v, slot) == (int64_t)part) continue;
    setPart(v, slot, part, true);
    ++counted;
  }
  endBatch();
  if (!counted) util::notify("Already on its own parts");
}

void randomLook() {
  const game::Entity v = actionVehicle();
  if (v.zero()) return;
  const VehicleReading& r = readVehicle(true);
  if (!r.readable) {
    util::notify("The parts list can't be read on this game build (1.0.2.1 only)");
    return;
  }
  if (!g_seeded) {
    // Seeded once only: seeding at each press would repeat the same picks for two presses within
    // one clock tick.
    g_seeded = true;
    srand(GetTickCount());
  }
  beginBatch(i18n::tr("Random Look"));
  for (uint32_t slot : r.slots) {
    const int category = slotCategory(slot);
    if (category != kBody && category != kLights && !isOneOf(slot, kRandomSlots, 5)) continue;
    const std::vector<uint32_t>& listed = listedParts(slot);
    // With fewer than two parts there is nothing to choose; this also keeps the modulo below away
    // from 0.
    if (listed.size() < 2) continue;
    // With 5 parts and a rand of 13 the index is 3. The part already fitted can come up again.
    setPart(v, slot, listed[(size_t)rand() % listed.size()], false);
  }
  endBatch();
}
}  // namespace modshop
