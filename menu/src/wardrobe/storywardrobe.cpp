/*
 * Copies a story character's wardrobe out of the game inventory into one cache, and has the game
 * store the look a character wears now as its outfit. readCharacterWardrobe fills the cache
 * through findCharacterWardrobe and sorts an index over it; the lookups answer from that copy, so
 * they show the state of the last read. undressToStay takes clothes off, stores the result through
 * keepLookAsGameOutfit and marks the look as stripped, and keepDressedLook later replaces such a
 * look with a dressed one. Kit pins are a separate list: pinKit adds to it, refreshKitPins renews
 * the model requests and releaseUnwornKitPins drops what is no longer worn.
 */
#include "wardrobe/storywardrobe.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "body/failsafe.h"
#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pieces.h"

namespace wardrobe {
namespace {
constexpr uint64_t kInventoryIdFromPed = 0x5C09919CEC2DCB5Dull;  // _INVENTORY_GET_INVENTORY_ID_FROM_PED
constexpr uint64_t kGetChild = 0xD4C7C4BB3265B7A0ull;            // _INVENTORY_GET_INVENTORY_ITEM_CHILD
constexpr uint64_t kGuidOf = 0xE7A37576779202C1ull;              // INVENTORY_GET_GUID_FROM_ITEMID
constexpr uint64_t kGetOutfit = 0x8213FCAC2369AA2Bull;           // _GET_PERSCHAR_OUTFIT
constexpr uint64_t kSetOutfit = 0x12E2F421D207632Dull;           // _SET_PERSCHAR_OUTFIT
constexpr uint64_t kCurrentOutfit = 0x191BF9A5317725A0ull, kNewSet = 0xF3C87E2F9F2FF6B1ull,
                   kFillSet = 0xC4A66B60B1AB2291ull, kFillSetOutfit = 0x01905CE10F8F2159ull,
                   kStoreSet = 0xFE3B247C095DE5E5ull, kReleaseSet = 0x8D7FC24751107432ull;
constexpr uint32_t kFirstSetHash = 0x3DB5F65A;
// Upper bounds for the walks through the inventory. The child counts come from the game's own
// records, so each loop stops at the smaller of the count and its bound.
constexpr uint32_t kMostRootChildren = 64, kMostNodeChildren = 256, kMostEntries = 8192, kMostUp = 8;
constexpr size_t kMostPins = 24, kMostPinItems = 64;

// One read of the wardrobe. index holds (item, position in wardrobe.entries) pairs in sorted
// order, so it is valid only together with the entries it was built from.
struct Cache {
  CharacterWardrobe wardrobe;
  std::string error;
  bool ok = false;
  int character = -1;
  int32_t variant = -1;
  std::vector<std::pair<uint32_t, uint32_t>> index;
};
Cache g_cache;
// Number of holds not yet released; 0 means none.
int32_t g_holds = 0;
// Whether the outfit the game keeps for Jason (1) or Lucia (2) is a stripped
// look; kept in outfits.ini, so that it outlives the run.
bool g_stripped[3] = {};
bool g_strippedRead = false;
// Set once the guarded outfit calls have faulted. From then on keepLookAsGameOutfit refuses at
// once, until resetStoryWardrobe.
bool g_outfitCallsOff = false;
std::vector<KitPin> g_pins;
// Far enough in the past that the first releaseUnwornKitPins with a pin in the list passes its 10
// s test.
double g_lastRelease = -1e300;

// A GUID followed by 16 zero bytes, as every item argument.
struct Block {
  uint8_t b[32] = {};
  Block() = default;
  explicit Block(const uint8_t* guid) { memcpy(b, guid, 16); }
};
// An item record starts with the item's own GUID, which is why the bytes of a record can also be
// passed on as the parent in the next inventoryItemChild call.
void guidBytes(const inventory::ItemInfo& info, uint8_t out[16]) { memcpy(out, info.bytes, 16); }
bool allZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}
bool readItem(uint32_t inventoryId, const uint8_t* guid, inventory::ItemInfo& out) {
  // The record is cleared first because callers reuse one ItemInfo across a loop, and a failed
  // call must not leave the previous item's bytes in it.
  memset(out.bytes, 0, sizeof out.bytes);
  const Block b(guid);
  return (uint32_t)game::invokeNative(0x3B546F7668FF1710ull, inventoryId, (const void*)b.b, (const void*)out.bytes,
                                      false) != 0;
}
const char* nameOfId(uint32_t character) { return character == game::kJasonId ? "Jason" : "Lucia"; }
const char* strippedKey(int selector) { return selector == 1 ? "jason_stripped" : "lucia_stripped"; }
void readStripped() {
  if (g_strippedRead) return;
  // Set before the file is read, so the ini is read once and later calls use the marks in memory,
  // even when the read found nothing.
  g_strippedRead = true;
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  for (const int selector : {1, 2}) g_stripped[selector] = util::iniGet(ini, strippedKey(selector), "") == "1";
}

// Runs inside guard::callGuarded, hence the plain function with a void pointer. It stores two sets
// built from the ped: one under kFirstSetHash, one under the character's current outfit. step is
// raised after each call, so after a fault it names the last call that finished: step 2 means the
// first set was created but filling it did not return.
void runKeep(void* arg) {
  OutfitKeep& k = *(OutfitKeep*)arg;
  k.outfit = (uint32_t)game::invokeNative(kCurrentOutfit, k.character, false);
  k.step = 1;
  k.setA = (uint32_t)game::invokeNative(kNewSet);
  k.step = 2;
  k.filledA = (uint32_t)game::invokeNative(kFillSet, k.ped, k.setA) != 0 ? 1 : 0;
  k.step = 3;
  // A set that could not be filled is not stored. keptA then stays at -2 (not tried), as opposed
  // to 0 (refused), and the caller accepts nothing but 1.
  if (k.filledA) k.keptA = (uint32_t)game::invokeNative(kStoreSet, k.character, k.setA, kFirstSetHash) != 0 ? 1 : 0;
  k.step = 4;
  game::invokeNative(kReleaseSet, k.setA);
  k.step = 5;
  k.setB = (uint32_t)game::invokeNative(kNewSet);
  k.step = 6;
  k.filledB = (uint32_t)game::invokeNative(kFillSetOutfit, k.ped, k.setB) != 0 ? 1 : 0;
  k.step = 7;
  // Without a current outfit there is no hash to store the second set under, so keptB stays at -2
  // and the whole attempt counts as not kept.
  if (k.filledB && k.outfit)
    k.keptB = (uint32_t)game::invokeNative(kStoreSet, k.character, k.setB, k.outfit) != 0 ? 1 : 0;
  k.step = 8;
  game::invokeNative(kReleaseSet, k.setB);
  k.step = 9;
}

// How many of the asked categories are present now. Asked 3 with 2 of them worn gives 2;
// categories that are worn but were not asked for don't count.
int countBack(const std::vector<uint32_t>& now, const std::vector<uint32_t>& asked) {
  int n = 0;
  for (uint32_t c : asked)
    if (std::find(now.begin(), now.end(), c) != now.end()) ++n;
  return n;
}
}  // namespace

