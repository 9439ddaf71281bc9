// Looks learned of ped models (look_items.ini) and the record of a ped's own
// clothes before the wardrobe first changes it.
#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/create.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/made.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/looks.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr const char* kHeader =
    "# Lumicade: the pieces of each look of a model (Model Changer > Saved NPCs learns them once): <model key>.<look> "
    "= items\n";
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull, kSetCollision = 0xF6BAC47309907DF6ull,
                   kSetInvincible = 0x3BD903475A3C78C9ull, kFreeze = 0x294E68AB82610485ull;
// Seconds: the limit for learning all the looks of one model, and how long each look is watched
// for a change of clothing.
constexpr double kLearnLimit = 30.0, kLookWatch = 0.5;

// Items by model, then by look number. Each list goes through uniqueHashes before it is stored,
// and the equality tests and binary searches below depend on that common order.
std::map<uint64_t, std::map<int32_t, std::vector<uint32_t>>> g_looks;
// Models already handled since the last reset, whether or not a look was learned. Unlike g_looks,
// this isn't written to the file.
std::set<uint64_t> g_learned;
bool g_lookItemsRead = false;

std::wstring lookItemsPath() { return util::dataFolder() + L"look_items.ini"; }
std::string itemsText(const std::vector<uint32_t>& items) {
  std::string out;
  for (uint32_t i : items) out += util::format(out.empty() ? "%08X" : ",%08X", (unsigned)i);
  return out;
}
}  // namespace

// The pointer leads into g_looks, so it must not be kept across resetLookItems().
const std::map<int32_t, std::vector<uint32_t>>* learnedLooks(uint64_t model) {
  auto it = g_looks.find(model);
  return it == g_looks.end() ? nullptr : &it->second;
}

std::vector<uint32_t> clothingItems(const game::Entity& ped) {
  std::vector<uint32_t> items;
  for (const WornPiece& p : clothingWorn(ped)) items.push_back(p.item);
  return uniqueHashes(items);
}

// Reads the file once. The flag is set before reading, so a missing file isn't tried again until
// resetLookItems().
void loadLookItems() {
  if (g_lookItemsRead) return;
  g_lookItemsRead = true;
  util::Ini ini;
  util::readIni(ini, lookItemsPath());
  for (const auto& [key, value] : ini.pairs) {
    // A key such as 00000000000000AB.3 means model 0xAB, look 3. Lines with no dot, a zero model
    // or a negative look are skipped.
    const size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    const uint64_t model = readHex64(key.substr(0, dot));
    const std::string lookText = util::trim(key.substr(dot + 1));
    if (!model || lookText.empty() || lookText[0] == '-') continue;
    const int32_t look = readDecimal(lookText);
    std::vector<uint32_t> items;
    for (const std::string& part : util::split(value, ','))
      if (const uint32_t item = readHex32(util::trim(part))) items.push_back(item);
    // A look from the file replaces one already held under the same number, and one with no
    // readable items is dropped.
    if (look >= 0 && !items.empty()) g_looks[model][look] = uniqueHashes(items);
  }
}

// The file is read again first and only this model's keys are set, so lines for other models
// survive the rewrite.
void writeLookItems(uint64_t model) {
  util::Ini ini;
  util::readIni(ini, lookItemsPath());
  if (const auto* looks = learnedLooks(model))
    for (const auto& [look, items] : *looks)
      util::iniSet(ini, util::format("%016llX.%d", (unsigned long long)model, (int)look), itemsText(items));
  util::writeIni(ini, lookItemsPath(), kHeader);
}

bool looksLearned(uint64_t model) { return g_learned.count(model) > 0; }

