// Changing a look through the game's clothing routines: dress, rebuild,
// remove, apply, request and strip.
#include <cstring>

#include "builds/clothing_1021.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/readable.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/metaped_internal.h"

namespace metaped {

namespace c = clothing1021;
using detail::at;
using detail::state;

namespace detail {
// Defined beside the tables in metaped.cpp; planStrip uses it to tell accessories from clothing.
bool isAccessory(uint32_t hash);
}

namespace {
// Indexed by the step counter in dress, which moves on after each success, so the text names the
// step that was under way. Keep order and counter together.
const char* const kDressSteps[] = {"no ped slot", "no look inventory", "the look inventory wasn't tied to the ped",
                                   "fill", "the game didn't start the build", "started"};
// Same scheme for rebuild, whose steps differ: a collection is made and the ped's look copied into
// it before the tie.
const char* const kRebuildSteps[] = {"no ped slot", "no collection", "the game wouldn't copy the ped",
                                     "the collection wasn't tied to the ped", "the game didn't start the build",
                                     "started"};

bool dressMatches(const c::Signature& s) {
  return carry::isReadable(at(s.offset), s.count) && !memcmp(at(s.offset), s.bytes, s.count);
}

template <typename T>
T get(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The ped's pool handle from the pool descriptor; false when it can't be made.
bool poolHandle(const uint8_t* object, uint32_t* handle) {
  // Reads the game's memory without page checks, so call it inside a guard, as dress and rebuild
  // do.
  const uint8_t* desc = get<const uint8_t*>(at(c::kPedPool));
  if (!desc) return false;
  const uint64_t first = get<uint64_t>(desc);
  const uint32_t size = get<uint32_t>(desc + 8);
  const uint32_t* slots = get<const uint32_t*>(desc + 0x28);
  // A zero size would divide by zero, and an object below the pool's start would wrap to a huge
  // index.
  if (!first || !size || !slots || (uint64_t)(uintptr_t)object < first) return false;
  // The index is the object's distance from the pool start in units of size. The handle joins the
  // slot's upper 15 bits with the index: slot word 0x00A60003 at index 5 gives 0x00A60005.
  const uint64_t index = ((uint64_t)(uintptr_t)object - first) / size;
  *handle = (slots[index % 0x20000] & ~0x1FFFFu) | (uint32_t)(index & 0x1FFFF);
  return true;
}

// Starts the game's build of the look in inventory or collection id.
bool startBuild(uint32_t handle, uint32_t id) {
  // Both records below point at these locals, so the pointers hold only while this function runs.
  struct BuildRecord {
    uint32_t handle, id, zero;
    uint64_t zero2;
  } build{handle, id, 0, 0};
  uint32_t idCopy = id;
  const uint64_t recordA[4] = {(uint64_t)(uintptr_t)&build, (uint64_t)(uintptr_t)at(c::kBuildRecordA1.offset),
                               (uint64_t)(uintptr_t)at(c::kBuildRecordA2.offset),
                               (uint64_t)(uintptr_t)at(c::kEmptyRoutine.offset)};
  const uint64_t recordB[4] = {(uint64_t)(uintptr_t)&idCopy, (uint64_t)(uintptr_t)at(c::kBuildRecordB1.offset),
                               (uint64_t)(uintptr_t)at(c::kBuildRecordB2.offset),
                               (uint64_t)(uintptr_t)at(c::kEmptyRoutine.offset)};
  using Fn = uint8_t (*)(uint32_t, uint32_t, const uint64_t*, const uint64_t*);
  return ((Fn)at(c::kStartBuild.offset))(id, 1, recordA, recordB) != 0;
}

// Serves both paths: dress ties an inventory, rebuild a collection. It calls the game directly and
// needs a guard around it.
bool tie(uint8_t* object, uint32_t id) {
  using Fn = uint8_t (*)(uint8_t*, uint32_t);
  return ((Fn)at(c::kTie.offset))(object, id) != 0;
}

// Both the dressing routines and the ped's look; false with the reason.
bool reachForDressing(const game::Entity& ped, detail::Look* look, std::string* reason) {
  return dressingAvailable(reason) && available(reason) && detail::reachLook(ped, look, reason);
}
}  // namespace

// Checked once and cached in dressing. A mismatch here turns off dress and rebuild, while reading
// and removal go on working.
bool dressingAvailable(std::string* reason) {
  std::string core;
  if (!available(&core)) {
    detail::setReason(reason, core);
    return false;
  }
  detail::State& s = state();
  if (s.dressing == 0) {
    const c::Signature* const kChecked[] = {&c::kCreateInventory, &c::kTie,           &c::kAddItem,
                                            &c::kStartBuild,      &c::kBuildRecordA1, &c::kBuildRecordA2,
                                            &c::kBuildRecordB1,   &c::kBuildRecordB2, &c::kEmptyRoutine};
    bool ok = true;
    for (const c::Signature* sig : kChecked) ok = ok && dressMatches(*sig);
    // The pool pointer is data and has no signature, so it is tested for being readable;
    // poolHandle reads those 8 bytes.
    s.dressing = ok && carry::isReadable(at(c::kPedPool), 8) ? 1 : -1;
  }
  if (s.dressing < 0) detail::setReason(reason, "the game's dressing routines aren't where 1.0.2.1 has them");
  return s.dressing > 0;
}

// Makes a new look inventory, ties it to the ped, adds the items and starts the build. True means
// the build was started, not that the new look is already visible.
bool dress(const game::Entity& ped, const std::vector<uint32_t>& items, std::string* reason) {
  detail::Look look;
  if (!reachForDressing(ped, &look, reason)) return false;
  std::vector<uint32_t> pairs;
  pairs.reserve(items.size() * 2);
  // Each item becomes two words, the item and a zero: {A, B} turns into {A, 0, B, 0}, and item 1
  // starts at pairs[2].
  for (uint32_t i : items) pairs.push_back(i), pairs.push_back(0);
  int step = 0;
  bool failed = false;
  auto run = [&] {
    uint32_t handle = 0;
    // The handle comes first, so a ped without a slot fails before the game has created anything.
    // Returning this way ends the lambda normally, which the guard does not count as a fault.
    if (!poolHandle(look.object, &handle)) return void(failed = true);
    step = 1;
    // Starts at the "none" value, so a create call that writes nothing is caught by the test
    // below.
    uint32_t id = 0xFFFFFFFF;
    uint8_t zero = 0;
    using Create = void (*)(uint32_t*, uint8_t*, int);
    ((Create)at(c::kCreateInventory.offset))(&id, &zero, 2);
    if ((id & 0xFFFF) == 0xFFFF) return void(failed = true);
    step = 2;
    if (!tie(look.object, id)) return void(failed = true);
    step = 3;
    using Add = void (*)(uint32_t, uint8_t*, const uint32_t*, int, int, int);
    const Add add = (Add)at(c::kAddItem.offset);
    // An empty list still makes one call with no item, then goes on to the build.
    if (items.empty()) add(id, look.object, nullptr, 0, 0, 0);
    for (size_t i = 0; i < items.size(); ++i) add(id, look.object, &pairs[i * 2], 0, 0, 0);
    step = 4;
    if (!startBuild(handle, id)) return void(failed = true);
    step = 5;
  };
  // A fault switches the component off; a plain refusal, handled below through failed, leaves it
  // on for another try.
  if (!detail::guarded(run)) {
    detail::setReason(reason, std::string("the game's dressing faulted at ") + kDressSteps[step] +
                                  " (switched off for this session)");
    util::log("metaped: dress faulted at step %d; switched off", step);
    return false;
  }
  if (failed) {
    detail::setReason(reason, kDressSteps[step]);
    return false;
  }
  return true;
}

// Copies the ped's present look into a fresh collection and builds from that. The direct routine
// calls are guarded one by one, with the natives invoked between them outside those guards.
bool rebuild(const game::Entity& ped, std::string* reason) {
  detail::Look look;
  if (!reachForDressing(ped, &look, reason)) return false;
  int step = 0;
  bool failed = false;
  uint32_t handle = 0;
  auto pool = [&] { failed = !poolHandle(look.object, &handle); };
  if (!detail::guarded(pool)) {
    detail::setReason(reason, std::string("the game's rebuild faulted at ") + kRebuildSteps[step] +
                                  " (switched off for this session)");
    util::log("metaped: rebuild faulted at step %d; switched off", step);
    return false;
  }
  uint32_t id = 0;
  if (!failed) {
    step = 1;
    id = (uint32_t)game::invokeNative(c::kNewCollection);
    // Both 0 and an id whose low 16 bits are all set mean that no collection was made.
    failed = (id & 0xFFFF) == 0xFFFF || id == 0;
  }
  if (!failed) {
    step = 2;
    failed = (uint32_t)game::invokeNative(c::kCopyLook, ped, id) == 0;
  }
  bool tied = false;
  if (!failed) {
    step = 3;
    auto run = [&] { tied = tie(look.object, id); };
    if (!detail::guarded(run)) {
      detail::setReason(reason, std::string("the game's rebuild faulted at ") + kRebuildSteps[step] +
                                    " (switched off for this session)");
      util::log("metaped: rebuild faulted at step %d; switched off", step);
      return false;
    }
    failed = !tied;
  }
  if (!failed) {
    step = 4;
    bool started = false;
    auto run = [&] { started = startBuild(handle, id); };
    if (!detail::guarded(run)) {
      detail::setReason(reason, std::string("the game's rebuild faulted at ") + kRebuildSteps[step] +
                                    " (switched off for this session)");
      util::log("metaped: rebuild faulted at step %d; switched off", step);
      return false;
    }
    failed = !started;
  }
  if (failed) {
    // At steps 2 and 3 the collection exists but isn't tied to the ped, so it is released here.
    // Before that there is no usable id, and at step 4 the tie has succeeded.
    if (step == 2 || step == 3) game::invokeNative(c::kReleaseCollection, id);
    detail::setReason(reason, kRebuildSteps[step]);
    util::log("metaped: rebuild: %s", kRebuildSteps[step]);
    return false;
  }
  return true;
}

// An empty list succeeds without touching the game. The routine returns nothing, so true means it
// ran without a fault; read the look again to learn what went.
bool removeCategories(const game::Entity& ped, const std::vector<uint32_t>& categories, std::string* reason) {
  if (categories.empty()) return true;
  detail::Look look;
  if (!available(reason) || !detail::reachLook(ped, &look, reason)) return false;
  // Points into the caller's vector, which must stay unchanged until the call returns.
  struct List {
    const uint32_t* hashes;
    uint32_t count, zero;
  } list{categories.data(), (uint32_t)categories.size(), 0};
  auto run = [&] {
    using Fn = void (*)(uint8_t*, List*, int, int);
    ((Fn)at(c::kRemove.offset))(look.object, &list, 0, 29);
  };
  if (!detail::guarded(run)) {
    detail::setReason(reason, "the game's removal faulted (switched off for this session)");
    util::log("metaped: removal faulted on %u categories; switched off", (unsigned)categories.size());
    return false;
  }
  return true;
}

// Goes by look id and item, where removeCategories uses the ped object and category hashes. True
// again means no fault, not proof of removal.
bool removeItem(const game::Entity& ped, uint32_t item, std::string* reason) {
  detail::Look look;
  if (!loaderAvailable(reason) || !available(reason) || !detail::reachLook(ped, &look, reason)) return false;
  const uint32_t id = look.lookId;
  auto run = [&] {
    using Fn = void (*)(uint32_t, uint32_t, uint32_t);
    ((Fn)at(c::kItemRemoval.offset))(id, item, 0);
  };
  if (!detail::guarded(run)) {
    detail::setReason(reason, "the game's piece removal faulted (switched off for this session)");
    util::log("metaped: remove item %08X faulted; switched off", (unsigned)item);
    return false;
  }
  return true;
}

// Uses a native, so the arguments must be pushed in this exact order. Key 0 means no key was found
// and is refused before the call.
bool applyPiece(const game::Entity& ped, const Piece& piece) {
  if (piece.key == 0 || !game::entityExists(ped)) return false;
  game::begin(c::kApplyNative);
  game::push(ped);
  game::push(piece.key);
  game::push(piece.keyExtra);
  game::push((uint32_t)1);
  return game::readBool(game::call());
}

bool requestPiece(const Piece& piece, std::string* reason) {
  if (!loaderAvailable(reason)) return false;
  uint8_t out[16] = {}, record[16] = {}, a[16] = {}, b[16] = {}, d[16] = {};
  memcpy(record, &piece.key, 8);
  memcpy(record + 8, &piece.keyExtra, 4);
  auto run = [&] {
    using Fn = void (*)(uint8_t*, const uint8_t*, int, uint8_t*, uint8_t*, uint8_t*);
    ((Fn)at(c::kFileRequest.offset))(out, record, 0, a, b, d);
  };
  if (!detail::guarded(run)) {
    detail::setReason(reason, "the game's loader faulted (switched off for this session)");
    util::log("metaped: request faulted; switched off");
    return false;
  }
  // The request counts as accepted when the routine wrote the same key and extra word back. out
  // starts zeroed, so for a nonzero key an untouched buffer reads as a refusal.
  if (get<uint64_t>(out) == piece.key && get<uint32_t>(out + 8) == piece.keyExtra) return true;
  detail::setReason(reason, "the game wouldn't load it");
  return false;
}

// Works on the list alone and changes nothing in the game. For hats, shirts and heads without
// assumeBody, hats go to remove and shirts to leftOn; with it, both go to remove.
StripResult planStrip(const std::vector<uint32_t>& categories, bool assumeBody) {
  StripResult r;
  r.categories = categories;
  r.bodyListed = hasBaseBody(categories);
  r.bodyAssumed = !r.bodyListed && assumeBody;
  // Clothing comes off only if a base body is listed or the caller vouches for one; otherwise
  // there may be nothing underneath to show.
  const bool clothingOff = r.bodyListed || assumeBody;
  auto addOnce = [](std::vector<uint32_t>& list, uint32_t h) {
    for (uint32_t x : list)
      if (x == h) return;
    list.push_back(h);
  };
  // Body layers, hair and unknown hashes match neither branch and are left out of the plan. A
  // repeated category is entered once.
  for (uint32_t h : categories) {
    if (detail::isAccessory(h))
      addOnce(r.remove, h);
    else if (isClothingCategory(h))
      addOnce(clothingOff ? r.remove : r.leftOn, h);
  }
  return r;
}

// Counts as if a body were there, so it can exceed what strip removes when assumeBody is false.
int32_t countToStrip(const std::vector<uint32_t>& categories) {
  return (int32_t)planStrip(categories, true).remove.size();
}

// Removes, then watches whether the game puts pieces back. It waits between samples, so the ped is
// checked again after each wait. An early return leaves done false with a reason, except when
// there was nothing to remove.
StripResult strip(const game::Entity& ped, bool assumeBody) {
  std::vector<uint32_t> now;
  std::string why;
  if (!readCategories(ped, &now, &why)) {
    StripResult fresh;
    fresh.reason = why;
    return fresh;
  }
  StripResult r = planStrip(now, assumeBody);
  if (r.remove.empty()) {
    r.done = true;
    return r;
  }
  if (!removeCategories(ped, r.remove, &r.reason)) return r;
  // Samples fall at running totals of 300, 1000, 2500 and 4000: close together at first, then
  // spaced out to catch late returns.
  static const unsigned kWaits[4] = {300, 700, 1500, 1500};
  bool removedAgain = false;
  for (int sample = 1; sample <= 4; ++sample) {
    hookapi::scriptWait(kWaits[sample - 1]);
    if (!game::entityExists(ped)) {
      r.reason = "the ped is gone";
      return r;
    }
    if (!readCategories(ped, &now, &r.reason)) return r;
    std::vector<uint32_t> cameBack;
    for (uint32_t h : r.remove)
      for (uint32_t x : now)
        if (x == h) {
          cameBack.push_back(h);
          break;
        }
    // One repeat at most, and not after the fourth sample, so a later sample can still show
    // whether it worked.
    if (!cameBack.empty() && !removedAgain && sample <= 3) {
      util::log("metaped: %zu categories back after %d samples, removing them again", cameBack.size(), sample);
      removeCategories(ped, cameBack);
      removedAgain = true;
    }
  }
  // Judged by the last sample alone: with hats and shirts removed and shirts present again, off
  // holds hats and back holds shirts.
  for (uint32_t h : r.remove) {
    bool present = false;
    for (uint32_t x : now) present = present || x == h;
    (present ? r.back : r.off).push_back(h);
  }
  static const uint32_t kTops = util::joaat("basetops"), kBottoms = util::joaat("basebottoms"),
                        kUppers = util::joaat("bodyuppers"), kLowers = util::joaat("bodylowers");
  auto holds = [&](uint32_t h) {
    for (uint32_t x : now)
      if (x == h) return true;
    return false;
  };
  // Same pair rule as hasBaseBody; change both together. A look that listed no body to begin with
  // is reported as intact, since nothing can be compared.
  r.bodyIntact = !r.bodyListed || (holds(kTops) && holds(kBottoms)) || (holds(kUppers) && holds(kLowers));
  if (r.bodyAssumed)
    util::log("metaped: stripped without body layers listed; now %zu components: %s", now.size(),
              categoryNames(now).c_str());
  // Means the run reached its end. Pieces may still have returned, so callers should look at back
  // as well.
  r.done = true;
  return r;
}

}  // namespace metaped