uint32_t inventoryIdOf(const game::Entity& ped) {
  // 0xFFFFFFFF stands for no inventory; findCharacterWardrobe tests for the same value before it
  // makes any item call.
  if (!game::entityExists(ped)) return 0xFFFFFFFFu;
  return (uint32_t)game::invokeNative(kInventoryIdFromPed, ped);
}

bool inventoryItemChild(uint32_t inventoryId, const uint8_t* parentGuid, uint32_t index, inventory::ItemInfo& out) {
  memset(out.bytes, 0, sizeof out.bytes);
  const Block parent(parentGuid);
  return (uint32_t)game::invokeNative(kGetChild, inventoryId, (const void*)parent.b, index, (const void*)out.bytes) != 0;
}

bool itemGuidOf(uint32_t inventoryId, uint32_t item, uint32_t slot, uint8_t out[16]) {
  const Block parent;
  Block found;
  if ((uint32_t)game::invokeNative(kGuidOf, inventoryId, (const void*)parent.b, item, slot, (const void*)found.b) == 0)
    return false;
  memcpy(out, found.b, 16);
  // The call can succeed and still hand back a GUID of zeros, which counts as not found. out has
  // been written by then, so use it only when the result is true.
  return !allZero(found.b, 16);
}

// Climbs from the ped's wardrobe item to the inventory root, then searches down through the
// character nodes, since one inventory may hold the wardrobes of both characters. wanted is 1 for
// Jason, 0 for Lucia, and negative to go by the ped's character id. On failure out has no entries
// and why, if given, holds the reason.
bool findCharacterWardrobe(const game::Entity& ped, CharacterWardrobe& out, std::string* why, int wanted) {
  out = CharacterWardrobe{};
  out.inventoryId = inventoryIdOf(ped);
  const uint32_t inv = out.inventoryId;
  const auto fail = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (inv == 0xFFFFFFFFu) return fail("this ped has no wardrobe (only the story characters do)");
  uint8_t at[16] = {};
  {
    const Block parent;
    Block found;
    if ((uint32_t)game::invokeNative(kGuidOf, inv, (const void*)parent.b, inventory::kWardrobeItem,
                                     inventory::kWardrobeSlot, (const void*)found.b) == 0)
      return fail("no wardrobe in this character's inventory");
    memcpy(at, found.b, 16);
  }
  inventory::ItemInfo info;
  // Each record holds its parent's GUID at offset 0x14. The climb ends at the item whose parent
  // GUID is all zeros, which is the root, or after kMostUp steps, so a loop among the parents
  // can't hang it.
  for (uint32_t i = 0; i < kMostUp; ++i) {
    if (!readItem(inv, at, info) || allZero(info.bytes + 0x14, 16)) break;
    memcpy(at, info.bytes + 0x14, 16);
  }
  if (wanted < 0) wanted = game::pedCharacterId(ped) == game::kLuciaId ? 0 : 1;
  inventory::ItemInfo root;
  if (!readItem(inv, at, root)) return fail("inventory root unreadable");
  std::vector<CharacterWardrobe> found;
  inventory::ItemInfo node, child, entry;
  for (uint32_t i = 0; i < kMostRootChildren && i < root.children(); ++i) {
    if (!inventoryItemChild(inv, at, i, node) || node.hash() != inventory::kCharacterNode || node.children() == 0)
      continue;
    for (uint32_t j = 0; j < kMostNodeChildren && j < node.children(); ++j) {
      if (!inventoryItemChild(inv, node.bytes, j, child) || child.hash() != inventory::kWardrobeItem) continue;
      CharacterWardrobe w;
      w.inventoryId = inv;
      w.ownerSlot = node.slot();
      guidBytes(child, w.nodeGuid);
      const uint32_t n = child.children();
      // The reservation is capped like the loop below; a garbage count would otherwise ask for
      // billions of entries at once.
      w.entries.reserve(std::min(n, kMostEntries));
      for (uint32_t k = 0; k < kMostEntries && k < n; ++k) {
        if (!inventoryItemChild(inv, child.bytes, k, entry)) continue;
        // A wardrobe is told apart by the body item in it: Jason's body makes it 1, Lucia's 0.
        // With neither, character keeps its default and the wardrobe is still collected.
        if (entry.hash() == kJasonBody) w.character = 1;
        if (entry.hash() == kLuciaBody) w.character = 0;
        WardrobeEntry e;
        e.item = entry.hash();
        e.slot = entry.slot();
        e.equipped = entry.equipped();
        guidBytes(entry, e.guid);
        w.entries.push_back(e);
      }
      found.push_back(std::move(w));
    }
  }
  if (found.empty()) return fail("no character wardrobe found");
  // When no wardrobe matches wanted, the first one found is returned, so a caller that needs a
  // certain character has to check out.character itself, as readCharacterWardrobe does.
  size_t pick = 0;
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i].character == wanted) {
      pick = i;
      break;
    }
  out = std::move(found[pick]);
  return true;
}

