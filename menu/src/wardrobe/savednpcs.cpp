// Saved NPC slots: a ped's model and outfit per slot of saved_npcs.ini.
#include <algorithm>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr const char* kHeader =
    "# Lumicade saved NPCs (Model Changer > Saved NPCs): npc.N = model|outfit, the outfit written as in outfits.ini\n";
util::Ini g_store;
double g_readAt = -1.0;
int g_slots = 0;

std::string key(int n) { return util::format("npc.%d", n); }
std::string displayName(uint64_t model) { return models::prettyName(peds::modelName(model)); }
bool outfitEmpty(const Outfit& o) { return o.look < 0 && o.keyed.empty() && o.exact.empty(); }
}  // namespace

std::wstring savedNpcsIniPath() { return util::dataFolder() + L"saved_npcs.ini"; }

// The returned reference is to the one shared store, whose contents a later call may replace, so
// copy a value that has to outlive the next read.
const util::Ini& savedNpcsIni() {
  const double now = util::now();
  if (g_readAt < 0 || now - g_readAt > 1.0 || g_readAt > now) {
    g_store = util::Ini();
    util::readIni(g_store, savedNpcsIniPath());
    g_readAt = now;
  }
  return g_store;
}

// Splits the value at its first bar: "a_model|outfit" gives the name a_model and the rest as
// outfit text. Without a bar, substr(0, npos) takes the whole value as the model and the outfit
// stays default.
SavedNpc readSavedNpc(int n, bool withOutfit) {
  SavedNpc out;
  const std::string value = util::iniGet(savedNpcsIni(), key(n), "");
  const size_t bar = value.find('|');
  const std::string model = util::trim(value.substr(0, bar));
  if (model.empty()) return out;
  // modelText writes a model outside the catalogue as hex: "0x00000000ABCD1234" hands
  // "00000000ABCD1234" to readHex64. Other text, a bare "0x" too, is hashed as a name.
  if (model.size() >= 3 && model[0] == '0' && (model[1] == 'x' || model[1] == 'X'))
    out.model = readHex64(model.substr(2));
  else
    out.model = util::nameHash(model);
  if (withOutfit && out.model && bar != std::string::npos) out.outfit = parseOutfit(value.substr(bar + 1));
  return out;
}

int savedNpcSlotCount() {
  if (!g_slots) {
    util::Ini ini;
    util::readIni(ini, savedNpcsIniPath());
    // A count of 5 in the file gives 20 slots and 500 gives 200. The result is never 0, which is
    // what lets 0 in g_slots mean "not read yet".
    g_slots = std::clamp(util::iniGetInt(ini, "count", 20), 20, 200);
  }
  return g_slots;
}

uint64_t savedNpcModel(int n) { return readSavedNpc(n, false).model; }

std::string savedNpcLabel(int n) {
  const SavedNpc s = readSavedNpc(n, true);
  if (!s.model) return std::string();
  const std::string name = displayName(s.model);
  return s.outfit.look >= 0 ? util::format("%s, look %d", name.c_str(), (int)s.outfit.look) : name;
}

std::string savedNpcSummary(int n) {
  const SavedNpc s = readSavedNpc(n, true);
  if (!s.model) return std::string();
  const std::string name = displayName(s.model);
  const Outfit& o = s.outfit;
  if (outfitEmpty(o)) return util::format("%s, in its own look", name.c_str());
  // Exact pieces are tested before the look: an outfit with both is described by its piece count
  // alone.
  if (!o.exact.empty()) return util::format("%s: %d pieces, saved 1:1", name.c_str(), (int)o.exact.size());
  if (o.look < 0) return util::format("%s: %d pieces", name.c_str(), (int)o.keyed.size());
  return util::format("%s: look %d and %d more", name.c_str(), (int)o.look, (int)o.keyed.size());
}

// The text has to lead back to the same model in readSavedNpc, which hashes names and reads hex
// after 0x.
std::string modelText(const game::Entity& ped) {
  const uint64_t model = game::entityModel(ped);
  if (const models::Model* m = models::find(models::kPeds, model)) return util::toLower(m->name);
  return util::format("0x%016llX", (unsigned long long)model);
}

