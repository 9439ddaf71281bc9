// outfits.ini: keys, slot counts, the writer, slots read and saved, the move
// of older keys, slot summaries and the story outfit test.
#include "wardrobe/outfitslots.h"

#include <algorithm>

#include "body/failsafe.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Holds the rules of outfits.ini: which keys survive a write, how many slots there are, and how a
// slot's text splits into model and outfit. Nothing is remembered here between calls: a caller
// reads the file into an Ini, changes it and hands it to writeOutfitsIni, which rewrites the file
// from that copy alone. A change must therefore start from a full read, or the other outfits are
// lost. saveOutfit and recordOwnClothes do this whole round themselves, while moveModelOutfits
// leaves the writing to its caller.
constexpr const char* kHeader =
    "# Lumicade saved outfits: jason_N / lucia_N: the item ids each story character wears (Wardrobe > Outfits);\n"
    "# slot.N = model|outfit: an outfit of any ped, with its model (0.10.0; see docs/DEVELOPING.md);\n"
    "# =item:category[:key] every piece worn when it was saved (0.11.0, put back 1:1); count.* how many slots\n";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// A new kind of key must be added here, or the next write drops it. "model." stays on the list so
// that outfits still waiting for a free slot aren't lost.
bool kept(const std::string& key) {
  const bool six = key.size() >= 6 && (startsWith(key, "jason_") || startsWith(key, "lucia_") ||
                                       startsWith(key, "model.") || startsWith(key, "count."));
  const bool slot = key.size() >= 5 && startsWith(key, "slot.");
  return (six || slot) && key.find(' ') == std::string::npos;
}
const char* characterWord() { return isJason() ? "jason" : "lucia"; }
}  // namespace

std::wstring outfitsIniPath() { return util::dataFolder() + L"outfits.ini"; }

bool writeOutfitsIni(const util::Ini& ini) {
  util::Ini out;
  // Skipping empty values is what makes setting a key to "" a deletion.
  for (const auto& [key, value] : ini.pairs)
    if (kept(key) && !value.empty()) out.pairs.push_back({key, value});
  return util::writeIni(out, outfitsIniPath(), kHeader);
}

int outfitSlotCount(const util::Ini& ini, const std::string& kind) {
  // A missing count gives 15, and a number edited by hand is pulled into range: 7 reads as 15, 500
  // as 200.
  return std::clamp(util::iniGetInt(ini, "count." + kind, 15), 15, 200);
}

int outfitSlotCountInFile(const std::string& kind) {
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  return outfitSlotCount(ini, kind);
}

OutfitSlot readOutfitSlot(const util::Ini& ini, int n) {
  OutfitSlot slot;
  const std::string value = util::iniGet(ini, util::format("slot.%d", n), "");
  // Only the first bar splits the value, so a later one stays in the outfit text. Without a bar
  // the slot is returned with model 0, which counts as empty.
  const size_t bar = value.find('|');
  if (value.empty() || bar == std::string::npos) return slot;
  slot.modelText = util::trim(value.substr(0, bar));
  const std::string& m = slot.modelText;
  if (m.empty()) slot.model = 0;
  else if (m.size() > 2 && m[0] == '0' && (m[1] == 'x' || m[1] == 'X')) slot.model = readHex64(m.substr(2));
  else slot.model = util::nameHash(m);
  slot.outfit = parseOutfit(value.substr(bar + 1));
  return slot;
}

bool saveOutfit(const game::Entity& ped, int n, std::string* why) {
  Outfit outfit = captureOutfit(ped, true);
  outfit.exact = wornPieces(ped);
  // Exact pieces alone justify a save only if at least one of them has a key slot.
  const bool keyedExact =
      std::any_of(outfit.exact.begin(), outfit.exact.end(), [](const metaped::Worn& w) { return w.keySlot >= 0; });
  const std::string label = pedLabel(ped);
  if (!keyedExact && outfit.look < 0 && outfit.keyed.empty()) {
    if (why)
      *why = util::format(i18n::tr(outfit.unsure.empty() ? "%s isn't wearing anything to save"
                                                         : "%s's own clothes can't be saved piece by piece: put on its "
                                                           "look in Character Looks first, then save")
                              .c_str(),
                          label.c_str());
    return false;
  }
  // Read whole before the one slot is set, so the other outfits are written back with it.
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  const std::string model = modelText(ped);
  util::iniSet(ini, util::format("slot.%d", n), model + "|" + outfitText(outfit));
  if (!writeOutfitsIni(ini)) {
    util::log("wardrobe: outfit %d of %s not saved: outfits.ini couldn't be written", n, label.c_str());
    if (why) *why = i18n::tr("Couldn't write outfits.ini");
    return false;
  }
  util::log("wardrobe: saved outfit %d: %s (%s): look %d, %zu pieces, %zu look pieces off, %zu that can't be saved; "
            "1:1: %s",
            n, label.c_str(), model.c_str(), (int)outfit.look, outfit.keyed.size(), outfit.takenOff.size(),
            outfit.unsure.size(), piecesLogText(outfit.exact).c_str());
  return true;
}