bool readCharacterWardrobe() {
  g_cache.error.clear();
  g_cache.character = isJason();
  const game::Entity subject = storyCharacterPedOrPlayer();
  const bool here = !subject.zero() && game::entityExists(subject);
  // Without their ped, their wardrobe may still stand in the played character's inventory.
  const game::Entity ped = here ? subject : game::storyCharacterPed();
  g_cache.ok = findCharacterWardrobe(ped, g_cache.wardrobe, &g_cache.error, g_cache.character);
  // The search may have fallen back to the other character's wardrobe. That one is thrown away, so
  // the cache doesn't show Lucia's clothes as Jason's; a wardrobe whose character could not be
  // told (negative) is accepted.
  if (g_cache.ok && g_cache.wardrobe.character >= 0 && g_cache.wardrobe.character != g_cache.character) {
    g_cache.wardrobe = CharacterWardrobe{};
    g_cache.ok = false;
    g_cache.error = here ? "no character wardrobe found" : "the character isn't here";
  }
  g_cache.variant = here ? metaped::bodyVariant(subject) : -1;
  // The index is rebuilt on failure too. The entries are empty then, so lookups find nothing
  // instead of pointing at positions from an earlier read.
  g_cache.index.clear();
  g_cache.index.reserve(g_cache.wardrobe.entries.size());
  for (size_t i = 0; i < g_cache.wardrobe.entries.size(); ++i)
    g_cache.index.push_back({g_cache.wardrobe.entries[i].item, (uint32_t)i});
  // Pairs sort by item, then by position. Entries B, A, B with A below B give (A,1), (B,0), (B,2),
  // so a search for (B,0) lands on the first copy of B and the other copies follow it.
  std::sort(g_cache.index.begin(), g_cache.index.end());
  return g_cache.ok;
}

