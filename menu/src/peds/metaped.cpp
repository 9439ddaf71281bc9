/*
 * Finds a ped's clothing look in the running game's memory, reads its entries and sorts them by
 * category hash. available() checks the game image and routine bytes once and keeps the verdict in
 * the shared State; the functions that take a ped pass through it. reachLook then turns the ped
 * into its object, look id and look record, and walk steps over that record for the three list
 * readers. Key and load queries use further routines that loaderAvailable checks separately. A
 * fault in a guarded game call blocks everything behind available() until resetState, while a
 * fault among the entries fails that one read. The category tables are name hashes and need no
 * game.
 */
#include "peds/metaped.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "builds/clothing_1021.h"
#include "common/guard/guard.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/readable.h"
#include "core/world.h"
#include "peds/metaped_internal.h"
#include "weapons/gameimage.h"

namespace metaped {

namespace c = clothing1021;
using detail::at;
using detail::state;

namespace {
// A look that claims more entries than this is refused by walk, not cut short, because such a
// count points to a wrong record.
constexpr size_t kMostComponents = 512;
constexpr const char* kFaultedText = "switched off after a fault this session (Torvalen.log)";
constexpr const char* kPedFaultText = "fault reading the ped (switched off)";

struct Named {
  uint32_t hash;
  std::string name;
};
using Table = std::vector<Named>;

// Pushes the base, alt and proxy forms in that order: "hats" gives hats, althats, proxyhats.
// bodyLayers depends on each call adding exactly three rows.
void addTriple(Table& t, const char* base) {
  t.push_back({util::joaat(base), base});
  const std::string alt = std::string("alt") + base, proxy = std::string("proxy") + base;
  t.push_back({util::joaat(alt.c_str()), alt});
  t.push_back({util::joaat(proxy.c_str()), proxy});
}
Table names(std::initializer_list<const char*> list) {
  Table t;
  for (const char* n : list) t.push_back({util::joaat(n), n});
  return t;
}

// Built on the first call and kept afterwards. "costume" and "cycling" go in without alt or proxy
// forms, so the hash of "altcostume" is not clothing here.
const Table& clothing() {
  static const Table t = [] {
    Table out;
    const char* const kBase[] = {"undies", "bras",  "lingerie", "swimsuit", "shirts",  "tshirts", "tanktops",
                                 "sweatshirts", "hoodies", "jackets",  "coats",    "vests",   "gilets",  "dress"};
    for (const char* b : kBase) addTriple(out, b);
    out.push_back({util::joaat("costume"), "costume"});
    out.push_back({util::joaat("cycling"), "cycling"});
    const char* const kRest[] = {"pants", "shorts", "skirts", "shoes", "boots", "socks",
                                 "gloves", "armortorso", "armorarm", "armorleg"};
    for (const char* b : kRest) addTriple(out, b);
    return out;
  }();
  return t;
}
const Table& accessories() {
  static const Table t = [] {
    Table out;
    const char* const kBase[] = {"hats",       "helmets",          "masks",      "shades",      "goggles",
                                 "headphones", "haircaps",         "hairaccessories", "bandanas", "neckwear",
                                 "necklaces",  "rings",            "bracelets",  "watches",     "piercings",
                                 "badges",     "pins",             "patches",    "beltbuckles", "suspenders",
                                 "aprons",     "holstersshoulder", "holstersleg", "holstersarm", "backpacks",
                                 "handbags",   "dufflebags",       "slings",     "bagstraps",   "parachutes",
                                 "lights",     "wings",            "wraps"};
    for (const char* b : kBase) {
      // Bracelets get one row, so a hash of "altbracelets" is not found among the accessories and
      // categoryName prints it as hex.
      if (!strcmp(b, "bracelets"))
        out.push_back({util::joaat(b), b});
      else
        addTriple(out, b);
    }
    return out;
  }();
  return t;
}
// Row order matters: isBodyBaseCategory looks at the first 18 rows only. Add new layers at the
// end, or adjust that number with them.
const Table& bodyLayers() {
  static const Table t = [] {
    Table out = names({"basetops", "basebottoms", "altbasetops", "altbasebottoms", "proxybasetops",
                       "proxybasebottoms", "bodyuppers", "bodylowers", "altbodyuppers", "altbodylowers",
                       "proxybodyuppers", "proxybodylowers"});
    const char* const kTriples[] = {"fullbody", "heads", "eyes", "teeth", "eyelashes", "eyecaps", "fingernails",
                                    "hairstrands"};
    for (const char* b : kTriples) addTriple(out, b);
    for (const Named& n : names({"skintone", "brows", "browscolor", "lashes", "lashescolor", "haircolor",
                                 "makeuplipstick", "makeupeyeshadow", "makeupeyeliner"}))
      out.push_back(n);
    return out;
  }();
  return t;
}
const Table& hair() {
  static const Table t = [] {
    Table out;
    addTriple(out, "hair");
    addTriple(out, "beard");
    return out;
  }();
  return t;
}

// Searches the first rows only when a limit is passed; the default limit is the largest size_t,
// which std::min brings down to the whole table.
bool inTable(const Table& t, uint32_t hash, size_t first = ~(size_t)0) {
  const size_t n = std::min(first, t.size());
  for (size_t i = 0; i < n; ++i)
    if (t[i].hash == hash) return true;
  return false;
}
bool has(const std::vector<uint32_t>& list, uint32_t hash) { return std::find(list.begin(), list.end(), hash) != list.end(); }

// Readable-region cache of the walks.
struct Region {
  // Half-open range: start belongs to the region, end is the first address after it.
  uint64_t start, end;
};
// Shared by all walks without a lock. Entries are not checked again on a hit, so one can outlive
// the memory it describes; the guard in walk catches a read that faults because of that.
Region g_regions[48];
size_t g_regionCount = 0;

// Answers from the cached regions first and asks Windows only on a miss. Refusals are not cached,
// so an unreadable page is queried again each time.
bool pageReadable(uintptr_t page) {
  for (size_t i = 0; i < g_regionCount; ++i)
    if (page >= g_regions[i].start && page < g_regions[i].end) return true;
  MEMORY_BASIC_INFORMATION mi{};
  if (!VirtualQuery((const void*)page, &mi, sizeof mi)) return false;
  // 0x101 is PAGE_NOACCESS plus PAGE_GUARD; 0xEE joins the protections that allow reading and
  // leaves out PAGE_EXECUTE (0x10), which doesn't promise it.
  if (mi.State != MEM_COMMIT || (mi.Protect & 0x101) || !(mi.Protect & 0xEE)) return false;
  // VirtualQuery describes pages from the one asked about onward, so an earlier page of the same
  // allocation still needs its own query.
  const Region r{(uint64_t)(uintptr_t)mi.BaseAddress, (uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize};
  // Once all 48 slots are taken, the page number picks the slot to overwrite: page 0x12345000 is
  // number 74565, and 74565 % 48 is slot 21.
  if (g_regionCount < 48)
    g_regions[g_regionCount++] = r;
  else
    g_regions[(page / 4096) % 48] = r;
  return true;
}
// Checks every page the range touches: 8 bytes at 0x12FFC need pages 0x12000 and 0x13000.
// Addresses below 0x10000 and ranges that wrap past the top of the address space are refused.
bool cachedReadable(const void* address, size_t n) {
  const uintptr_t a = (uintptr_t)address;
  if (a < 0x10000 || a + n < a) return false;
  for (uintptr_t p = a & ~(uintptr_t)0xFFF; p < a + n; p += 0x1000)
    if (!pageReadable(p)) return false;
  return true;
}

// Copying through memcpy avoids alignment and aliasing trouble when a field sits at an odd offset.
// The caller must have checked that the bytes are readable.
template <typename T>
T get(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Stops after 16 bytes to keep log lines short. The buffer fits two digits, a space and the
// terminator.
std::string hexBytes(const uint8_t* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n && i < 16; ++i) {
    snprintf(b, sizeof b, "%02X ", p[i]);
    out += b;
  }
  return out;
}

// Stays silent on a mismatch, unlike checkSignature, so it suits tests where another form may
// still be accepted.
bool matches(const c::Signature& s) {
  return carry::isReadable(at(s.offset), s.count) && !memcmp(at(s.offset), s.bytes, s.count);
}

// The remove routine as an emulation layer may leave it: jmp rel32, five nops, the rest intact.
bool removeDetoured() {
  const c::Signature& s = c::kRemove;
  const uint8_t* p = at(s.offset);
  if (!carry::isReadable(p, s.count) || p[0] != 0xE9) return false;
  for (int i = 5; i < 10; ++i)
    if (p[i] != 0x90) return false;
  // The first ten bytes are accounted for by the jump and nops, so the signature is compared from
  // byte 10. It must be at least that long for the subtraction to hold.
  return !memcmp(p + 10, s.bytes + 10, s.count - 10);
}

// One walk over the look's entries; each visit gets the entry's address.
template <typename Visit>
bool walk(const game::Entity& ped, std::string* reason, Visit visit) {
  detail::Look look;
  if (!detail::reachLook(ped, &look, reason)) return false;
  // Turns true only after the last entry, so any early return in the body, including a visitor
  // that says no, makes the walk fail. An empty look succeeds.
  bool ok = false;
  auto body = [&] {
    const uint8_t* record = look.record;
    if (!cachedReadable(record + c::kLookCount, 8)) return;
    const uint32_t count = get<uint32_t>(record + c::kLookCount);
    if (count > kMostComponents) return;
    // The record holds the block pointers itself, from +0x168 on.
    for (uint32_t i = 0; i < count; ++i) {
      // Entries are stored three to a block, 40 bytes apart. Entry 7 uses block pointer 7 / 3 = 2,
      // at byte 16 of the pointer list, and starts 40 bytes into that block.
      const uint8_t* slot = record + c::kLookBlocks + (i / 3) * 8;
      if (!cachedReadable(slot, 8)) return;
      const uint8_t* entry = get<const uint8_t*>(slot) + (i % 3) * 40;
      if (!visit(entry)) return;
    }
    ok = true;
  };
  // A fault inside the walk leaves the component on.
  const bool ran = guard::callGuarded([](void* a) { (*static_cast<decltype(body)*>(a))(); }, &body) == 0;
  if (ran && ok) return true;
  // Drops the cached regions, since a stale one may have caused the failure; the next walk queries
  // the pages afresh.
  g_regionCount = 0;
  detail::setReason(reason, "its component list is unreadable");
  return false;
}

// The body variant of a reached ped: 0 or 1, -1 when its body record can't be read.
int32_t variantOf(const detail::Look& look) {
  // Stays -1 if either read is refused. That keeps "unknown" apart from variant 0, which is a real
  // answer.
  int32_t out = -1;
  auto read = [&] {
    if (!carry::isReadable(look.object + c::kPedModelRecord, 8)) return;
    const uint8_t* body = get<const uint8_t*>(look.object + c::kPedModelRecord);
    if (!carry::isReadable(body + c::kModelBodyHash, 4)) return;
    const uint32_t hash = get<uint32_t>(body + c::kModelBodyHash);
    out = hash != 0 && hash != 0xF6A70676 ? 1 : 0;
  };
  if (!detail::guarded(read)) return -1;
  return out;
}

// The key lookup on a zeroed record; false when it faulted.
bool lookUpKey(uint8_t record[16], uint32_t item, uint32_t variant, uint32_t hint) {
  // Starting from zeros lets callers see whether the routine found something: they compare the
  // first four bytes with the item they asked for.
  memset(record, 0, 16);
  auto call = [&] {
    using Fn = void (*)(uint8_t*, uint32_t, uint32_t, uint32_t);
    ((Fn)at(c::kKeyLookup.offset))(record, item, variant, hint);
  };
  return detail::guarded(call);
}
}  // namespace

namespace detail {
// One instance serves this file and the dressing code, so a fault in either stops both.
State& state() {
  static State s;
  return s;
}

void setReason(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
}

// Marks the session as faulted on any nonzero guard result. Callers must still clean up or report
// for themselves, as the thunk may have stopped halfway.
bool runGuarded(void (*thunk)(void*), void* arg) {
  if (guard::callGuarded(thunk, arg) == 0) return true;
  state().faulted = true;
  return false;
}

// Fills the object, look id and record in that order, each needing the one before. Use out only
// after true: on failure it may be half filled. The pointers belong to the game and should be
// fetched again after any wait.
bool reachLook(const game::Entity& ped, Look* out, std::string* reason) {
  if (!available(reason)) return false;
  if (!game::entityExists(ped)) {
    setReason(reason, "no ped");
    return false;
  }
  uint8_t* object = nullptr;
  auto resolve = [&] {
    using Fn = uint8_t* (*)(const game::Entity*);
    object = ((Fn)at(c::kResolve.offset))(&ped);
  };
  // The address and page tests come before the copy so that a bad pointer from the routine ends as
  // "no look" and not as a fault.
  bool ok = guarded(resolve) && object && (uintptr_t)(object + c::kPedLookId) >= 0x10000 &&
            carry::isReadable(object + c::kPedLookId, 4);
  if (ok) {
    out->object = object;
    ok = carry::guardedCopy(object + c::kPedLookId, &out->lookId, 4) && out->lookId != 0;
  }
  if (ok) {
    const uint32_t id = out->lookId;
    auto meta = [&] {
      using Fn = uint8_t* (*)(uint32_t);
      out->record = ((Fn)at(c::kMeta.offset))(id);
    };
    ok = guarded(meta) && out->record;
  }
  // available() found no fault on entry, so a fault flag seen here must come from the calls just
  // made.
  if (!ok) setReason(reason, state().faulted ? kPedFaultText : "this ped has no MetaPed look");
  return ok;
}
}  // namespace detail

// The log line gives expected and found bytes, which shows whether the routine moved, was patched
// or can't be read.
bool checkSignature(const char* name, uint32_t offset, const uint8_t* expected, size_t count) {
  const uint8_t* p = at(offset);
  const bool readable = carry::isReadable(p, count);
  if (readable && !memcmp(p, expected, count)) return true;
  util::log("metaped: %s at game+0x%llX: expected %s, found %s", name, (unsigned long long)offset,
            hexBytes(expected, count).c_str(), readable ? hexBytes(p, count).c_str() : "unreadable");
  return false;
}

// core is 0 before the check, 1 when it passed and -1 when it was refused. The fault flag is
// tested first because it overrides an earlier pass.
bool available(std::string* reason) {
  detail::State& s = state();
  if (s.faulted) {
    detail::setReason(reason, kFaultedText);
    return false;
  }
  if (s.core != 0) {
    if (s.core < 0) detail::setReason(reason, s.coreReason);
    return s.core > 0;
  }
  // Refused until proven otherwise: each early return below then leaves a lasting verdict, and
  // coreReason repeats its text on later calls.
  s.core = -1;
  auto refuse = [&](const char* text) {
    s.coreReason = text;
    detail::setReason(reason, text);
    return false;
  };
  s.base = (uint8_t*)gameimage::base();
  const uint8_t* header = (const uint8_t*)gameimage::header();
  if (!s.base || !carry::isReadable(header, 0x400)) return refuse("game image not found");
  const uint32_t pe = get<uint32_t>(header + 0x3C);
  // Unsigned subtraction tests both ends at once: header offsets 0x40 to 0x1000 pass, while 0x3F
  // wraps to a huge value and fails.
  if (pe - 0x40u > 0xFC0u || !carry::isReadable(header + pe, 0x60)) return refuse("game image unreadable");
  // In a PE header, +8 is the link timestamp and +0x50 the image size. Both must match before any
  // fixed offset is used.
  if (get<uint32_t>(header + pe + 8) != c::kBuildStamp || get<uint32_t>(header + pe + 0x50) != c::kImageSize)
    return refuse("needs game build 1.0.2.1");
  // All checks run before the verdict, so one log shows every routine that doesn't match.
  const bool resolveOk = checkSignature(c::kResolve.name, c::kResolve.offset, c::kResolve.bytes, c::kResolve.count);
  const bool metaOk = checkSignature(c::kMeta.name, c::kMeta.offset, c::kMeta.bytes, c::kMeta.count);
  bool removeOk = matches(c::kRemove);
  if (!removeOk && removeDetoured()) {
    removeOk = true;
    util::log("metaped: %s at game+0x%llX is detoured by the layer (jmp + nops over its first %u bytes); the rest "
              "matches, accepted",
              c::kRemove.name, (unsigned long long)c::kRemove.offset, 10u);
  } else if (!removeOk) {
    // The result is already known to be false; this call is made for its log line.
    checkSignature(c::kRemove.name, c::kRemove.offset, c::kRemove.bytes, c::kRemove.count);
  }
  if (!resolveOk || !metaOk || !removeOk) {
    util::log("metaped: signature check failed, switched off");
    return refuse("the game's MetaPed routines aren't where 1.0.2.1 has them");
  }
  s.core = 1;
  return true;
}

// Needs the core check first, then caches its own verdict in loader. A failure here leaves reading
// and category removal usable.
bool loaderAvailable(std::string* reason) {
  std::string core;
  if (!available(&core)) {
    detail::setReason(reason, core);
    return false;
  }
  detail::State& s = state();
  if (s.loader == 0) {
    const bool ok = matches(c::kKeyLookup) && matches(c::kIsLoaded) && matches(c::kFileRequest) &&
                    matches(c::kItemRemoval) && game::hasNative(c::kApplyNative) && game::hasNative(c::kLoaderNative);
    s.loader = ok ? 1 : -1;
  }
  if (s.loader < 0) detail::setReason(reason, "the game's clothing loader isn't where 1.0.2.1 has it");
  return s.loader > 0;
}

// Lists category and component address in look order. On failure the list is emptied, so callers
// don't mistake a partial look for a whole one.
bool readComponents(const game::Entity& ped, std::vector<Component>* out, std::string* reason) {
  out->clear();
  return walk(ped, reason, [&](const uint8_t* entry) {
           if (!cachedReadable(entry, 8)) return false;
           const uint8_t* component = get<const uint8_t*>(entry);
           if (!cachedReadable(component + 0x54, 4)) return false;
           out->push_back({get<uint32_t>(component + 0x54), (uint64_t)(uintptr_t)component});
           return true;
         }) ||
         (out->clear(), false);
}

// Same walk as readComponents but keeps the category hashes alone, duplicates included.
bool readCategories(const game::Entity& ped, std::vector<uint32_t>* out, std::string* reason) {
  out->clear();
  return walk(ped, reason, [&](const uint8_t* entry) {
           if (!cachedReadable(entry, 8)) return false;
           const uint8_t* component = get<const uint8_t*>(entry);
           if (!cachedReadable(component + 0x54, 4)) return false;
           out->push_back(get<uint32_t>(component + 0x54));
           return true;
         }) ||
         (out->clear(), false);
}

// Adds the worn item and its key to what readComponents gives. A piece without a matching key is
// still listed, with key 0 and variant -1; an unreadable component fails the whole read.
bool readWorn(const game::Entity& ped, std::vector<Worn>* out, std::string* reason) {
  out->clear();
  // The walk caps the count at the same number, so push_back doesn't reallocate inside the guarded
  // body.
  out->reserve(kMostComponents);
  return walk(ped, reason, [&](const uint8_t* entry) {
           if (!cachedReadable(entry, 16)) return false;
           const uint8_t* component = get<const uint8_t*>(entry);
           const uint8_t* keys = get<const uint8_t*>(entry + 8);
           if (!cachedReadable(component + 0x50, 8)) return false;
           Worn w;
           w.item = get<uint32_t>(component + 0x50);
           w.category = get<uint32_t>(component + 0x54);
           w.component = (uint64_t)(uintptr_t)component;
           if (w.item != 0 && cachedReadable(keys, 44)) {
             // Tries a 12-byte record at every fourth byte. The last start is 32, and 32 + 12
             // gives the 44 bytes checked above.
             for (int32_t o = 0; o <= 32; o += 4) {
               // A record counts when its first word is the item and its twelfth byte is 0xFF; the
               // first match wins.
               if (get<uint32_t>(keys + o) != w.item || keys[o + 11] != 0xFF) continue;
               w.key = get<uint64_t>(keys + o);
               w.keyExtra = get<uint32_t>(keys + o + 8);
               // The variant is the high half of the ninth byte: 0x10 gives 1.
               w.variant = keys[o + 8] >> 4;
               w.keySlot = o;
               break;
             }
           }
           out->push_back(w);
           return true;
         }) ||
         (out->clear(), false);
}

int32_t bodyVariant(const game::Entity& ped) {
  if (!loaderAvailable()) return -1;
  detail::Look look;
  if (!detail::reachLook(ped, &look, nullptr)) return -1;
  return variantOf(look);
}

// Doesn't ask for a look, so it can return an object for a ped that reachLook refuses. The pointer
// is borrowed from the game.
void* gamePed(const game::Entity& ped) {
  if (!available() || !game::entityExists(ped)) return nullptr;
  uint8_t* object = nullptr;
  auto resolve = [&] {
    using Fn = uint8_t* (*)(const game::Entity*);
    object = ((Fn)at(c::kResolve.offset))(&ped);
  };
  return detail::guarded(resolve) ? object : nullptr;
}

// Resets out before any check, so a failed call leaves key 0 and variant -1. The ped's own body
// variant goes into the lookup.
bool itemKey(const game::Entity& ped, uint32_t item, Piece* out, std::string* reason, uint32_t hint) {
  *out = Piece{0, 0, -1};
  if (!loaderAvailable(reason)) return false;
  detail::Look look;
  if (!detail::reachLook(ped, &look, reason)) return false;
  const int32_t variant = variantOf(look);
  if (variant >= 0) {
    uint8_t record[16];
    if (!lookUpKey(record, item, (uint32_t)variant, hint)) {
      detail::setReason(reason, "the game's item key faulted (switched off for this session)");
      util::log("metaped: item key faulted; switched off");
      return false;
    }
    // Byte 10 lies in the word after the key, so this changes bits 16 to 23 of keyExtra and leaves
    // the key alone.
    record[10] = 0x0F;
    const uint64_t key = get<uint64_t>(record);
    if ((uint32_t)key == item) {
      *out = {key, get<uint32_t>(record + 8), variant};
      return true;
    }
  }
  detail::setReason(reason, "the game has no such piece for this body");
  return false;
}

// Three answers: 1 found, 0 not found, -1 unknown because the loader is off, the variant is above
// 1 or the call faulted. Don't treat the result as a bool.
int32_t hasItemForBody(uint32_t item, uint32_t variant) {
  if (!loaderAvailable() || variant >= 2) return -1;
  uint8_t record[16];
  if (!lookUpKey(record, item, variant, 0)) return -1;
  return (uint32_t)get<uint64_t>(record) == item ? 1 : 0;
}

int32_t isPieceLoaded(const Piece& piece) {
  if (!loaderAvailable() || piece.key == 0) return -1;
  // Rebuilds the 16-byte record the game expects: key in bytes 0 to 7, extra word in 8 to 11,
  // zeros after that.
  uint8_t record[16] = {};
  memcpy(record, &piece.key, 8);
  memcpy(record + 8, &piece.keyExtra, 4);
  uint8_t loaded = 0;
  auto call = [&] {
    using Fn = uint8_t (*)(const uint8_t*);
    loaded = ((Fn)at(c::kIsLoaded.offset))(record);
  };
  if (!detail::guarded(call)) return -1;
  return loaded ? 1 : 0;
}

// An unknown hash comes back as eight hex digits, so the result is never empty.
std::string categoryName(uint32_t hash) {
  for (const Table* t : {&clothing(), &accessories(), &bodyLayers(), &hair()})
    for (const Named& n : *t)
      if (n.hash == hash) return n.name;
  char text[12];
  snprintf(text, sizeof text, "%08X", (unsigned)hash);
  return text;
}

std::string categoryNames(const std::vector<uint32_t>& hashes) {
  std::string out;
  for (uint32_t h : hashes) {
    if (!out.empty()) out += ' ';
    out += categoryName(h);
  }
  return out;
}

bool isClothingCategory(uint32_t hash) { return inTable(clothing(), hash); }
bool isBodyLayerCategory(uint32_t hash) { return inTable(bodyLayers(), hash); }
bool isHairCategory(uint32_t hash) { return inTable(hair(), hash); }
// The 18 rows are twelve base and body names, then the fullbody and heads triples. Eyes start at
// row 18 and are left out.
bool isBodyBaseCategory(uint32_t hash) { return inTable(bodyLayers(), hash, 18); }
bool isWearableCategory(uint32_t hash) {
  return inTable(clothing(), hash) || inTable(accessories(), hash) || inTable(hair(), hash);
}
namespace detail {
bool isAccessory(uint32_t hash) { return inTable(accessories(), hash); }
}  // namespace detail

// Needs both halves of the same pair: basetops with bodylowers is not a body, and alt or proxy
// forms don't count.
bool hasBaseBody(const std::vector<uint32_t>& categories) {
  static const uint32_t kTops = util::joaat("basetops"), kBottoms = util::joaat("basebottoms"),
                        kUppers = util::joaat("bodyuppers"), kLowers = util::joaat("bodylowers");
  return (has(categories, kTops) && has(categories, kBottoms)) || (has(categories, kUppers) && has(categories, kLowers));
}

std::vector<uint32_t> categoriesOf(const std::vector<Component>& components) {
  std::vector<uint32_t> out;
  out.reserve(components.size());
  for (const Component& x : components) out.push_back(x.category);
  return out;
}

// Compares sorted copies, so order doesn't matter but repeats do. The same category with another
// component address counts as a change.
bool componentsDiffer(const std::vector<Component>& a, const std::vector<Component>& b) {
  if (a.size() != b.size()) return true;
  auto sorted = [](std::vector<Component> v) {
    std::sort(v.begin(), v.end(), [](const Component& x, const Component& y) {
      return x.category != y.category ? x.category < y.category : x.component < y.component;
    });
    return v;
  };
  const std::vector<Component> x = sorted(a), y = sorted(b);
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].category != y[i].category || x[i].component != y[i].component) return true;
  return false;
}

// Clears the verdicts and the fault flag, so the next call checks the image again. The category
// tables stay, as they hold no game state.
void resetState() {
  state() = detail::State{};
  g_regionCount = 0;
}

}  // namespace metaped