// Captures first, and turns to the learned looks when no look is known, some pieces are unsure and
// looks::countOwn is above 0. On the early return *exact and *matched stay false and 0.
Outfit npcOutfit(const game::Entity& ped, const char* prefix, bool* exact, int* matched) {
  Outfit outfit = captureOutfit(ped, true);
  outfit.exact = wornPieces(ped);
  *exact = false;
  *matched = 0;
  if (outfit.look >= 0 || outfit.unsure.empty() || looks::countOwn(ped) <= 0) return outfit;
  const uint64_t model = game::entityModel(ped);
  const std::vector<uint32_t> unsure = uniqueHashes(outfit.unsure);
  const std::string label = pedLabel(ped);
  loadLookItems();
  int look = bestLookMatch(model, unsure, exact, matched);
  // Learning can take seconds, so it runs when the stored looks give no exact match. looksLearned
  // is true after a mere try too, which stops a repeat on the next save.
  if (!*exact && !looksLearned(model)) {
    util::notify("%s: learning its model's looks (once, a few seconds)...", label.c_str());
    learnModelLooks(ped);
    look = bestLookMatch(model, unsure, exact, matched);
  }
  // The ped may have died or gone while the looks were learned; then the first capture is returned
  // as it was.
  if (look >= 0 && isAlive(ped)) {
    if (*exact) {
      outfit = captureOutfit(ped, true);
      outfit.exact = wornPieces(ped);
      if (outfit.look < 0) outfit.look = look;
    } else {
      // An approximate look stands in for the unsure pieces, so they are dropped; the rest of the
      // first capture is kept.
      outfit.look = look;
      outfit.unsure.clear();
    }
    util::log("%s: %s wears %s look %d (%d of %zu pieces)", prefix, label.c_str(), *exact ? "" : "about", look,
              *matched, unsure.size());
  }
  return outfit;
}

bool saveNpc(const game::Entity& ped, int n, std::string* message) {
  std::string ignored;
  std::string& msg = message ? *message : ignored;
  if (n < 1 || n > savedNpcSlotCount()) {
    msg = i18n::tr("No such slot");
    return false;
  }
  if (!isAlive(ped)) {
    msg = i18n::tr("That ped is gone");
    return false;
  }
  const std::string prefix = util::format("saved npc %d", n);
  std::string items;
  for (const WornPiece& p : clothingWorn(ped)) items += util::format(" %08X", (unsigned)p.item);
  util::log("%s: ped %llX:%llX wears%s", prefix.c_str(), (unsigned long long)ped.a, (unsigned long long)ped.b,
            items.c_str());
  bool exact = false;
  int matched = 0;
  Outfit outfit = npcOutfit(ped, prefix.c_str(), &exact, &matched);
  // Read again because npcOutfit may have waited on learning, and a list taken before that could
  // be out of date.
  outfit.exact = wornPieces(ped);
  util::log("%s: 1:1: %s", prefix.c_str(), piecesLogText(outfit.exact).c_str());
  // Works on a fresh read of the file, not the cached store, so the other slots and the count are
  // written back as they stand on disk.
  util::Ini ini;
  util::readIni(ini, savedNpcsIniPath());
  const std::string model = modelText(ped);
  util::iniSet(ini, key(n), model + "|" + outfitText(outfit));
  // Set before the write, so the next read goes to the file whether the write works or not.
  g_readAt = -1.0;
  if (!util::writeIni(ini, savedNpcsIniPath(), kHeader)) {
    msg = i18n::tr("Couldn't write saved_npcs.ini");
    return false;
  }
  const std::string label = pedLabel(ped);
  util::log("saved npc %d: %s (%s): look %d, %zu pieces, %zu look pieces off, %zu that can't be saved", n,
            label.c_str(), model.c_str(), (int)outfit.look, outfit.keyed.size(), outfit.takenOff.size(),
            outfit.unsure.size());
  if (outfit.look < 0 && outfit.keyed.empty() && outfit.exact.empty())
    msg = util::format("%s, in its own look (its clothes can't be saved piece by piece)", label.c_str());
  else if (outfit.look < 0)
    msg = util::format("%s with %d pieces", label.c_str(),
                       (int)(outfit.exact.empty() ? outfit.keyed.size() : outfit.exact.size()));
  else if (!exact && matched > 0)
    msg = util::format("%s in look %d, the closest of its looks", label.c_str(), (int)outfit.look);
  else
    msg = util::format("%s in look %d", label.c_str(), (int)outfit.look);
  return true;
}

void addSavedNpcSlots() {
  util::Ini ini;
  util::readIni(ini, savedNpcsIniPath());
  // Ten more up to the cap: 20 becomes 30, and 195 becomes 200.
  const int count = std::min(savedNpcSlotCount() + 10, 200);
  util::iniSetInt(ini, "count", count);
  g_readAt = -1.0;
  if (!util::writeIni(ini, savedNpcsIniPath(), kHeader)) {
    util::notifyUnsaved("Couldn't write saved_npcs.ini");
    return;
  }
  // Raised after the write succeeded; on failure the menu keeps the count it had.
  g_slots = count;
  util::notify("%d Saved NPC slots", count);
}

bool deleteSavedNpc(int n) {
  if (n < 1 || n > savedNpcSlotCount()) return false;
  util::Ini ini;
  util::readIni(ini, savedNpcsIniPath());
  // An empty value reads back as model 0, an empty slot, and the later slots keep their numbers.
  util::iniSet(ini, key(n), "");
  g_readAt = -1.0;
  return util::writeIni(ini, savedNpcsIniPath(), kHeader);
}

void resetSavedNpcs() {
  g_store = util::Ini();
  g_readAt = -1.0;
  g_slots = 0;
  resetLookItems();
}

}  // namespace wardrobe