const CharacterWardrobe& cachedWardrobe() { return g_cache.wardrobe; }
const std::string& lastWardrobeError() { return g_cache.error; }
bool cachedWardrobeRead() { return g_cache.ok; }
int32_t cachedBodyVariant() { return g_cache.variant; }

// The pointer leads into the cache and is good only until the next readCharacterWardrobe or
// resetStoryWardrobe.
const WardrobeEntry* wardrobeEntryOf(uint32_t item) {
  auto it = std::lower_bound(g_cache.index.begin(), g_cache.index.end(), std::make_pair(item, 0u));
  const WardrobeEntry* first = nullptr;
  for (; it != g_cache.index.end() && it->first == item; ++it) {
    const WardrobeEntry& e = g_cache.wardrobe.entries[it->second];
    if (e.equipped) return &e;
    if (!first) first = &e;
  }
  return first;
}

std::vector<uint32_t> wornStoryItems(bool* read) {
  if (read) *read = false;
  std::vector<uint32_t> out;
  const std::string who = pedName(game::playerPed());
  if (who != "Jason" && who != "Lucia") return out;
  int32_t& selector = characterOverride();
  const int32_t before = selector;
  // readCharacterWardrobe picks its character through the selector, so it is switched to the
  // player's character for this one read and put back right after. The cache keeps the player's
  // character afterwards, whatever the selector says.
  selector = who == "Jason" ? 1 : 2;
  const bool ok = readCharacterWardrobe();
  selector = before;
  if (read) *read = ok;
  for (const WardrobeEntry& e : g_cache.wardrobe.entries)
    if (e.equipped && e.item != kJasonBody && e.item != kLuciaBody) out.push_back(e.item);
  return out;
}

uint32_t storyOutfitOverride(uint32_t character) { return (uint32_t)game::invokeNative(kGetOutfit, character); }
void setStoryOutfitOverride(uint32_t character, uint32_t outfit) { game::invokeNative(kSetOutfit, character, outfit); }

// Holds nest: two holds and one release leave 1. A release without a hold stays at 0.
void holdStoryOutfitSave(bool release) { g_holds = release ? std::max(0, g_holds - 1) : g_holds + 1; }
int32_t storyOutfitHolds() { return g_holds; }
bool strippedLook(int selector) {
  readStripped();
  return g_stripped[selector < 0 || selector > 2 ? 0 : selector];
}

// An unchanged mark returns early and spares the file. Slot 0 (automatic) lives in memory only;
// for 1 and 2 the ini is read again before writing, so that its other keys are kept.
void setStrippedLook(int selector, bool stripped) {
  readStripped();
  if (selector < 0 || selector > 2 || g_stripped[selector] == stripped) return;
  g_stripped[selector] = stripped;
  if (selector == 0) return;
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  util::iniSet(ini, strippedKey(selector), stripped ? "1" : "");
  writeOutfitsIni(ini);
}