// Makes a hidden helper ped of the same model, puts each loaded look not yet known on it and
// records the clothing that results. It waits between looks, so it can take many seconds.
void learnModelLooks(const game::Entity& ped) {
  const uint64_t model = game::entityModel(ped);
  if (g_learned.count(model)) return;
  const std::string label = pedLabel(ped);
  std::vector<int> loaded;
  std::string reason;
  if (!looks::listLoadedOwn(ped, &loaded, &reason)) {
    util::log("saved npc: the looks of %s can't be read: %s", label.c_str(), reason.c_str());
    return;
  }
  const auto* known = learnedLooks(model);
  if (known) loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](int l) { return known->count(l) > 0; }),
                          loaded.end());
  // Marked only after the looks could be listed, so a failed listing is tried again on the next
  // call, while a helper that can't be made is not.
  g_learned.insert(model);
  if (loaded.empty()) return;

  const game::Entity player = game::playerPed();
  game::Vector3 at = game::entityCoords(player);
  // The helper is made below the player. With its collision off it would fall, so it is also
  // frozen in place.
  at.z -= 25.0f;
  game::Entity learner;
  game::loadModel(model, 6000);
  game::createPedUnannounced(model, at, game::entityHeading(player), &learner);
  // Pairs with loadModel above, and runs whether or not the ped was made.
  game::releaseModel(model);
  if (learner.zero() || !game::entityExists(learner)) {
    util::log("saved npc: no ped of %s could be made to learn its looks", label.c_str());
    return;
  }
  made::note(made::kHelper, learner);
  game::invokeNative(0xF7D1A79123E63D77ull, learner, true, true);
  game::invokeNative(kSetVisible, learner, false);
  game::invokeNative(kSetCollision, learner, false, false, false);
  game::invokeNative(kSetInvincible, learner, true);
  game::setEntityCoords(learner, at);
  game::invokeNative(kFreeze, learner, true);
  const double start = util::now();
  // The starting clothing is the baseline. A look is recorded only once the clothing differs from
  // the last set, so the previous look's pieces are never stored under the new number.
  std::vector<uint32_t> previous = clothingItems(learner);
  int learned = 0;
  for (int look : loaded) {
    if (!game::entityExists(learner) || util::now() - start >= kLearnLimit) break;
    if (looks::putOnOwn(learner, look) != 0) continue;
    game::invokeNative(kSetVisible, learner, false);
    bool changed = false;
    for (const double t0 = util::now(); util::now() - t0 < kLookWatch;) {
      hookapi::scriptWait(0);
      if (clothingItems(learner) != previous) {
        changed = true;
        break;
      }
    }
    if (!changed) continue;
    // The first difference can show while pieces are still being swapped, so a short wait comes
    // before the list is read for keeping.
    hookapi::scriptWait(50);
    const std::vector<uint32_t> items = clothingItems(learner);
    if (!items.empty()) {
      g_looks[model][look] = items;
      ++learned;
    }
    previous = items;
  }
  // The note made at creation is dropped before the ped is deleted, so no record is left pointing
  // at a ped that is gone.
  made::forget(learner);
  game::deleteEntity(learner);
  writeLookItems(model);
  util::log("saved npc: learned %d of %zu loaded looks of %s in %.1f s", learned, loaded.size(), label.c_str(),
            util::now() - start);
}

// Records a look seen on a real ped, then uses it to name the own look of recorded peds whose
// saved clothes match it.
void learnLookFromPed(const game::Entity& ped, int look) {
  std::vector<uint32_t> items;
  for (const WornPiece& p : clothingWorn(ped)) items.push_back(p.item);
  if (items.empty()) return;
  const uint64_t model = game::entityModel(ped);
  items = uniqueHashes(items);
  g_looks[model][look] = items;
  for (const game::Entity& other : recordedPeds()) {
    PedRecord* r = findPedRecord(other);
    // Only peds of this model with saved clothes and a still unknown own look are considered, so a
    // look number already found is never overwritten.
    if (!r || r->model != model || !r->ownRemembered || r->ownLook != -1) continue;
    std::vector<uint32_t> own;
    for (const WornPiece& p : r->own) own.push_back(p.item);
    if (uniqueHashes(own) != items) continue;
    r->ownLook = look;
    util::log("wardrobe: %s's own look was look %d", pedLabel(other).c_str(), look);
  }
}

// Needs exactly the same set of pieces, though order and repeats in the input don't matter. If two
// looks are equal, the lower number wins because the map is ordered.
int lookWithItems(uint64_t model, std::vector<uint32_t> items) {
  const auto* looks = learnedLooks(model);
  if (!looks || items.empty()) return -1;
  items = uniqueHashes(items);
  for (const auto& [look, learned] : *looks)
    if (learned == items) return look;
  return -1;
}

