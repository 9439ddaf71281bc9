/*
 * Lists the outfits that belong to a ped model and puts one on a ped, by calling routines at fixed
 * offsets inside the loaded game image. routinesFound has to pass first, since it sets the base
 * address the other calls are built on. prepareOwn or prepareFor then fills a Target, listFor
 * turns that into an ordered list of keys cached per model record, and putOnTarget takes an index
 * into the list and retries with waits until the game accepts. Calls into those routines run under
 * a guard; a fault there sets g_faulted, and routinesFound then refuses until resetState.
 */
#include "peds/looks.h"

#include <cstring>
#include <map>

#include "builds/clothing_1021.h"
#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "weapons/gameimage.h"
#include "core/log.h"
#include "core/readable.h"
#include "core/world.h"
#include "peds/metaped.h"

namespace looks {

namespace c = clothing1021;

namespace {
constexpr const char* kFaultedText = "switched off after a fault this session (Torvalen.log)";
constexpr const char* kPedFault = "fault reading the ped (switched off)";
constexpr const char* kLookupFault = "the game's model lookup faulted (switched off for this session)";
constexpr const char* kLoaderFault = "the game's loader faulted (switched off for this session)";
// All 22 bits set: both the mask for a model index and the value that means no index.
constexpr uint32_t kNoIndex = 0x3FFFFF;
// Upper bound on the reads listFor makes, so a list that never signals its end still stops.
constexpr int kMostLooks = 128;

// The index and group the keys were read under; listFor uses an entry only while both still match
// the target.
struct CacheEntry {
  uint32_t modelIndex = 0, lookGroup = 0;
  std::vector<uint32_t> keys;
};

uint8_t* g_base = nullptr;
int g_routines = 0;  // 0 not checked, 1 usable, -1 not
// Sticky: set by guarded, cleared only by resetState. The wrappers return plain values, so callers
// also read it to tell a fault from an ordinary zero.
bool g_faulted = false;
// Text of the first refusal, repeated by later routinesFound calls that skip the checks.
std::string g_reason;
// Keyed by the address of the model record.
std::map<uint64_t, CacheEntry> g_cache;

void setReason(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
}
// Meaningful only once routinesFound has set g_base.
uint8_t* at(uint32_t offset) { return g_base + offset; }

// callGuarded takes a plain function pointer, so the capturing lambda travels as a void pointer to
// fn and is cast back inside. A nonzero result counts as a fault and switches the feature off.
template <typename F>
bool guarded(F& fn) {
  if (guard::callGuarded([](void* a) { (*static_cast<F*>(a))(); }, &fn) == 0) return true;
  g_faulted = true;
  return false;
}

template <typename T>
bool readField(uint64_t address, T* out) {
  // The game may free it between the check and the copy.
  return carry::isReadable((const void*)(uintptr_t)address, sizeof(T)) &&
         carry::guardedCopy((const void*)(uintptr_t)address, out, sizeof(T));
}

// The wrappers of the game's routines; a fault sets the fault flag.
uint64_t gamePedObject(const game::Entity& handle) {
  uint64_t out = 0;
  auto call = [&] {
    using Fn = uint64_t (*)(const game::Entity*);
    out = ((Fn)at(c::kResolve.offset))(&handle);
  };
  return guarded(call) ? out : 0;
}
// Returns 1 when found, 0 when not, -1 on a fault. The outputs are written on 0 as well, but stay
// untouched on -1.
int gameFindModel(uint64_t key, uint32_t* index, uint64_t* record) {
  // Starts as "no index", so a lookup that writes nothing reads as not found.
  uint32_t i = kNoIndex;
  uint64_t r = 0;
  auto call = [&] {
    using Fn = uint64_t (*)(uint64_t, uint32_t*, uint8_t);
    r = ((Fn)at(c::kModelLookup.offset))(key, &i, 1);
  };
  if (!guarded(call)) return -1;
  // Only the low 22 bits are the index: 0xFFC00005 becomes 5, while 0xFFFFFFFF becomes kNoIndex
  // and counts as not found.
  i &= kNoIndex;
  *index = i;
  *record = r;
  return r && i != kNoIndex ? 1 : 0;
}
// Returns 1 when the reader ran, even if it left the record empty; callers have to look at key and
// group themselves.
int gameReadLook(uint32_t modelIndex, uint32_t lookIndex, LookRecord* out) {
  *out = LookRecord{};
  auto call = [&] {
    using Fn = void (*)(LookRecord*, uint32_t, uint32_t);
    ((Fn)at(c::kLookReader.offset))(out, modelIndex, lookIndex);
  };
  return guarded(call) ? 1 : -1;
}
int gameFilesLoaded(const LookRecord& record) {
  uint8_t loaded = 0;
  auto call = [&] {
    using Fn = uint8_t (*)(const LookRecord*);
    loaded = ((Fn)at(c::kFilesCheck.offset))(&record);
  };
  if (!guarded(call)) return -1;
  return loaded ? 1 : 0;
}
// Returns 1 when the game took the look, 0 when it didn't, 2 when the outfit word couldn't be read
// and dressing was not tried, -1 on a fault. putOnTarget retries on 0 and 2, and uses the last one
// to choose its final status.
int gameDress(uint64_t object, const LookRecord& record) {
  int out = 0;
  auto call = [&] {
    using Outfit = uint64_t (*)(const LookRecord*);
    const uint64_t outfit = ((Outfit)at(c::kOutfitRecord.offset))(&record);
    uint64_t word = 0;
    if (!readField(outfit + c::kOutfitWord, &word)) {
      out = 2;
      return;
    }
    uint8_t a[32] = {}, b[32] = {};
    using Dress = uint8_t (*)(uint64_t, const LookRecord*, uint8_t, uint64_t, uint8_t*, uint8_t*);
    out = ((Dress)at(c::kDressing.offset))(object, &record, 2, word, a, b) ? 1 : 0;
  };
  return guarded(call) ? out : -1;
}

// An unreadable field gives 0 without setting g_faulted, so callers treat 0 as no record.
uint64_t pedModelRecord(uint64_t object) {
  uint64_t r = 0;
  return readField(object + c::kPedModelRecord, &r) ? r : 0;
}
uint32_t lookGroupOf(uint64_t modelRecord) {
  uint32_t g = 0;
  return readField(modelRecord + c::kModelLookGroup, &g) ? g : 0;
}

// Readability is tested first because the offset may point outside mapped memory in a different
// image.
bool matches(const c::Signature& s) {
  return carry::isReadable(at(s.offset), s.count) && !memcmp(at(s.offset), s.bytes, s.count);
}

// Availability of routines and loader: 0 when both hold, else 1 or 7.
int ready(std::string* reason) {
  if (!routinesFound(reason)) return g_faulted ? 7 : 1;
  if (!metaped::loaderAvailable(reason)) return g_faulted ? 7 : 1;
  return 0;
}

// The ped's object again, its model record still the target's: 0, or 2/7 with the reason.
int sameBody(const game::Entity& ped, const Target& target, uint64_t* object, std::string* reason) {
  *object = gamePedObject(ped);
  // Has to come before the test for a null object, or a fault would be reported as a missing ped.
  if (g_faulted) {
    setReason(reason, kPedFault);
    return 7;
  }
  if (!*object || pedModelRecord(*object) != target.pedModelRecord) {
    setReason(reason, game::entityExists(ped) ? "it changed model" : "the ped is gone");
    return 2;
  }
  return 0;
}

metaped::Piece pieceOf(const LookRecord& r) {
  metaped::Piece p;
  // Group in the high half, key in the low half: group 0x12 with key 0x34 gives
  // 0x0000001200000034.
  p.key = (uint64_t)r.group << 32 | r.key;
  p.keyExtra = r.extra;
  p.variant = -1;
  return p;
}

// A count from a preparing status.
int countAfter(int status, const Target& target, std::string* reason) {
  // A model without looks is a valid answer of zero; the other failures give -1, so the caller can
  // tell "none" from "unknown".
  if (status == 3) return 0;
  if (status != 0) return -1;
  std::vector<uint32_t> keys;
  return listFor(target, &keys, reason) ? (int)keys.size() : -1;
}
}  // namespace

// The checks run once and the verdict is kept, good or bad. The fault test stands before the
// cached verdict, so a fault overrides an earlier success.
bool routinesFound(std::string* reason) {
  if (g_faulted) {
    setReason(reason, kFaultedText);
    return false;
  }
  if (g_routines != 0) {
    if (g_routines < 0) setReason(reason, g_reason);
    return g_routines > 0;
  }
  // Set to unusable before the checks begin, so each early return below leaves a lasting refusal;
  // only passing them all changes it to 1.
  g_routines = -1;
  auto refuse = [&](const char* text) {
    g_reason = text;
    setReason(reason, text);
    return false;
  };
  g_base = (uint8_t*)gameimage::base();
  const uint8_t* header = (const uint8_t*)gameimage::header();
  if (!g_base || !carry::isReadable(header, 1024)) return refuse("game image not found");
  uint32_t pe = 0;
  memcpy(&pe, header + 0x3C, 4);
  // The PE header offset must lie from 64 to 4096. The subtraction is unsigned, so an offset of 10
  // wraps to a huge number and is refused too. The 96 readable bytes cover both fields read next,
  // the last of which ends at 0x54.
  if (pe - 64u > 4032u || !carry::isReadable(header + pe, 96)) return refuse("game image unreadable");
  uint32_t stamp = 0, size = 0;
  // In the PE format the link timestamp is 8 bytes past the signature and the image size 0x50
  // bytes past it. Together they pin the build that the fixed offsets belong to.
  memcpy(&stamp, header + pe + 8, 4);
  memcpy(&size, header + pe + 0x50, 4);
  if (stamp != c::kBuildStamp || size != c::kImageSize) return refuse("needs game build 1.0.2.1");
  const c::Signature* const kChecked[] = {&c::kResolve,      &c::kModelLookup, &c::kLookReader,
                                          &c::kOutfitRecord, &c::kDressing,    &c::kFilesCheck};
  // Every routine is compared before any is called; one mismatch refuses them all.
  for (const c::Signature* s : kChecked)
    if (!matches(*s)) {
      util::log("looks: signature check failed, switched off");
      return refuse("the game's look routines aren't where 1.0.2.1 has them");
    }
  g_routines = 1;
  return true;
}

bool available(std::string* reason) { return routinesFound(reason) && metaped::loaderAvailable(reason); }

// Fills the target from the model the ped has now. Any nonzero return is a Status, and the target
// is then left empty.
int prepareOwn(const game::Entity& ped, Target* target, std::string* reason) {
  *target = Target{};
  if (const int r = ready(reason)) return r;
  if (!game::entityExists(ped)) {
    setReason(reason, "no ped");
    return 2;
  }
  const uint64_t object = gamePedObject(ped);
  if (!object) {
    setReason(reason, g_faulted ? kPedFault : "the game has no ped there");
    return g_faulted ? 7 : 2;
  }
  const uint64_t own = pedModelRecord(object);
  uint32_t index = kNoIndex;
  uint64_t record = 0;
  const int found = gameFindModel(game::entityModel(ped), &index, &record);
  if (found < 0) {
    setReason(reason, kLookupFault);
    util::log("looks: model lookup faulted; switched off");
    return 7;
  }
  // The record found by model key must be the one the ped's object points to. A found record is
  // nonzero, so an unreadable own record (0) can't match and ends as status 3.
  if (found == 1 && own == record) {
    *target = {object, record, own, index, lookGroupOf(record)};
    return 0;
  }
  setReason(reason, "its model isn't one the game can read the looks of");
  return 3;
}

// Here the looks may come from a model other than the ped's own, so the two records are kept
// apart: modelRecord for the looks, pedModelRecord to notice later that the ped changed. It
// doesn't check the routines itself; countFor and putOn do that before calling.
int prepareFor(const game::Entity& ped, uint64_t modelKey, Target* target, std::string* reason) {
  *target = Target{};
  const uint64_t object = gamePedObject(ped);
  if (!object) {
    setReason(reason, g_faulted ? kPedFault : "the game has no ped there");
    return g_faulted ? 7 : 2;
  }
  target->object = object;
  target->pedModelRecord = pedModelRecord(object);
  if (!target->pedModelRecord) {
    setReason(reason, "the ped's model can't be read");
    return 2;
  }
  uint32_t index = kNoIndex;
  uint64_t record = 0;
  const int found = gameFindModel(modelKey, &index, &record);
  if (found < 0) {
    setReason(reason, kLookupFault);
    util::log("looks: model lookup faulted; switched off");
    return 7;
  }
  if (found == 0) {
    setReason(reason, "that model isn't loaded in the game's model list");
    return 3;
  }
  target->modelRecord = record;
  target->modelIndex = index;
  target->lookGroup = lookGroupOf(record);
  return 0;
}

bool listFor(const Target& target, std::vector<uint32_t>* keys, std::string* reason) {
  auto it = g_cache.find(target.modelRecord);
  // An address alone doesn't prove it is the same model, so index and group must agree as well;
  // otherwise the list is read again and the entry replaced.
  if (it != g_cache.end() && it->second.modelIndex == target.modelIndex && it->second.lookGroup == target.lookGroup) {
    *keys = it->second.keys;
    return true;
  }
  keys->clear();
  // Without a group there is nothing to match records against; the list stays empty and is cached
  // as such.
  if (target.lookGroup != 0) {
    for (int i = 0; i < kMostLooks; ++i) {
      LookRecord r;
      if (gameReadLook(target.modelIndex, (uint32_t)i, &r) < 0) {
        util::log("looks: reading look %d of model %u faulted", i, (unsigned)target.modelIndex);
        // The reader faulted: the flag is set and nothing more is asked of the game.
        setReason(reason, kFaultedText);
        keys->clear();
        return false;
      }
      // The list ends at an empty key, at a record of another group, or when the first key comes
      // round again: reads giving A, B, C, A yield three looks.
      if (r.key == 0 || r.group != target.lookGroup || (i > 0 && r.key == (*keys)[0])) break;
      keys->push_back(r.key);
    }
  }
  g_cache[target.modelRecord] = {target.modelIndex, target.lookGroup, *keys};
  util::log("looks: model %u (record %llX, filed under %08X): %zu looks", (unsigned)target.modelIndex,
            (unsigned long long)target.modelRecord, (unsigned)target.lookGroup, keys->size());
  return true;
}

// Waits between tries for ten seconds or a little more, so it must run where scriptWait is
// allowed. Returns a Status value; n counts from 0 in the order of listFor.
int putOnTarget(const game::Entity& ped, const Target& target, int n, std::string* reason) {
  std::vector<uint32_t> keys;
  if (!listFor(target, &keys, reason)) return g_faulted ? 7 : 5;
  if (keys.empty()) {
    setReason(reason, "this model has no looks of its own");
    return 3;
  }
  if (n < 0 || n >= (int)keys.size()) {
    setReason(reason, util::format("this model has looks 0 to %d", (int)keys.size() - 1));
    return 4;
  }
  LookRecord look;
  if (gameReadLook(target.modelIndex, (uint32_t)n, &look) < 0) {
    util::log("looks: reading the key of look %d (%08X) of model %u faulted (try %d of %d)", n, (unsigned)keys[n],
              (unsigned)target.modelIndex, 1, 3);
    setReason(reason, kFaultedText);
    return 7;
  }
  // The keys may come from the cache, so the record is read afresh and compared. On a mismatch the
  // entry is dropped, which makes the next listing ask the game again.
  if (look.key != keys[n] || look.group != target.lookGroup) {
    g_cache.erase(target.modelRecord);
    setReason(reason, "the game's looks for this model changed: open the page again");
    return 4;
  }
  const metaped::Piece piece = pieceOf(look);
  const double t0 = util::now();
  int calls = 0, asks = 0, refusals = 0, last = 2;
  // Files are asked for at once. Dressing waits up to 0.75 s for them and is then tried even if
  // they aren't reported in.
  double nextAsk = t0, nextCall = t0 + 0.75;
  int files = gameFilesLoaded(look);
  if (files < 0) {
    setReason(reason, kLoaderFault);
    return 7;
  }
  double t = t0;
  for (;;) {
    const double passStart = t;
    if (files == 0 && t >= nextAsk) {
      std::string why;
      ++asks;
      // One request a second while the files are missing. Only refusals in a row count: with asks
      // at about 0, 1 and 2 s all turned away, it gives up at about 2 s unless dressing has worked
      // by then.
      nextAsk = t + 1.0;
      if (metaped::requestPiece(piece, &why)) {
        refusals = 0;
      } else if (!metaped::loaderAvailable()) {
        setReason(reason, kLoaderFault);
        util::log("looks: asking for the files of look %d (%08X) faulted: %s", n, (unsigned)look.key, why.c_str());
        return 7;
      } else if (++refusals >= 3) {
        util::log("looks: the game turned away the files of look %d (%08X) of model %u %d times: %s", n,
                  (unsigned)look.key, (unsigned)target.modelIndex, refusals, why.c_str());
        setReason(reason, "the game wouldn't load it");
        return 5;
      }
    }
    // Files that arrive before the first try bring it forward to this pass. Once a try was made,
    // the 0.25 s spacing holds.
    if (files == 1 && calls == 0) nextCall = t;
    if (t >= nextCall) {
      uint64_t object = 0;
      // The ped can vanish or change model during the waits, so its object is looked up again
      // before each dressing call and never carried over from an earlier pass.
      if (const int gone = sameBody(ped, target, &object, reason)) return gone;
      const int answer = gameDress(object, look);
      ++calls;
      if (answer < 0) {
        setReason(reason, "the game's dressing faulted (switched off for this session)");
        util::log("looks: dressing faulted on look %d (%08X); switched off", n, (unsigned)look.key);
        return 7;
      }
      if (answer == 1) {
        util::log("looks: ped %llX (model %u) in look %d (%08X) after %.2f s, %d call%s, %d ask%s, files %s",
                  (unsigned long long)object, (unsigned)target.modelIndex, n, (unsigned)look.key, util::now() - t0,
                  calls, calls == 1 ? "" : "s", asks, asks == 1 ? "" : "s", files == 1 ? "in" : "not reported in");
        return 0;
      }
      last = answer;
      nextCall = t + 0.25;
    }
    // Tested after the dressing step, so the pass that reaches the limit still gets its try if one
    // is due.
    if (passStart - t0 >= 10.0) {
      util::log("looks: look %d (%08X) of model %u not put on after %.1f s: %d call%s, %d ask%s, last %s, files %s", n,
                (unsigned)look.key, (unsigned)target.modelIndex, passStart - t0, calls, calls == 1 ? "" : "s", asks,
                asks == 1 ? "" : "s", last == 2 ? "no outfit record" : "not taken", files == 1 ? "in" : "not in");
      // The last answer decides: no readable outfit word is reported as files not loaded, a plain
      // refusal as not taken.
      if (last == 2 || calls == 0) {
        setReason(reason, "its files didn't load");
        return 5;
      }
      setReason(reason, "the game didn't take it (the ped may be too far away to change)");
      return 6;
    }
    hookapi::scriptWait(100);
    // Time and file state are refreshed together after the wait, so a whole pass works from one
    // pair of values.
    t = util::now();
    files = gameFilesLoaded(look);
    if (files < 0) {
      setReason(reason, kLoaderFault);
      return 7;
    }
  }
}

int countOwn(const game::Entity& ped, std::string* reason) {
  Target target;
  const int status = prepareOwn(ped, &target, reason);
  return countAfter(status, target, reason);
}

// Returns 0 for a model without looks and -1 when the count can't be told. The checks come first
// because prepareFor calls through g_base without testing it.
int countFor(const game::Entity& ped, uint64_t modelKey, std::string* reason) {
  if (!routinesFound(reason)) return -1;
  if (!metaped::loaderAvailable(reason)) return -1;
  if (!game::entityExists(ped)) return -1;
  Target target;
  const int status = prepareFor(ped, modelKey, &target, reason);
  return countAfter(status, target, reason);
}

bool listOwn(const game::Entity& ped, std::vector<uint32_t>* keys, std::string* reason) {
  keys->clear();
  Target target;
  const int status = prepareOwn(ped, &target, reason);
  // No looks is success with an empty list; false is left for real failures.
  if (status == 3) return true;
  if (status != 0) return false;
  return listFor(target, keys, reason);
}

// Gives positions in the listFor order, ready for use as a look index. On false, the positions
// found before the failure stay in the list.
bool listLoadedOwn(const game::Entity& ped, std::vector<int>* indices, std::string* reason) {
  indices->clear();
  Target target;
  const int status = prepareOwn(ped, &target, reason);
  if (status == 3) return true;
  if (status != 0) return false;
  std::vector<uint32_t> keys;
  if (!listFor(target, &keys, reason)) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    LookRecord r;
    if (gameReadLook(target.modelIndex, (uint32_t)i, &r) < 0) {
      setReason(reason, kFaultedText);
      return false;
    }
    // A record that no longer carries the listed key is passed over, so a position is never
    // reported for a different look.
    if (r.key != keys[i]) continue;
    const int loaded = gameFilesLoaded(r);
    if (loaded < 0) {
      setReason(reason, "the game's loader faulted (switched off for this session)");
      return false;
    }
    if (loaded == 1) indices->push_back((int)i);
  }
  return true;
}

