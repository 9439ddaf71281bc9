/*
 * Keeps a second record per ped, with flags, ranks, combat attributes, personality and the like,
 * and answers calls that read or change it. native takes a few shared ids first and then its own
 * numbered block, returning true when a call is settled and false when other handlers should see
 * it. Tests reach the same records through with, and configure sets two switches that change how
 * deleting and flying turn out. One mutex guards the records and switches until reset clears them.
 */
#include "testgame/peds_extra.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "testgame/callargs.h"
#include "testgame/context.h"
#include "testgame/entities.h"
#include "testgame/joaat.h"

namespace pedsextra {
namespace {
using callargs::arg;
using callargs::put;
using Key = std::pair<uint64_t, uint64_t>;

// Recursive because with runs the caller's function under the lock, and that function may call
// with or native again on the same thread.
std::recursive_mutex mutex;
uint64_t keptModel = 0;  // DELETE_* leave mission peds of this model in the world
bool flightIgnored = false;  // TASK_FLY_TO_COORD leaves birds on the ground
std::map<Key, Ped> peds;

constexpr uint64_t kBase = 0x7E57A11000000000ull;
enum : uint64_t {
  // The values run on from kBase + 1, and native accepts the range up to kScenarioAt, so a new id
  // has to go before that last one.
  kIsAnimal = kBase + 1, kIsBird, kPain, kCharge, kWarn, kBark, kDamage, kFly, kGetFlag, kSetFlag, kGetCombat,
  kGetPersonality, kSetPersonality, kGetBrawl, kSetBrawl, kHealthConfig, kUnarmed, kScenarioAt
};
constexpr uint64_t kGetRank = 0xD6FBF21F5B371DC1ull, kSetRank = 0xA2B82B1AA25ED1FDull,
                   kSetCombat = 0xF86A1FE660886B8Cull;

world::Entity argE(NativeContext* c, uint32_t i) { return {arg(c, i), arg(c, i + 1)}; }
Key key(const world::Entity& e) { return {e.a, e.b}; }

bool keptPed(const world::Entity& e, uint64_t model) {
  bool kept = false;
  entities::with(e, [&](entities::State& s) { kept = s.kind == entities::kPed && s.mission && s.model == model; });
  return kept;
}
bool human(const world::Entity& e) {
  bool h = false;
  entities::with(e, [&](entities::State& s) { h = s.human; });
  return h;
}
}  // namespace

// Creates the record if there is none, without asking whether the entity exists. The reference is
// guarded only while fn runs, so fn must not keep it.
void with(const world::Entity& ped, const std::function<void(Ped&)>& fn) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  fn(peds[key(ped)]);
}

bool native(uint64_t id, NativeContext* ctx) {
  const world::Entity e = argE(ctx, 0);
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (id == 0x066C9A3A33F10EBFull || id == 0x42E65B68B32C7387ull) {  // DELETE_PED, DELETE_ENTITY
    // These calls pass a pointer to the entity, not the entity itself, so e is not used here.
    const auto* p = (const world::Entity*)(uintptr_t)arg(ctx, 0);
    // True swallows the delete and so leaves the ped in the world. With keptModel at 0 nothing is
    // held back.
    return keptModel && p && !entities::isPlayer(*p) && keptPed(*p, keptModel);
  }
  if (id == kGetRank || id == kSetRank) {
    auto it = peds.find(key(e));
    // Ranks are handled just for peds that already have a record; setting one doesn't create it,
    // and reading an attribute that was not set is passed on.
    if (it == peds.end()) return false;
    const int attribute = (int)(uint32_t)arg(ctx, 2);
    if (id == kSetRank) {
      it->second.ranks[attribute] = (int)(uint32_t)arg(ctx, 3);
      return true;
    }
    auto r = it->second.ranks.find(attribute);
    if (r == it->second.ranks.end()) return false;
    put(ctx, 0, (uint32_t)r->second);
    return true;
  }
  if (id == kSetCombat) {  // recorded, and the combat side counts it too
    if (entities::exists(e)) {
      Ped& p = peds[key(e)];
      if ((uint32_t)arg(ctx, 3)) p.combat.insert((int)(uint32_t)arg(ctx, 2));
      else p.combat.erase((int)(uint32_t)arg(ctx, 2));
    }
    return false;
  }
  if (id <= kBase || id > kScenarioAt) return false;
  const bool there = entities::exists(e);
  // Even a question creates a record for an existing entity, after which rank writes for it settle
  // here too. For one that is gone p stays null, and the getters below answer 0.
  Ped* p = there ? &peds[key(e)] : nullptr;
  switch (id) {
    // An entity that is gone counts as neither animal nor human.
    case kIsAnimal: put(ctx, 0, there && !human(e) ? 1 : 0); break;
    case kIsBird: put(ctx, 0, p && p->bird ? 1 : 0); break;
    case kDamage:
      entities::with(e, [&](entities::State& s) {
        // Acts on health directly: invincibility is not looked at and no attacker is recorded,
        // unlike damage in pedscombat.
        s.health -= (int32_t)(uint32_t)arg(ctx, 2);
        if (s.health <= 0) s.dead = true;
      });
      break;
    case kGetFlag: put(ctx, 0, p && p->flags.count((int)(uint32_t)arg(ctx, 2)) ? 1 : 0); break;
    case kSetFlag:
      if (p) {
        const int flag = (int)(uint32_t)arg(ctx, 2);
        if ((uint32_t)arg(ctx, 3)) p->flags.insert(flag);
        else p->flags.erase(flag);
      }
      break;
    case kGetCombat: put(ctx, 0, p && p->combat.count((int)(uint32_t)arg(ctx, 2)) ? 1 : 0); break;
    case kGetPersonality: put(ctx, 0, p ? p->personality : 0); break;
    case kSetPersonality: if (p) p->personality = (uint32_t)arg(ctx, 2); break;
    case kGetBrawl: put(ctx, 0, p ? p->brawlingStyle : 0); break;
    case kSetBrawl: if (p) p->brawlingStyle = (uint32_t)arg(ctx, 2); break;
    case kHealthConfig: if (p) p->healthConfig = (uint32_t)arg(ctx, 2); break;
    case kFly:  // a bird of a record is set at the point it flies to
      if (p && p->bird && !flightIgnored) {
        // One slot holds x and y and the low half of the next holds z, so 8 and 4 bytes are copied
        // and the fourth float of pos keeps its value.
        const uint64_t xy = arg(ctx, 3), zw = arg(ctx, 4);
        entities::with(e, [&](entities::State& s) {
          memcpy(&s.pos[0], &xy, 8);
          memcpy(&s.pos[2], &zw, 4);
        });
      }
      break;
    case kUnarmed: put(ctx, 0, there && human(e) ? tghash::joaat("weapon_unarmed") : 0); break;
    default: break;  // pain, the animal tasks and scenarios: recorded only
  }
  // Ids of the block count as settled even when the entity is gone.
  return true;
}

int configure(const std::string& k, const std::string& value) {
  if (k == "bird-flight-ignored") {
    // Compared as text, so forms such as 01 are refused.
    if (value != "0" && value != "1") return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    flightIgnored = value == "1";
    return 1;
  }
  if (k != "ped-delete-refuse") return 0;
  char* end = nullptr;
  const uint64_t model = strtoull(value.c_str(), &end, 16);
  // The value is hexadecimal; trailing characters or an empty string give -1 and leave keptModel
  // as it was.
  if (value.empty() || *end) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  keptModel = model;
  return 1;
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  keptModel = 0;
  flightIgnored = false;
  peds.clear();
}
}  // namespace pedsextra