// Finds the closest look by shared pieces, then by fewest extra ones. For A, B, C, D, with look 1
// holding A, B, C, E, F and look 2 holding A, B, C, E, both share three, but look 2 has one extra
// against two, so it wins with matched 3.
int bestLookMatch(uint64_t model, const std::vector<uint32_t>& items, bool* exact, int* matched) {
  *exact = false;
  *matched = 0;
  const auto* looks = learnedLooks(model);
  if (!looks || looks->empty() || items.empty()) return -1;
  const std::vector<uint32_t> s = uniqueHashes(items);
  int best = -1, bestShared = 0;
  size_t bestExtra = 0;
  for (const auto& [look, learned] : *looks) {
    int shared = 0;
    for (uint32_t i : s) shared += std::binary_search(learned.begin(), learned.end(), i);
    const size_t extra = learned.size() - (size_t)shared;
    // The first candidate must share at least one piece. On a full tie the earlier, lower-numbered
    // look stays.
    if (best < 0 ? shared > 0 : shared > bestShared || (shared == bestShared && extra < bestExtra)) {
      best = look;
      bestShared = shared;
      bestExtra = extra;
    }
  }
  // At least half the pieces must be shared: 2 of 4 passes, 1 of 3 doesn't. exact means every
  // given piece is in the look, which may still hold others.
  if (best < 0 || 2 * (size_t)bestShared < s.size()) return -1;
  *exact = (size_t)bestShared == s.size();
  *matched = bestShared;
  return best;
}

// The record must name this look for the ped's current model, and every piece of the look must
// still be worn. Additional pieces don't matter.
bool stillWearsLook(const game::Entity& ped, int look) {
  if (look < 0) return false;
  const PedRecord* r = findPedRecord(ped);
  const uint64_t model = game::entityModel(ped);
  if (!r || r->model != model || r->putOnLook != look) return false;
  const auto* looks = learnedLooks(model);
  if (!looks) return false;
  auto it = looks->find(look);
  if (it == looks->end() || it->second.empty()) return false;
  const std::vector<uint32_t> worn = clothingItems(ped);
  return std::all_of(it->second.begin(), it->second.end(),
                     [&](uint32_t i) { return std::binary_search(worn.begin(), worn.end(), i); });
}

std::vector<uint32_t> wornLookItems(const game::Entity& ped) {
  const PedRecord* r = findPedRecord(ped);
  if (!r || !stillWearsLook(ped, r->putOnLook)) return {};
  // at() can't throw here, because stillWearsLook has just found both the model and the look.
  return learnedLooks(game::entityModel(ped))->at(r->putOnLook);
}

// Has to run before the wardrobe first changes the ped: only the first successful call saves
// anything, and later ones return at once.
void rememberOwnClothes(const game::Entity& ped) {
  PedRecord& r = pedRecord(ped);
  if (r.ownRemembered) return;
  std::string reason;
  std::vector<WornPiece> worn = clothingWorn(ped, &reason);
  // Nothing worn together with a reason means the read failed, so the ped stays unrecorded and a
  // later call can try again. Nothing worn without a reason is a true result and is saved.
  if (worn.empty() && !reason.empty()) return;
  r.own = std::move(worn);
  r.ownRemembered = true;
  std::vector<uint32_t> items;
  int keyed = 0;
  for (const WornPiece& p : r.own) {
    items.push_back(p.item);
    keyed += p.keyed;
  }
  // This is -1 when no learned look matches. learnLookFromPed can fill it in later.
  r.ownLook = lookWithItems(r.model, items);
  util::log("wardrobe: saved the look of %s: %zu pieces, %d with their own key%s", pedLabel(ped).c_str(), r.own.size(),
            keyed, r.ownLook >= 0 ? util::format(", its look %d", (int)r.ownLook).c_str() : "");
}

// Clearing the flag as well lets the next loadLookItems() read the file again.
void resetLookItems() {
  g_looks.clear();
  g_learned.clear();
  g_lookItemsRead = false;
}

}  // namespace wardrobe