bool moveModelOutfits(util::Ini& ini) {
  // Collected first, because iniSet in the loop below changes the pairs that this loop walks
  // through.
  std::vector<std::pair<std::string, std::string>> old;
  for (const auto& [key, value] : ini.pairs)
    if (startsWith(key, "model.") && key.find(' ') == std::string::npos && !value.empty()) old.push_back({key, value});
  bool moved = false;
  for (const auto& [key, value] : old) {
    // The last underscore ends the name, so names may hold underscores: "model.A_B_2" has it at 9
    // and gives "A_B". At 6 or less there is no name after "model.", and the key is left alone.
    const size_t bar = key.rfind('_');
    if (bar == std::string::npos || bar <= 6) continue;
    int free = 0;
    // Searched again for each key, so a slot filled a moment ago is no longer free.
    for (int i = 1, count = outfitSlotCount(ini, "slots"); i <= count && !free; ++i)
      if (util::iniGet(ini, util::format("slot.%d", i), "").empty()) free = i;
    if (!free) {
      util::log("wardrobe: no free outfit slot for %s (kept as it is)", key.c_str());
      break;
    }
    util::iniSet(ini, util::format("slot.%d", free), key.substr(6, bar - 6) + "|" + value);
    util::iniSet(ini, key, "");
    util::log("wardrobe: outfit %s moved to slot %d", key.c_str(), free);
    moved = true;
  }
  return moved;
}

std::string outfitSlotSummary(const OutfitSlot& slot) {
  const Outfit& o = slot.outfit;
  if (!slot.model || (o.look < 0 && o.keyed.empty() && o.exact.empty())) return i18n::tr("Empty: save one first.");
  const std::string name = peds::modelName(slot.model);
  // Exact pieces come first: an outfit that has them is summed up by their number, even if it also
  // holds a look.
  if (!o.exact.empty())
    return util::format(i18n::tr("%s: %d pieces, saved 1:1").c_str(), name.c_str(), (int)o.exact.size());
  if (o.look < 0) return util::format(i18n::tr("%s: %d pieces").c_str(), name.c_str(), (int)o.keyed.size());
  return util::format(i18n::tr("%s: look %d and %d more").c_str(), name.c_str(), (int)o.look, (int)o.keyed.size());
}

bool isStoryOutfit(uint32_t hash, const util::Ini& ini) {
  if (hash == 0 || isGivenItem(hash)) return false;
  // For an item in the catalogue its category alone decides, and saved outfits aren't searched.
  if (const CatalogRow* row = catalogueEntry(hash))
    return row->category < categoryCount() && std::string(category(row->category).key) == "Outfits & Uniforms";
  // Eight upper-case digits with leading zeros, as the parts are compared as text: 0x1AB becomes
  // "000001AB".
  const std::string plain = util::format("%08X", (unsigned)hash);
  const std::string live = "live:" + plain, piece = "=" + plain + ":";
  const std::string word = characterWord();
  // Goes up to the highest slot number whatever the count says; 0 stands for the original outfit.
  for (int n = 0; n <= 200; ++n) {
    const std::string key = n == 0 ? word + "_original" : util::format("%s_%d", word.c_str(), n);
    for (const std::string& part : util::split(util::iniGet(ini, key, ""), ','))
      if (part == plain || part == live || startsWith(part, piece.c_str())) return false;
  }
  return true;
}

void recordOwnClothes() {
  if (wearlook::isOnPlayer() || game::isAway()) return;
  const game::Entity ped = storyCharacterPedOrPlayer();
  if (ped.zero() || !game::entityExists(ped) || failsafe::checkHeadBody(ped, isJason()) == 0) return;
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  const std::string key = util::format("%s_original", characterWord());
  // Recorded only once: a later call must not replace the first clothes with whatever is worn by
  // then.
  if (!util::iniGet(ini, key, "").empty() || !cachedWardrobeRead()) return;
  const std::string text = storyOutfitText();
  if (text.empty()) return;
  util::iniSet(ini, key, text);
  writeOutfitsIni(ini);
}

}  // namespace wardrobe