bool keepDressedLook(const game::Entity& ped) {
  if (ped.zero()) return false;
  const int selector = ped == game::characterPed(game::kJasonId)   ? 1
                       : ped == game::characterPed(game::kLuciaId) ? 2
                                                                    : 0;
  if (!selector || !strippedLook(selector) || !isAlive(ped) || wearlook::isOn(ped)) return false;
  // A look is kept only with head and body confirmed (result 1); otherwise an incomplete ped would
  // become the stored outfit.
  if (failsafe::checkHeadBody(ped, selector == 1 ? 1 : 0) != 1) return false;
  const std::vector<metaped::Worn> worn = wornPieces(ped);
  const auto clothing = [](const metaped::Worn& w) { return metaped::isClothingCategory(w.category); };
  if (std::none_of(worn.begin(), worn.end(), clothing)) return false;  // still undressed
  if (!keepLookAsGameOutfit(ped, selector == 1 ? game::kJasonId : game::kLuciaId)) return false;
  // The mark is cleared only after the look was kept, so after a failure the next dressing action
  // tries again.
  setStrippedLook(selector, false);
  return true;
}
bool outfitCallsOff() { return g_outfitCallsOff; }

bool keepLookAsGameOutfit(const game::Entity& ped, uint32_t character, std::string* why) {
  if (g_outfitCallsOff) {
    if (why) *why = "the game's outfit calls faulted earlier";
    return false;
  }
  if (!isAlive(ped)) {
    if (why) *why = "the character isn't here";
    return false;
  }
  OutfitKeep k;
  k.character = character;
  k.ped = ped;
  k.faulted = guard::callGuarded(runKeep, &k) != 0;
  // Both stores have to succeed. With keptA 1 and keptB 0 the look counts as not kept, although
  // the first set was taken.
  const bool stored = !k.faulted && k.keptA == 1 && k.keptB == 1;
  util::log("wardrobe: look kept as the outfits the game holds for %s: outfit %08X, filled %d / %d, kept %d / %d, "
            "last step %d%s",
            nameOfId(character), (unsigned)k.outfit, k.filledA, k.filledB, k.keptA, k.keptB, k.step,
            stored ? "" : k.faulted ? ", FAULT (switched off for this session)" : ", NOT kept");
  if (k.faulted) g_outfitCallsOff = true;
  if (!stored && why) *why = k.faulted ? "the game's outfit calls faulted" : "the game didn't take it";
  return stored;
}

// Must run in a job, because it waits. The order matters: the held outfit is cleared, the
// categories come off, and only then is the look stored, so that the stored outfit is already
// without them. who has to be Jason or Lucia; any other name is treated as Lucia.
bool undressToStay(const game::Entity& ped, const std::string& who, const std::vector<uint32_t>& categories,
                   std::string* report) {
  const uint32_t character = who == "Jason" ? game::kJasonId : game::kLuciaId;
  const uint32_t held = storyOutfitOverride(character);
  const std::string player = pedName(game::playerPed());
  if (player == "Jason" || player == "Lucia") {
    int32_t& selector = characterOverride();
    const int32_t before = selector;
    // clearCharacterOutfitOverride works on the selected character, so the selector points at the
    // one being undressed for the length of that call.
    selector = character == game::kJasonId ? 1 : 2;
    clearCharacterOutfitOverride();
    selector = before;
  }
  metaped::removeCategories(ped, categories);
  std::string why;
  const bool stored = keepLookAsGameOutfit(ped, character, &why);
  if (stored) setStrippedLook(character == game::kJasonId ? 1 : 2, true);
  int back = 0;
  std::vector<uint32_t> now;
  // Two looks at the ped, after waits of 500 and then 1500. What is back at the first is taken off
  // once more; the second only counts. If 2 of 3 categories are back first and none later, back
  // ends at 0 and the result is true.
  for (int check = 0; check < 2; ++check) {
    hookapi::scriptWait(check == 0 ? 500 : 1500);
    if (!game::entityExists(ped) || !metaped::readCategories(ped, &now)) break;
    back = countBack(now, categories);
    if (check == 0 && back > 0) metaped::removeCategories(ped, categories);
  }
  const std::string text = util::format("held outfit %08X cleared, kept outfit %s, %d of %zu still back",
                                        (unsigned)held, stored ? "written without them" : ("not written: " + why).c_str(),
                                        back, categories.size());
  if (report) *report = text;
  util::log("wardrobe: %s: %zu categories the game put back [%s]: %s", who.c_str(), categories.size(),
            metaped::categoryNames(categories).c_str(), text.c_str());
  return back == 0;
}