// Asks for the files of look 0 without needing a ped or waiting for the load. Returns 1 when the
// request was accepted, 0 when there is nothing to ask for or it was refused, -1 when unavailable
// or faulted.
int requestDefaultLook(uint64_t modelKey, std::string* reason) {
  if (!routinesFound(reason)) return -1;
  if (!metaped::loaderAvailable(reason)) return -1;
  uint32_t index = kNoIndex;
  uint64_t record = 0;
  const int found = gameFindModel(modelKey, &index, &record);
  if (found < 0) {
    setReason(reason, kLookupFault);
    return -1;
  }
  if (found == 0) {
    setReason(reason, "that model isn't in the game's model list");
    return 0;
  }
  LookRecord look;
  if (gameReadLook(index, 0, &look) < 0) {
    util::log("looks: reading look %d of model %u faulted", 0, (unsigned)index);
    setReason(reason, kFaultedText);
    return -1;
  }
  if (look.key == 0) {
    setReason(reason, "that model has no look of its own");
    return 0;
  }
  if (metaped::requestPiece(pieceOf(look), reason)) return 1;
  // A refusal while the loader still works is 0; a loader that has become unavailable is -1.
  return metaped::loaderAvailable() ? 0 : -1;
}

int putOnOwn(const game::Entity& ped, int lookIndex, std::string* reason) {
  Target target;
  const int status = prepareOwn(ped, &target, reason);
  if (status != 0) return status;
  return putOnTarget(ped, target, lookIndex, reason);
}

// Puts a look of any listed model on the ped, whereas putOnOwn is limited to the ped's current
// model.
int putOn(const game::Entity& ped, uint64_t modelKey, int lookIndex, std::string* reason) {
  if (!routinesFound(reason)) return g_faulted ? 7 : 1;
  if (!metaped::loaderAvailable(reason)) return g_faulted ? 7 : 1;
  if (!game::entityExists(ped)) {
    setReason(reason, "no ped");
    return 2;
  }
  Target target;
  const int status = prepareFor(ped, modelKey, &target, reason);
  if (status != 0) return status;
  return putOnTarget(ped, target, lookIndex, reason);
}

// The order follows the Status values; a code outside 0 to 7 gives "?".
const char* statusName(int code) {
  static const char* const kNames[] = {"done",         "unavailable",   "no ped",
                                       "no looks of its own", "no such look", "didn't load",
                                       "the game didn't take it", "faulted"};
  return code >= 0 && code <= 7 ? kNames[code] : "?";
}

// With g_routines back at 0, the next routinesFound runs the image checks again and sets g_base
// anew.
void resetState() {
  g_base = nullptr;
  g_routines = 0;
  g_faulted = false;
  g_reason.clear();
  g_cache.clear();
}

}  // namespace looks
