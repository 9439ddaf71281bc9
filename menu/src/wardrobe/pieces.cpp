/*
 * Turns raw readings of a ped's clothing into the item lists the wardrobe works with, keeps a
 * record per ped, and writes and reads pieces as text. clothingWorn and otherPiecesWorn divide the
 * same reading by category, catalogue and the record's added items, so a piece the wardrobe put on
 * counts as clothing even when the catalogue lacks it. Records live in one map shared by the
 * functions here: pedRecord creates or renews one, while findPedRecord only looks. The two waits
 * sample components between script waits and end early when the ped goes.
 */
#include "wardrobe/pieces.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <utility>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/world.h"
#include "wardrobe/catalogue.h"

namespace wardrobe {
namespace {
// Both halves of the entity take part, so two peds that share only one of them keep separate
// records.
struct EntityLess {
  bool operator()(const game::Entity& x, const game::Entity& y) const {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  }
};
std::map<game::Entity, PedRecord, EntityLess> g_records;

bool contains(const std::vector<uint32_t>& list, uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
// Null means no record, which isAdded reads as nothing added.
const std::vector<uint32_t>* addedList(const game::Entity& ped) {
  const auto it = g_records.find(ped);
  return it != g_records.end() && it->second.ped == ped ? &it->second.added : nullptr;
}
bool isAdded(const std::vector<uint32_t>* added, uint32_t item) { return added && contains(*added, item); }

// Empty fields are kept, so positions hold: "a::b" gives "a", "" and "b", and empty text gives one
// empty field.
std::vector<std::string> splitAll(const std::string& text, char at) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == at)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Hexadecimal as the text form reads it: blanks, a sign, "0x", digits up to
// the first other character; past the width, all ones.
uint64_t readHex(const std::string& text, int bits) {
  size_t i = 0;
  while (i < text.size() && isspace((unsigned char)text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it. "0xg" therefore reads the 0, stops at
  // the x and gives 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      isxdigit((unsigned char)text[i + 2]))
    i += 2;
  // 64 bits is a case of its own because shifting a 64-bit value by 64 is undefined.
  const uint64_t most = bits == 64 ? ~0ull : (1ull << bits) - 1;
  uint64_t v = 0;
  bool over = false;
  for (; i < text.size() && isxdigit((unsigned char)text[i]); ++i) {
    const char c = text[i];
    const uint64_t d = c <= '9' ? (uint64_t)(c - '0') : (uint64_t)((c | 0x20) - 'a' + 10);
    // Tested before the shift, while the top digit is still there. At 32 bits "123456789" reaches
    // 12345678 after eight digits, which is above 0FFFFFFF, so the ninth marks it as over and the
    // result is FFFFFFFF.
    if (v > (most >> 4)) over = true;
    v = (v << 4 | d) & most;
  }
  if (over) return most;
  // A minus wraps within the width: "-1" at 32 bits gives FFFFFFFF. Text past the width has
  // already returned, whatever its sign.
  return negative ? (0 - v) & most : v;
}
}  // namespace

uint32_t readHex32(const std::string& text) { return (uint32_t)readHex(text, 32); }
uint64_t readHex64(const std::string& text) { return readHex(text, 64); }

int32_t readDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace((unsigned char)text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  // The cap at 2^32 after each digit keeps long input from overflowing 64 bits, yet stays outside
  // the 32-bit range so the clamp below still works: "99999999999" ends as INT_MAX, and with a
  // minus as INT_MIN.
  for (; i < text.size() && isdigit((unsigned char)text[i]); ++i) v = std::min<int64_t>(v * 10 + (text[i] - '0'), 1ll << 32);
  v = negative ? -v : v;
  return (int32_t)std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v));
}

std::vector<metaped::Worn> wornPieces(const game::Entity& ped) {
  std::vector<metaped::Worn> read, out;
  if (!metaped::readWorn(ped, &read)) return out;
  for (const metaped::Worn& w : read) {
    if (!w.item) continue;
    // The first reading of an item wins; later ones with another category or key are dropped.
    if (std::any_of(out.begin(), out.end(), [&](const metaped::Worn& o) { return o.item == w.item; })) continue;
    out.push_back(w);
  }
  return out;
}

std::vector<uint32_t> wornItemHashes(const game::Entity& ped) {
  std::vector<uint32_t> out;
  for (const metaped::Worn& w : wornPieces(ped)) out.push_back(w.item);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<WornPiece> clothingWorn(const game::Entity& ped, std::string* reason) {
  std::vector<metaped::Worn> read;
  std::vector<WornPiece> out;
  if (!metaped::readWorn(ped, &read, reason)) return out;
  const std::vector<uint32_t>* added = addedList(ped);
  for (const metaped::Worn& w : read) {
    if (!w.item || metaped::isBodyLayerCategory(w.category)) continue;
    // A piece outside the wearable categories still counts when the catalogue has it or the
    // wardrobe put it on this ped.
    if (!metaped::isWearableCategory(w.category) && !catalogueEntry(w.item) && !isAdded(added, w.item)) continue;
    const auto same = std::find_if(out.begin(), out.end(), [&](const WornPiece& p) { return p.item == w.item; });
    if (same != out.end()) {
      // One item can be read more than once. An entry without a key takes the first key found
      // later, but keeps the category it was first seen with.
      if (!same->keyed && w.keySlot >= 0) {
        same->key = {w.key, w.keyExtra, w.variant};
        same->keyed = true;
      }
      continue;
    }
    out.push_back({w.item, w.category, {w.key, w.keyExtra, w.variant}, w.keySlot >= 0});
  }
  return out;
}

std::vector<WornPiece> otherPiecesWorn(const game::Entity& ped, int* bodyLayerCount) {
  // Set before the reading, so a failed read reports 0 layers. Layers are counted even when their
  // item is 0.
  if (bodyLayerCount) *bodyLayerCount = 0;
  std::vector<metaped::Worn> read;
  std::vector<WornPiece> out;
  if (!metaped::readWorn(ped, &read)) return out;
  const std::vector<uint32_t>* added = addedList(ped);
  for (const metaped::Worn& w : read) {
    if (metaped::isBodyLayerCategory(w.category)) {
      if (bodyLayerCount) ++*bodyLayerCount;
      continue;
    }
    if (!w.item || metaped::isWearableCategory(w.category) || catalogueEntry(w.item) || isAdded(added, w.item))
      continue;
    if (std::any_of(out.begin(), out.end(), [&](const WornPiece& p) { return p.item == w.item; })) continue;
    out.push_back({w.item, w.category, {w.key, w.keyExtra, w.variant}, w.keySlot >= 0});
  }
  return out;
}

std::vector<uint32_t> itemKeysItems(const std::vector<metaped::Piece>& keys) {
  std::vector<uint32_t> out;
  // Only the low 32 bits of the key are the item: 0000000112345678 gives 12345678.
  for (const metaped::Piece& k : keys) out.push_back((uint32_t)k.key);
  return out;
}

std::vector<uint32_t> uniqueHashes(std::vector<uint32_t> hashes) {
  // unique removes neighbours only, so the list must be sorted first: 5, 3, 5 becomes 3, 5.
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

std::string piecesLogText(const std::vector<metaped::Worn>& pieces) {
  if (pieces.empty()) return "none";
  std::string out;
  for (const metaped::Worn& w : pieces) {
    if (!out.empty()) out += ' ';
    out += metaped::categoryName(w.category) + util::format(":%08X", (unsigned)w.item);
  }
  return out;
}

std::string piecesText(const std::vector<metaped::Worn>& pieces) {
  std::string out;
  for (const metaped::Worn& w : pieces) {
    // Each piece brings its own leading comma, so the text can be appended to a line as it is.
    // Item 1A2B in category 3C without a key slot gives ",=00001A2B:0000003C".
    out += util::format(",=%08X:%08X", (unsigned)w.item, (unsigned)w.category);
    if (w.keySlot >= 0)
      out += util::format(":%016llX:%08X:%d", (unsigned long long)w.key, (unsigned)w.keyExtra, (int)w.variant);
  }
  return out;
}

bool readPieceToken(const std::string& token, std::vector<metaped::Worn>* out) {
  if (token.empty() || token[0] != '=') return false;
  const std::vector<std::string> f = splitAll(token.substr(1), ':');
  // True says the token was a piece, not that it was usable. Too few fields or item 0 add nothing.
  if (f.size() < 2) return true;
  metaped::Worn w;
  w.item = readHex32(f[0]);
  w.category = readHex32(f[1]);
  if (f.size() >= 5) {
    w.key = readHex64(f[2]);
    w.keyExtra = readHex32(f[3]);
    w.variant = readDecimal(f[4]);
    // The text doesn't carry the slot number, so any key other than 0 comes back with slot 0, and
    // key 0 comes back as unkeyed.
    w.keySlot = w.key ? 0 : -1;
  }
  if (w.item) out->push_back(w);
  return true;
}

bool waitUntilSettled(const game::Entity& ped, int samples) {
  std::vector<metaped::Component> previous, now;
  if (!metaped::readComponents(ped, &previous)) return false;
  int run = 0, taken = 0;
  // Settled means four samples in a row without a difference, at least 600 ms; one difference
  // starts the count again. With fewer than 4 samples allowed the answer can't be true.
  while (run < 4 && taken < samples) {
    hookapi::scriptWait(150);
    ++taken;
    if (!game::entityExists(ped) || !metaped::readComponents(ped, &now)) return false;
    run = metaped::componentsDiffer(now, previous) ? 0 : run + 1;
    previous.swap(now);
  }
  return run >= 4;
}

bool waitForChange(const game::Entity& ped, const std::vector<metaped::Component>& before,
                   std::vector<metaped::Component>* current) {
  std::vector<metaped::Component> previous = before;
  *current = before;
  bool changed = false;
  int run = 0;
  for (int i = 0; i < 15 && run < 2; ++i) {
    hookapi::scriptWait(200);
    if (!game::entityExists(ped) || !metaped::readComponents(ped, current)) break;
    if (metaped::componentsDiffer(*current, before)) changed = true;
    // Steadiness counts only once something differs from before; until then the loop runs its full
    // 15 samples, about 3 s. changed stays true even if the ped returns to its first state.
    if (changed) run = metaped::componentsDiffer(*current, previous) ? 0 : run + 1;
    previous = *current;
  }
  return changed;
}

PedRecord& pedRecord(const game::Entity& ped) {
  PedRecord& r = g_records[ped];
  const uint64_t model = game::entityModel(ped);
  // An entity now showing another model starts with an empty record, so clothes and looks noted
  // for the old model aren't applied to the new one. The reference returned stays valid until that
  // record is erased.
  if (r.ped != ped || r.model != model) r = PedRecord{};
  r.ped = ped;
  r.model = model;
  return r;
}

PedRecord* findPedRecord(const game::Entity& ped) {
  const auto it = g_records.find(ped);
  return it == g_records.end() ? nullptr : &it->second;
}

void forgetCostume(const game::Entity& ped) {
  if (PedRecord* r = findPedRecord(ped)) {
    r->costumeItem = r->costumeHead = 0;
    r->displaced.clear();
  }
}

void forgetPutOnLook(const game::Entity& ped) {
  if (PedRecord* r = findPedRecord(ped)) r->putOnLook = -1;
}

void dropStaleRecords() {
  for (auto it = g_records.begin(); it != g_records.end();) {
    if (!game::entityExists(it->first) || game::entityModel(it->first) != it->second.model)
      it = g_records.erase(it);
    else
      ++it;
  }
}

std::vector<game::Entity> recordedPeds() {
  std::vector<game::Entity> out;
  for (const auto& r : g_records) out.push_back(r.first);
  return out;
}

void clearPedRecords() { g_records.clear(); }

}  // namespace wardrobe