std::vector<metaped::Worn> takeablePieces(const game::Entity& ped) {
  std::vector<metaped::Worn> out;
  for (const metaped::Worn& w : wornPieces(ped)) {
    // Body layers are ruled out before the catalogue is asked, so a layer that is also in the
    // catalogue is still not offered.
    if (!w.item || metaped::isBodyLayerCategory(w.category)) continue;
    if (metaped::isWearableCategory(w.category) || catalogueEntry(w.item)) out.push_back(w);
  }
  return out;
}

void pinKit(uint64_t model, uint32_t item, double now) {
  for (KitPin& p : g_pins)
    if (p.model == model) {
      p.lastWorn = now;
      if (std::find(p.items.begin(), p.items.end(), item) == p.items.end()) p.items.push_back(item);
      // New items go to the back, so the 65th pushes out the one added first and never the one
      // just worn.
      if (p.items.size() > kMostPinItems) p.items.erase(p.items.begin());
      return;
    }
  // With the list full, the pin whose pieces were worn longest ago makes room for the new model.
  if (g_pins.size() >= kMostPins) {
    size_t oldest = 0;
    for (size_t i = 1; i < g_pins.size(); ++i)
      if (g_pins[i].lastWorn < g_pins[oldest].lastWorn) oldest = i;
    g_pins.erase(g_pins.begin() + (ptrdiff_t)oldest);
  }
  g_pins.push_back({model, now, now + 3, {item}});
}
void pinKit(uint64_t model, uint32_t item) { pinKit(model, item, util::now()); }

void refreshKitPins(double now) {
  for (size_t i = 0; i < g_pins.size();) {
    KitPin& p = g_pins[i];
    if (p.nextRefresh > now) {
      ++i;
      continue;
    }
    p.nextRefresh = now + 3;
    std::string reason;
    const int r = looks::requestDefaultLook(p.model, &reason);
    // A positive result keeps the pin, 0 drops this pin, and a negative one drops the whole list.
    // After the erase i is not raised, because the next pin has moved into its place.
    if (r > 0) {
      ++i;
      continue;
    }
    util::log("wardrobe: kit pin for model %016llX let go: %s", (unsigned long long)p.model, reason.c_str());
    if (r < 0) {
      g_pins.clear();
      return;
    }
    g_pins.erase(g_pins.begin() + (ptrdiff_t)i);
  }
}

void releaseUnwornKitPins(double now) {
  // The caller comes by every 2 s; this limits the reading of all recorded peds to once in 10 s.
  if (g_pins.empty() || now - g_lastRelease < 10) return;
  g_lastRelease = now;
  std::vector<uint32_t> worn;
  const game::Entity player = game::playerPed();
  std::vector<metaped::Worn> read;
  if (metaped::readWorn(player, &read))
    for (const metaped::Worn& w : read)
      if (w.item) worn.push_back(w.item);
  for (const game::Entity& ped : recordedPeds()) {
    if (ped == player) continue;
    read.clear();
    if (metaped::readWorn(ped, &read)) {
      for (const metaped::Worn& w : read)
        if (w.item) worn.push_back(w.item);
    } else if (PedRecord* r = findPedRecord(ped)) {
      for (const WornPiece& p : r->own)
        if (p.item) worn.push_back(p.item);
      for (uint32_t item : r->added)
        if (item) worn.push_back(item);
    }
  }
  // The binary_search below needs sorted items; duplicates do no harm.
  std::sort(worn.begin(), worn.end());
  for (size_t i = 0; i < g_pins.size();) {
    KitPin& p = g_pins[i];
    const bool seen = std::any_of(p.items.begin(), p.items.end(),
                                  [&](uint32_t item) { return std::binary_search(worn.begin(), worn.end(), item); });
    if (seen) {
      p.lastWorn = now;
    } else if (now - p.lastWorn >= 120) {
      util::log("wardrobe: kit pin for model %016llX let go: none of its %zu piece%s worn for %.0f s",
                (unsigned long long)p.model, p.items.size(), p.items.size() == 1 ? "" : "s", now - p.lastWorn);
      g_pins.erase(g_pins.begin() + (ptrdiff_t)i);
      continue;
    }
    ++i;
  }
}

const std::vector<KitPin>& kitPins() { return g_pins; }

void resetStoryWardrobe() {
  resetGivenItems();
  g_cache = Cache{};
  g_holds = 0;
  for (bool& s : g_stripped) s = false;
  g_strippedRead = false;
  g_outfitCallsOff = false;
  g_pins.clear();
  g_lastRelease = -1e300;
}

}  // namespace wardrobe
