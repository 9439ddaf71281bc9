// The parts files: names of parts and slots, slot categories, the kits of
// models and the parts of a model's other versions.
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "vehicles/modshop.h"

namespace modshop {
namespace {
constexpr uint64_t kSlotNative = 0xAC7E989CA0303B7Aull;
PartsTables g_tables;
bool g_loaded = false, g_missing = false, g_noticed = false;
std::map<uint32_t, std::vector<uint32_t>> g_other;
uint64_t g_otherModel = 0;
// Tells "not read yet" from a reading made for model 0, which the model number alone can't do.
bool g_otherRead = false;
const std::vector<Kit> kNoKits;
const std::vector<uint32_t> kNoParts;
}  // namespace

// The functions below that use the tables call this first, so no start-up order is needed. The
// flag is set before reading: a missing file is tried once, not at every lookup, and one added
// later isn't picked up.
void loadPartsFile() {
  if (g_loaded) return;
  g_loaded = true;
  const std::wstring path = util::dataFolder() + L"vehicle_parts.txt";
  for (const std::string& line : util::readLines(path, "the Mod Shop names no parts")) readPartsLine(line, g_tables);
  util::log("mod shop: %s: %zu slots, %zu part names, %zu models' kits", util::toUtf8(path).c_str(),
            g_tables.slots.size(), g_tables.names.size(), g_tables.kits.size());
  // Judged by the slots and not by the file itself, so a file that gives no slots counts as
  // missing too.
  if (g_tables.slots.empty()) {
    g_missing = true;
    if (!g_noticed) {
      g_noticed = true;
      util::notifyResult(
          "Lumicade\\vehicle_parts.txt is missing: copy Lumicade's whole data folder, not only Lumicade.asi "
          "(the Mod Shop can't name or group anything without it)");
    }
  }
}

// An unknown part still gets a text, its hash in eight digits: 0xABCD reads "Part 0000ABCD".
std::string partName(uint32_t part) {
  loadPartsFile();
  const auto it = g_tables.names.find(part);
  return it != g_tables.names.end() ? it->second : util::format("Part %08X", part);
}

std::string slotName(uint32_t slot) {
  loadPartsFile();
  const auto it = g_tables.slotIndex.find(slot);
  return it != g_tables.slotIndex.end() ? i18n::tr(g_tables.slots[it->second].name) : util::format("Slot %08X", slot);
}

bool isKnownPart(uint32_t part) {
  loadPartsFile();
  return g_tables.names.count(part) != 0;
}

// A slot the file doesn't list goes to kAdvanced, so it still has a category.
int slotCategory(uint32_t slot) {
  loadPartsFile();
  const auto it = g_tables.slotIndex.find(slot);
  return it != g_tables.slotIndex.end() ? categoryIndex(g_tables.slots[it->second].category) : kAdvanced;
}

std::vector<uint32_t> allSlots() {
  loadPartsFile();
  std::vector<uint32_t> out;
  for (const SlotInfo& s : g_tables.slots) out.push_back(s.slot);
  return out;
}

// Keys are looked up in lower case, so the caller may pass the model's name in either case.
const std::vector<Kit>& kitsOfModel(const std::string& model) {
  loadPartsFile();
  const auto it = g_tables.kits.find(util::toLower(model));
  return it != g_tables.kits.end() ? it->second : kNoKits;
}

bool partsFileMissing() {
  loadPartsFile();
  return g_missing;
}

std::vector<NamedHash> searchParts(const std::string& query, size_t limit) {
  loadPartsFile();
  return searchNames(g_tables.names, query, limit);
}

// Scans the file once per vehicle model and keeps the result, even an empty one, so later calls
// for the same model don't read it again. The reference holds only until the model changes and the
// map is cleared.
const std::vector<uint32_t>& otherVersionParts(uint32_t slot) {
  loadPartsFile();
  const uint64_t model = readVehicle(false).model;
  if (!g_otherRead || model != g_otherModel) {
    g_otherRead = true;
    g_otherModel = model;
    g_other.clear();
    const models::Model* entry = models::find(models::kVehicles, model);
    if (entry && game::hasNative(kSlotNative)) {
      // The bar belongs to the prefix so that a model "abc" doesn't match the line of "abcd".
      const std::string prefix = util::toLower(entry->name) + "|";
      const std::wstring file = util::dataFolder() + L"vehicle_model_parts.txt";
      for (const std::string& line : util::readLines(file, "the Mod Shop names no parts")) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        int kept = 0;
        for (uint32_t part : hexPieces(line.substr(prefix.size()), false)) {
          game::begin(kSlotNative);
          game::push(part);
          const uint32_t s = (uint32_t)game::readInt(game::call());
          // A part without a slot, answered with 0 or with the part itself, can't be grouped and
          // is skipped.
          if (!s || s == part) continue;
          g_other[s].push_back(part);
          ++kept;
        }
        util::log("mod shop: %s: %d parts of its kits in %zu slots", entry->name.c_str(), kept, g_other.size());
        // Only the model's first line is used; the rest of the list isn't looked at.
        break;
      }
    }
  }
  const auto it = g_other.find(slot);
  return it != g_other.end() ? it->second : kNoParts;
}

// Clearing g_loaded makes the next lookup read the file again, and clearing g_noticed lets the
// notice about a missing file appear once more.
void resetNamesForTests() {
  g_tables = PartsTables{};
  g_loaded = g_missing = g_noticed = false;
  g_other.clear();
  g_otherModel = 0;
  g_otherRead = false;
}

}  // namespace modshop
